#include "app/model/browse/PeekFacts.h"

#include "app/model/common/PlainText.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileStatus.h"

#include <QMimeDatabase>
#include <QMimeType>

namespace bytemere {

namespace {

void describe(PeekFacts& facts, const QMimeType& type)
{
    if (!type.isValid() || type.isDefault() || type.comment().isEmpty()) {
        return;
    }
    facts.kind = type.comment().toStdString();
    facts.iconName = type.iconName().toStdString();
    facts.genericIconName = type.genericIconName().toStdString();
}

// The extension's type only: the name is the scan's, the file need not exist.
QMimeType typeByName(const PeekItem& item)
{
    const QMimeDatabase database;
    if (item.isDirectory) {
        return database.mimeTypeForName(QStringLiteral("inode/directory"));
    }
    return database.mimeTypeForFile(plainText::fromBytes(item.name), QMimeDatabase::MatchExtension);
}

bool existsWithoutFollowing(const std::string& path)
{
    return platform::statPath(path, platform::LinkPolicy::describe).ok();
}

} // namespace

PeekFacts scannedPeekFacts(const PeekItem& item)
{
    PeekFacts facts;
    describe(facts, typeByName(item));
    return facts;
}

PeekFacts loadPeekFacts(const PeekItem& item, bool demonstrationMode, const MimeAssociationFolders& associations)
{
    PeekFacts facts = scannedPeekFacts(item);
    if (demonstrationMode) {
        return facts;
    }
    facts.onDisk = existsWithoutFollowing(item.path);
    if (!facts.onDisk) {
        return facts;
    }
    QMimeType type = typeByName(item);
    if (!item.isDirectory && !item.isDataless) {
        // One read serves both the preview and the type sniffed from the content.
        if (const auto bytes = platform::readShownFilePrefix(item.path, ContentPeek::readSize)) {
            facts.peek = ContentPeek::classify(*bytes, ContentPeek::textLimit);
            type = QMimeDatabase().mimeTypeForFileNameAndData(plainText::fromBytes(item.name),
                QByteArray::fromRawData(bytes->data(), static_cast<qsizetype>(bytes->size())));
        }
    }
    describe(facts, type);
    // A folder opens in the file manager, which has its own button; a placeholder is never opened.
    if (!item.isDirectory && !item.isDataless && type.isValid() && !type.isDefault()) {
        std::vector<std::string> names {type.name().toStdString()};
        for (const QString& ancestor : type.allAncestors()) {
            names.push_back(ancestor.toStdString());
        }
        facts.opener = defaultApplicationFor(names, associations);
    }
    return facts;
}

} // namespace bytemere
