// A text in Unicode normalization form C for comparing: rule texts and paths compare by canonical
// equivalence, so both sides are compared in composed form.
#pragma once

#include "core/platform/Unicode.h"

#include <string>
#include <string_view>

namespace bytemere {

// Borrows the text when it is surely composed already (all ASCII and Latin-1 text), so the usual case
// neither allocates nor calls into the Unicode tables; otherwise holds the composed copy.
class ComposedText {
public:
    explicit ComposedText(std::string_view text)
        : view_(text)
    {
        if (!platform::isSurelyComposed(text)) {
            owned_ = platform::composed(text);
            view_ = owned_;
        }
    }
    ComposedText(const ComposedText&) = delete;
    ComposedText& operator=(const ComposedText&) = delete;

    [[nodiscard]] std::string_view view() const noexcept { return view_; }

private:
    std::string owned_;
    std::string_view view_;
};

} // namespace bytemere
