// Names of files and folders are data, never markup: these helpers carry them into widgets as text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace bytemere::plainText {

// Path or name bytes for display; bytes that are not UTF-8 show as U+FFFD.
[[nodiscard]] inline QString fromBytes(std::string_view bytes)
{
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// A name (or a path) as one line of visible text: control characters, which a file name may hold,
// show as their symbols ("a\nb" as "a␊b", a tab as "␉") instead of breaking the line or drawing nothing
// that still takes room. Bytes that are not UTF-8 show as U+FFFD, as in fromBytes.
[[nodiscard]] QString shownName(std::string_view bytes);
[[nodiscard]] QString shownName(const QString& text);

// A tooltip showing `text` exactly as written, on one line: tooltips guess rich text from angle
// brackets, so the text is escaped and marked as rich text explicitly.
[[nodiscard]] inline QString toolTip(const QString& text)
{
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

// The informative text of a message box showing `text` exactly as written, its line breaks kept: a
// message that names files is escaped, and the tags around it mark it as already escaped.
[[nodiscard]] inline QString messageBody(const QString& text)
{
    return QStringLiteral("<p>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
        + QStringLiteral("</p>");
}

} // namespace bytemere::plainText
