/*
 * Finds an application's release version with a streaming XML reader. Oversized text is refused
 * before parsing, and the rest of the document is read after the answer is found, so a parse error
 * anywhere turns the answer into nothing.
 */
#include "app/model/desktop/AppStreamMetadata.h"

#include <QByteArray>
#include <QXmlStreamReader>

namespace bytemere::appstream {

std::optional<std::string> releaseVersion(std::string_view xml)
{
    if (xml.size() > sizeLimit) {
        return std::nullopt;
    }
    QXmlStreamReader reader(QByteArray::fromRawData(xml.data(), static_cast<qsizetype>(xml.size())));
    // The root element must be <component>; any other root ends the search with no version.
    if (!reader.readNextStartElement() || reader.name() != u"component") {
        return std::nullopt;
    }
    std::optional<std::string> version;
    // Elements before the first <releases> are skipped whole. Only that first <releases> is
    // searched: the outer loop breaks after it whether or not a release was found.
    while (!version && reader.readNextStartElement()) {
        if (reader.name() != u"releases") {
            reader.skipCurrentElement();
            continue;
        }
        while (reader.readNextStartElement()) {
            const QXmlStreamAttributes attributes = reader.attributes();
            const QString text = attributes.value(QStringLiteral("version")).toString().trimmed();
            // A release with no type attribute counts. One with a blank version is passed over,
            // since version=" " trims to empty.
            if (reader.name() == u"release" && attributes.value(QStringLiteral("type")) != u"development"
                && !text.isEmpty()) {
                version = text.toStdString();
                break;
            }
            reader.skipCurrentElement();
        }
        break;
    }
    // A file cut off or broken after the first release still says nothing trustworthy.
    while (!reader.atEnd()) {
        reader.readNext();
    }
    if (reader.hasError()) {
        return std::nullopt;
    }
    return version;
}

} // namespace bytemere::appstream
