#include "app/model/common/TypedPrefix.h"

#include <algorithm>

namespace bytemere {

namespace {

[[nodiscard]] char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

TypedPrefix::TypedPrefix(const QString& typed)
    : typed_(typed)
{
    isAscii_ = std::all_of(typed.begin(), typed.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (isAscii_) {
        const QByteArray bytes = typed.toLatin1();
        asciiLowered_.reserve(static_cast<std::size_t>(bytes.size()));
        for (const char c : bytes) {
            asciiLowered_.push_back(asciiLower(c));
        }
    }
}

bool TypedPrefix::starts(std::string_view name) const
{
    if (isAscii_) {
        // An ASCII byte in UTF-8 is always that character, never part of another.
        return name.size() >= asciiLowered_.size()
            && std::equal(asciiLowered_.begin(), asciiLowered_.end(), name.begin(),
                [](char typed, char named) { return typed == asciiLower(named); });
    }
    // Only the name's first units are compared, and a UTF-16 unit takes at most three bytes of UTF-8.
    const std::size_t enough = static_cast<std::size_t>(typed_.size()) * 3 + 3;
    return starts(QString::fromUtf8(name.data(), static_cast<qsizetype>(std::min(name.size(), enough))));
}

bool TypedPrefix::starts(const QString& name) const
{
    return name.startsWith(typed_, Qt::CaseInsensitive);
}

} // namespace bytemere
