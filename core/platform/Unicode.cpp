/*
 * Works on UTF-8 text held as bytes: it validates text, replaces bad bytes, lowercases, composes
 * to NFC, tests for letters and numbers, and splits text into user-perceived characters. The
 * operations that change or split text pass it through forEachRun, which cuts the input into
 * maximal well-formed runs and single stray bytes. Only the well-formed runs reach Qt. Each
 * operation then keeps, replaces or rejects the stray bytes in its own way. Pure ASCII input takes
 * a byte-by-byte shortcut, and no state is shared between calls.
 */
#include "core/platform/Unicode.h"

#include <QChar>
#include <QString>
#include <QTextBoundaryFinder>

namespace bytemere::platform {

namespace {

constexpr char asciiLower(char c) noexcept
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr bool isAsciiLetterOrDigit(char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isContinuation(unsigned char byte) noexcept
{
    return (byte & 0xC0) == 0x80;
}

// Length of the well-formed UTF-8 sequence at the start of `text`, or 0 when the first byte does not
// start one (stray continuation, overlong form, surrogate, beyond U+10FFFF, truncated).
std::size_t sequenceLength(std::string_view text) noexcept
{
    // `text` must not be empty, since byte(0) is read before any size check; every caller here
    // checks for that first.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    // The allowed range of the second byte narrows by lead byte: E0 needs A0–BF (no overlong
    // forms), ED stops at 9F (no surrogates), F0 needs 90 or more, and F4 stops at 8F (nothing
    // past U+10FFFF). Leads C0, C1 and F5–FF fall to the else branch.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    // The size check comes before byte(1) is read, so a truncated sequence at the end answers 0
    // rather than reading past the view.
    if (text.size() < length || byte(1) < low || byte(1) > high) {
        return 0;
    }
    // Bytes after the second only need to be continuations, because the second byte's range
    // already rules out the bad forms.
    for (std::size_t i = 2; i < length; ++i) {
        if (!isContinuation(byte(i))) {
            return 0;
        }
    }
    return length;
}

// Length of the longest well-formed UTF-8 prefix of `text`.
std::size_t validPrefixLength(std::string_view text) noexcept
{
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t length = sequenceLength(text.substr(position));
        if (length == 0) {
            break;
        }
        position += length;
    }
    return position;
}

// Calls `onValid` with each maximal well-formed run and `onInvalid` with each byte outside one.
// Either callback may answer false to stop the walk; the walk answers whether it ran to the end.
template <typename OnValid, typename OnInvalid>
bool forEachRun(std::string_view text, OnValid onValid, OnInvalid onInvalid)
{
    std::size_t position = 0;
    while (position < text.size()) {
        // Each pass yields at most one valid run and then one invalid byte. For example, "a\xFFb"
        // gives onValid("a"), onInvalid('\xFF'), then onValid("b").
        const std::size_t length = validPrefixLength(text.substr(position));
        if (length > 0) {
            if (!onValid(text.substr(position, length))) {
                return false;
            }
            position += length;
        }
        // When length is 0 the byte at `position` is the invalid one. When a run reached the end,
        // nothing is left to report.
        if (position < text.size()) {
            if (!onInvalid(text[position])) {
                return false;
            }
            ++position;
        }
    }
    return true;
}

QString toQString(std::string_view validUtf8)
{
    // Callers pass only runs that forEachRun found well formed, so the conversion never meets a
    // bad byte.
    return QString::fromUtf8(validUtf8.data(), static_cast<qsizetype>(validUtf8.size()));
}

} // namespace

bool isValidUtf8(std::string_view text) noexcept
{
    return validPrefixLength(text) == text.size();
}

std::string replacingInvalidUtf8(std::string_view text)
{
    std::string result;
    // The extra 8 bytes leave room for a few replacements, each of which grows one byte into
    // three.
    result.reserve(text.size() + 8);
    forEachRun(
        text,
        [&](std::string_view run) {
            result.append(run);
            return true;
        },
        [&](char) {
            // Each invalid byte becomes its own U+FFFD. A lone "\xC3" becomes three bytes, and
            // "\xC3\xC3" becomes six.
            result += "\xEF\xBF\xBD";
            return true;
        });
    return result;
}

std::string lowercased(std::string_view text)
{
    std::string result;
    // The ASCII path folds only A–Z; every other byte is copied unchanged.
    if (isAscii(text)) {
        result.resize(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            result[i] = asciiLower(text[i]);
        }
        return result;
    }
    result.reserve(text.size());
    forEachRun(
        text,
        [&](std::string_view run) {
            // Lowercasing can change the byte length, so the output is appended rather than
            // written in place. Invalid bytes pass through unchanged.
            const QByteArray lower = toQString(run).toLower().toUtf8();
            result.append(lower.constData(), static_cast<std::size_t>(lower.size()));
            return true;
        },
        [&](char byte) {
            result.push_back(byte);
            return true;
        });
    return result;
}

std::string composed(std::string_view text)
{
    if (isSurelyComposed(text)) {
        return std::string(text);
    }
    std::string result;
    result.reserve(text.size());
    forEachRun(
        text,
        [&](std::string_view run) {
            // Normalization is applied run by run, so a combining mark is never joined across an
            // invalid byte.
            const QByteArray normalized = toQString(run).normalized(QString::NormalizationForm_C).toUtf8();
            result.append(normalized.constData(), static_cast<std::size_t>(normalized.size()));
            return true;
        },
        [&](char byte) {
            result.push_back(byte);
            return true;
        });
    return result;
}

bool isLetterOrNumber(char32_t codePoint) noexcept
{
    // Below 0x80 only a–z, A–Z and 0–9 count.
    if (codePoint < 0x80) {
        return isAsciiLetterOrDigit(static_cast<char>(codePoint));
    }
    return QChar::isLetterOrNumber(codePoint);
}

bool isLettersNumbersOr(std::string_view text, std::string_view alsoAllowed)
{
    // Only ASCII characters of `alsoAllowed` can match; a non-ASCII code point is never allowed by
    // it.
    const auto allowedAscii = [&](char32_t codePoint) {
        return codePoint < 0x80 && alsoAllowed.find(static_cast<char>(codePoint)) != std::string_view::npos;
    };
    if (isAscii(text)) {
        for (char c : text) {
            if (!isAsciiLetterOrDigit(c) && !allowedAscii(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        return true;
    }
    // Any invalid byte makes forEachRun, and so the answer, false.
    return forEachRun(
        text,
        [&](std::string_view run) {
            const QString string = toQString(run);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
            qsizetype start = 0;
            // Only the first code point of each grapheme is tested. For example, "e" followed by
            // U+0301 passes because 'e' is a letter, and the mark goes with it.
            while (start < string.size()) {
                char32_t first = string.at(start).unicode();
                if (string.at(start).isHighSurrogate() && start + 1 < string.size()) {
                    first = QChar::surrogateToUcs4(string.at(start), string.at(start + 1));
                }
                if (!isLetterOrNumber(first) && !allowedAscii(first)) {
                    return false;
                }
                finder.setPosition(start);
                const qsizetype next = finder.toNextBoundary();
                // A boundary that does not advance ends the loop instead of repeating forever.
                start = next > start ? next : string.size();
            }
            return true;
        },
        [](char) { return false; });
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    if (isAscii(text)) {
        result.reserve(text.size());
        for (std::size_t i = 0; i < text.size(); ++i) {
            // "\r\n" is kept as one character, as the grapheme rules keep it.
            const bool crlf = text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
            result.push_back(text.substr(i, crlf ? 2 : 1));
            i += crlf ? 1 : 0;
        }
        return result;
    }
    std::size_t consumed = 0;
    forEachRun(
        text,
        [&](std::string_view run) {
            // Boundaries come in UTF-16 positions; walk the UTF-8 bytes alongside to cut the run.
            const QString string = toQString(run);
            QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, string);
            qsizetype utf16Position = 0;
            std::size_t bytePosition = 0;
            // toNextBoundary answers -1 after the last boundary.
            for (qsizetype next = finder.toNextBoundary(); next != -1; next = finder.toNextBoundary()) {
                const std::size_t start = bytePosition;
                while (utf16Position < next) {
                    const std::size_t length = sequenceLength(run.substr(bytePosition));
                    bytePosition += length;
                    // A 4-byte sequence is one supplementary code point, which takes two UTF-16
                    // units; shorter sequences take one. For example, "é" (2 bytes) is one unit.
                    utf16Position += length == 4 ? 2 : 1;
                }
                result.push_back(run.substr(start, bytePosition - start));
            }
            // `consumed` follows the byte offset in `text`, so the next invalid byte is
            // text[consumed].
            consumed += run.size();
            return true;
        },
        [&](char) {
            // Each invalid byte becomes a one-byte character of its own.
            result.push_back(text.substr(consumed, 1));
            ++consumed;
            return true;
        });
    return result;
}

std::size_t characterCount(std::string_view text)
{
    return characters(text).size();
}

bool startsWithLetterOrNumber(std::string_view text) noexcept
{
    if (text.empty()) {
        return false;
    }
    const std::size_t length = sequenceLength(text);
    if (length == 0) {
        return false;
    }
    const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[i])); };
    // Masks off the lead's marker bits, keeping 0x1F, 0x0F or 0x07 for lengths 2, 3 or 4. For
    // example, C3 A9 gives (0x03 << 6) | 0x29 = 0xE9, "é".
    char32_t codePoint = length == 1 ? byte(0) : byte(0) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    return isLetterOrNumber(codePoint);
}

} // namespace bytemere::platform
