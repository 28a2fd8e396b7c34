#include "core/platform/ContentType.h"

#include <QByteArray>
#include <QFile>
#include <QMimeDatabase>
#include <QMimeType>

namespace bytemere::platform {

namespace {

std::optional<ContentType> described(const QMimeType& type)
{
    if (!type.isValid() || type.isDefault()) {
        return std::nullopt;
    }
    const QString description = type.comment();
    if (description.isEmpty()) {
        return std::nullopt;
    }
    return ContentType {type.name().toStdString(), description.toStdString()};
}

} // namespace

std::optional<ContentType> contentTypeForName(const std::string& name)
{
    const QMimeDatabase database;
    const auto types = database.mimeTypesForFileName(QFile::decodeName(QByteArray::fromStdString(name)));
    if (types.isEmpty()) {
        return std::nullopt;
    }
    return described(types.first());
}

std::optional<ContentType> contentTypeForContent(std::string_view firstBytes)
{
    const QMimeDatabase database;
    return described(
        database.mimeTypeForData(QByteArray(firstBytes.data(), static_cast<qsizetype>(firstBytes.size()))));
}

std::optional<ContentType> contentTypeForFolder()
{
    const QMimeDatabase database;
    return described(database.mimeTypeForName(QStringLiteral("inode/directory")));
}

} // namespace bytemere::platform
