/*
 * Maps each safety class to its phrase, capsule colour and badge, and each named colour to opaque
 * sRGB. Every switch lists each enumerator, with unknown and gray breaking out to the return after
 * it, so a value outside the enumerators also gets the unknown or gray result.
 */
#include "app/model/common/SafetyPresentation.h"

namespace bytemere {

RgbColor namedColor(NamedColor color) noexcept
{
    // Channels are given on the 0 to 255 scale and divided by 255, e.g. 255 becomes 1.0 and 51
    // becomes 0.2.
    const auto rgb = [](int red, int green, int blue) {
        return RgbColor {red / 255.0, green / 255.0, blue / 255.0, 1};
    };
    switch (color) {
    case NamedColor::red: return rgb(255, 59, 48);
    case NamedColor::green: return rgb(52, 199, 89);
    case NamedColor::teal: return rgb(48, 176, 199);
    case NamedColor::orange: return rgb(255, 149, 0);
    case NamedColor::yellow: return rgb(255, 204, 0);
    case NamedColor::gray: break;
    }
    return rgb(142, 142, 147);
}

QString safetyPhrase(SafetyClass safety)
{
    switch (safety) {
    case SafetyClass::required: return QStringLiteral("Required");
    case SafetyClass::regenerable: return QStringLiteral("Can be regenerated");
    case SafetyClass::disposable: return QStringLiteral("Safe to delete");
    // Some capsule phrases differ from the badge labels, e.g. "Safe to delete" against
    // "Disposable". Only required, user data and unknown read the same in both.
    case SafetyClass::usuallySafe: return QStringLiteral("Usually safe — your call");
    case SafetyClass::userData: return QStringLiteral("User Data");
    case SafetyClass::unknown: break;
    }
    return QStringLiteral("Unknown");
}

NamedColor safetyColor(SafetyClass safety) noexcept
{
    switch (safety) {
    // These colours match safetyBadgeStyle's class for class, so a capsule and a badge of one
    // class share a colour.
    case SafetyClass::required: return NamedColor::red;
    case SafetyClass::regenerable: return NamedColor::green;
    case SafetyClass::disposable: return NamedColor::teal;
    case SafetyClass::usuallySafe: return NamedColor::orange;
    case SafetyClass::userData: return NamedColor::yellow;
    case SafetyClass::unknown: break;
    }
    return NamedColor::gray;
}

SafetyBadgeStyle safetyBadgeStyle(SafetyClass safety)
{
    switch (safety) {
    case SafetyClass::required: return {QStringLiteral("Required"), QStringLiteral("lock.shield"), NamedColor::red};
    case SafetyClass::regenerable:
        return {QStringLiteral("Regenerable"), QStringLiteral("arrow.clockwise"), NamedColor::green};
    case SafetyClass::disposable: return {QStringLiteral("Disposable"), QStringLiteral("trash"), NamedColor::teal};
    case SafetyClass::usuallySafe:
        return {QStringLiteral("Usually Safe"), QStringLiteral("shield.lefthalf.filled"), NamedColor::orange};
    case SafetyClass::userData:
        return {QStringLiteral("User Data"), QStringLiteral("person.crop.circle"), NamedColor::yellow};
    case SafetyClass::unknown: break;
    }
    return {QStringLiteral("Unknown"), QStringLiteral("questionmark.circle"), NamedColor::gray};
}

} // namespace bytemere
