// Unicode text services over UTF-8 std::string: lower-casing, canonical composition, letter-or-number
// tests and character (extended grapheme cluster) counts. ASCII text takes a fast path that touches no
// Unicode tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {

[[nodiscard]] constexpr bool isAscii(std::string_view text) noexcept
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

// Whether `text` is in Unicode normalization form C as it stands, judged by its bytes alone: true when
// no byte starts a code point at or above U+0300, where the combining marks and every character that
// composition changes begin (so all ASCII and Latin-1 text). False says nothing either way.
[[nodiscard]] constexpr bool isSurelyComposed(std::string_view text) noexcept
{
    for (char c : text) {
        if (static_cast<unsigned char>(c) >= 0xCC) {
            return false;
        }
    }
    return true;
}

// `text` in Unicode normalization form C, so that canonically equivalent texts become the same bytes:
// "é" written precomposed and "e" followed by a combining acute accent both become the first. For
// comparing texts only; a path is never renamed to this form. Bytes that are not valid UTF-8 are
// copied unchanged.
[[nodiscard]] std::string composed(std::string_view text);

// Whether `text` is well-formed UTF-8 (no overlong forms, surrogates or values beyond U+10FFFF).
[[nodiscard]] bool isValidUtf8(std::string_view text) noexcept;

// `text` with every byte outside a well-formed UTF-8 sequence replaced by U+FFFD, for showing bytes
// that need not be UTF-8 (a file name) where only valid text may go.
[[nodiscard]] std::string replacingInvalidUtf8(std::string_view text);

// Full Unicode lower-casing (one character may become several, "İ" becomes "i̇"). Bytes that are not
// valid UTF-8 are copied unchanged, so two different inputs of invalid bytes never become one text.
[[nodiscard]] std::string lowercased(std::string_view text);

// Whether the code point is a letter or a number in the Unicode sense (general categories L* and N*).
[[nodiscard]] bool isLetterOrNumber(char32_t codePoint) noexcept;

// Whether every character of `text` (extended grapheme cluster, judged by its first code point) is a
// letter, a number, or one of the ASCII characters in `alsoAllowed`. Invalid UTF-8 counts as a
// character that is none of these. The empty text answers true.
[[nodiscard]] bool isLettersNumbersOr(std::string_view text, std::string_view alsoAllowed);

// The number of user-perceived characters (extended grapheme clusters): "é" written with a combining
// accent is one, as is "\r\n". Each invalid UTF-8 byte counts as one character.
[[nodiscard]] std::size_t characterCount(std::string_view text);

// The user-perceived characters (extended grapheme clusters) of `text`, in order, as views into it.
// Each invalid UTF-8 byte is a character of its own.
[[nodiscard]] std::vector<std::string_view> characters(std::string_view text);

// Whether the first code point of `text` is a letter or a number; false for empty or invalid UTF-8.
[[nodiscard]] bool startsWithLetterOrNumber(std::string_view text) noexcept;

} // namespace bytemere::platform
