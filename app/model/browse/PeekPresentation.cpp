/*
 * Turns one peek state into what the peek view shows: the preview area, the reason under the
 * facts, the rows of facts, the caption over a text or dump, the title of an unavailable area, the
 * action buttons and the header's icon names. Each is a plain function of the state, which pairs
 * the item with the demonstration flag and the facts loaded so far. Most branches turn on
 * showsDiskFacts and readableHere. Before the load, the facts are the scanned ones, whose onDisk
 * is false, so nothing that needs the disk is offered yet.
 */
#include "app/model/browse/PeekPresentation.h"

#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"

namespace bytemere {

namespace {

} // namespace

PeekArea peekArea(const PeekState& state)
{
    if (state.item.isDirectory) {
        return PeekArea::folder;
    }
    // Whether the file is on disk is itself part of the load.
    if (!state.loaded && !state.demonstrationMode && !state.item.isDataless) {
        return PeekArea::loading;
    }
    if (!state.readableHere()) {
        return PeekArea::nothingToShow;
    }
    if (state.facts.peek) {
        switch (state.facts.peek->kind) {
        case ContentPeek::Kind::text: return PeekArea::text;
        case ContentPeek::Kind::binary: return PeekArea::binary;
        case ContentPeek::Kind::empty: return PeekArea::emptyFile;
        }
    }
    // Loaded but with no peek means the bounded read gave nothing, so the file counts as
    // unreadable.
    return state.loaded ? PeekArea::cannotRead : PeekArea::loading;
}

std::optional<QString> peekUnavailableMessage(const PeekState& state)
{
    // A placeholder's reason comes first, even before the load and in demonstration mode: a
    // demonstration placeholder gets the not-downloaded text, not the sample-data one.
    if (state.item.isDataless) {
        return plainText::fromBytes(platform::texts::peekNotDownloaded);
    }
    if (!state.loaded && !state.demonstrationMode) {
        return std::nullopt;
    }
    if (state.showsDiskFacts()) {
        if (state.item.isDirectory) {
            return std::nullopt;
        }
        // Every file on disk gets this text, whatever its preview area shows.
        return plainText::fromBytes(platform::texts::peekNoSystemPreview);
    }
    if (state.demonstrationMode) {
        return QStringLiteral("Sample data: there's no file on disk to preview.");
    }
    return QStringLiteral("This item is no longer on disk.");
}

std::vector<PeekRow> peekRows(const PeekState& state)
{
    const PeekItem& item = state.item;
    std::vector<PeekRow> rows;
    const QString kind = state.facts.kind ? plainText::fromBytes(*state.facts.kind)
                                          : (item.isDirectory ? QStringLiteral("Folder") : QStringLiteral("Document"));
    rows.push_back({QStringLiteral("Kind"), kind});
    rows.push_back({QStringLiteral("Size"), sizeText(item.bytes)});
    if (item.modifiedSec >= 1) {
        rows.push_back({item.isDirectory ? QStringLiteral("Newest file") : QStringLiteral("Modified"),
            plainText::fromBytes(platform::abbreviatedDate(static_cast<double>(item.modifiedSec)))});
    }
    if (state.facts.opener) {
        rows.push_back({QStringLiteral("Opens with"), plainText::fromBytes(state.facts.opener->name)});
    }
    return rows;
}

std::optional<QString> peekCaption(const ContentPeek& peek)
{
    switch (peek.kind) {
    case ContentPeek::Kind::text:
        if (!peek.truncated) {
            return std::nullopt;
        }
        // Only a text that was cut gets a caption, naming ContentPeek::textLimit as a size.
        return QStringLiteral("Showing the first ") + sizeText(static_cast<std::int64_t>(ContentPeek::textLimit));
    case ContentPeek::Kind::binary:
        if (!peek.truncated) {
            return QStringLiteral("Binary file, shown as hex");
        }
        // A cut dump names dumpLimit, not textLimit, since a hex dump stops at its own bound.
        return QStringLiteral("Binary file — showing the first ")
            + sizeText(static_cast<std::int64_t>(ContentPeek::dumpLimit)) + QStringLiteral(" as hex");
    // An empty file gets no caption; its area shows the "Empty file" title instead.
    case ContentPeek::Kind::empty: break;
    }
    return std::nullopt;
}

std::optional<UnavailableContent> peekUnavailableContent(PeekArea area)
{
    switch (area) {
    case PeekArea::emptyFile: return UnavailableContent {QStringLiteral("Empty file"), "doc"};
    case PeekArea::cannotRead: return UnavailableContent {QStringLiteral("Can't read this file"), "lock"};
    case PeekArea::nothingToShow: return UnavailableContent {QStringLiteral("Nothing to show"), "eye.slash"};
    case PeekArea::folder:
    case PeekArea::text:
    case PeekArea::binary:
    // These areas get no title or symbol: they show the folder, the content or the wait.
    case PeekArea::loading: break;
    }
    return std::nullopt;
}

PeekButtons peekButtons(const PeekState& state, bool systemPreviewAvailable)
{
    PeekButtons buttons;
    if (state.showsDiskFacts()) {
        buttons.reveal = true;
        // Reveal is offered for any item on disk, folders included; Try only for a file that isn't
        // a placeholder, and only when a system previewer exists.
        buttons.tryPreview = systemPreviewAvailable && !state.item.isDataless && !state.item.isDirectory;
    }
    // Needs the disk facts as well as an opener, so a stale opener never shows for an item that is
    // gone or for demonstration data.
    if (state.showsDiskFacts() && !state.item.isDataless && state.facts.opener) {
        buttons.openWith = QStringLiteral("Open with ") + plainText::fromBytes(state.facts.opener->name);
    }
    return buttons;
}

QStringList peekIconNames(const PeekState& state)
{
    QStringList names;
    if (state.showsDiskFacts()) {
        // The type's own icon first, then its generic icon, each only when known.
        for (const std::string& name : {state.facts.iconName, state.facts.genericIconName}) {
            if (!name.empty()) {
                names.push_back(plainText::fromBytes(name));
            }
        }
    }
    // The fallback always ends the list, so it is never empty: an item not on disk gets just
    // "folder" or "text-x-generic".
    names.push_back(state.item.isDirectory ? QStringLiteral("folder") : QStringLiteral("text-x-generic"));
    return names;
}

} // namespace bytemere
