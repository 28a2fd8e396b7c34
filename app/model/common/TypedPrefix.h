// What the user typed to jump to a row (type to select), matched against the start of row names the way
// a list does it: ignoring case. Names stay the scan's bytes: a typed text of plain ASCII letters, the
// usual case, is compared byte by byte, so a pass over a million names builds no string.
#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace bytemere {

class TypedPrefix {
public:
    explicit TypedPrefix(const QString& typed);

    // Whether the name, as UTF-8 bytes, starts with the typed text, ignoring case.
    [[nodiscard]] bool starts(std::string_view name) const;
    // The same for a name already in a QString (titles the rows make up, such as an aggregate row's).
    [[nodiscard]] bool starts(const QString& name) const;
    [[nodiscard]] bool isEmpty() const noexcept { return typed_.isEmpty(); }

private:
    QString typed_;
    std::string asciiLowered_; // the typed text in lower case when it is all ASCII
    bool isAscii_ = true;
};

} // namespace bytemere
