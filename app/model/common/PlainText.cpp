#include "app/model/common/PlainText.h"

#include <algorithm>

namespace bytemere::plainText {
namespace {

constexpr char16_t controlPictures = 0x2400; // "␀", the symbol of U+0000; U+0001 to U+001F follow it
constexpr char16_t deletePicture = 0x2421; // "␡"
constexpr char16_t newlinePicture = 0x2424; // "␤"

bool breaksOrHides(QChar c)
{
    const char16_t code = c.unicode();
    return code < 0x20 || (code >= 0x7f && code <= 0x9f) || code == 0x2028 || code == 0x2029;
}

QChar picture(QChar c)
{
    const char16_t code = c.unicode();
    if (code < 0x20) {
        return QChar(static_cast<char16_t>(controlPictures + code));
    }
    if (code == 0x7f) {
        return QChar(deletePicture);
    }
    if (code == 0x2028 || code == 0x2029) {
        return QChar(newlinePicture);
    }
    return QChar::ReplacementCharacter; // the C1 controls have no symbols of their own
}

} // namespace

QString shownName(const QString& text)
{
    // Almost every name holds none: it is returned as it is, shared, not copied.
    if (std::none_of(text.cbegin(), text.cend(), breaksOrHides)) {
        return text;
    }
    QString shown = text;
    for (QChar& c : shown) {
        if (breaksOrHides(c)) {
            c = picture(c);
        }
    }
    return shown;
}

QString shownName(std::string_view bytes)
{
    return shownName(fromBytes(bytes));
}

} // namespace bytemere::plainText
