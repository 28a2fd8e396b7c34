/*
 * Reads icons for the icon store in two steps. read() passes a theme name through as a string, or
 * turns an image file into a QImage that is bounded in bytes and scaled down to fit largestSide.
 * make() then turns that QVariant into a QIcon, from the theme or from the image. A null QVariant
 * from either step means there is no icon.
 */
#include "app/platform/DesktopIconLoading.h"

#include "app/platform/SymbolIcon.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QString>

#include <filesystem>
#include <fstream>
#include <optional>

namespace bytemere {

namespace {

// Read through std types so a path's bytes reach the kernel unchanged, whatever their encoding.
std::optional<QByteArray> readImageBytes(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    // A size that cannot be read, a zero size, a size over the limit, or a path that is not a
    // regular file (such as a directory) gives nothing.
    if (error || size == 0 || size > DesktopIconLoading::imageFileSizeLimit
        || !std::filesystem::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A short read is still accepted; only a failed stream with no bytes read is refused, and the
    // buffer is then cut to the bytes that actually arrived.
    if (!in && in.gcount() <= 0) {
        return std::nullopt;
    }
    bytes.truncate(static_cast<qsizetype>(in.gcount()));
    return bytes;
}

QImage decodeImage(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // reader.size() comes from the image header when the format tells it; when it is invalid, the
    // image decodes at full size. Example: a 1024×512 image is read as 256×128.
    const QSize natural = reader.size();
    if (natural.isValid()
        && (natural.width() > DesktopIconLoading::largestSide || natural.height() > DesktopIconLoading::largestSide)) {
        reader.setScaledSize(
            natural.scaled(DesktopIconLoading::largestSide, DesktopIconLoading::largestSide, Qt::KeepAspectRatio));
    }
    return reader.read();
}

} // namespace

QVariant DesktopIconLoading::read(const IconSource& source) const
{
    if (source.kind == IconSource::Kind::themeName) {
        // Theme icons are looked up by name when made; nothing to read here.
        return QVariant(QString::fromStdString(source.value));
    }
    auto bytes = readImageBytes(source.value);
    if (!bytes) {
        return {};
    }
    QImage image = decodeImage(std::move(*bytes));
    if (image.isNull()) {
        return {};
    }
    return QVariant::fromValue(image);
}

QVariant DesktopIconLoading::make(const IconSource& source, const QVariant& read) const
{
    QIcon icon;
    if (source.kind == IconSource::Kind::themeName) {
        installIconTheme();
        icon = QIcon::fromTheme(read.toString());
    } else {
        const QImage image = read.value<QImage>();
        if (!image.isNull()) {
            icon = QIcon(QPixmap::fromImage(image));
        }
    }
    if (icon.isNull()) {
        return {};
    }
    return QVariant::fromValue(icon);
}

QIcon iconFromStore(const QVariant& stored)
{
    return stored.value<QIcon>();
}

} // namespace bytemere
