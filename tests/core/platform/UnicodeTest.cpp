/*
 * Checks the byte-level Unicode helpers on valid and invalid UTF-8: ASCII detection, full
 * lowercasing, validation and replacement of bad bytes, letter-or-number tests for single code
 * points and whole texts, grapheme counting and canonical composition. The lowercasing and
 * composing functions keep invalid bytes in place, while replacingInvalidUtf8 swaps each bad byte
 * for a replacement character. Table-driven cases print the input on failure so the offending text
 * is shown.
 */
#include "core/platform/Unicode.h"

#include <string>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

TEST(UnicodeTest, IsAscii)
{
    EXPECT_TRUE(isAscii(""));
    // 0x7F is still below 0x80, so it counts as ASCII; only a byte with the high bit set fails.
    EXPECT_TRUE(isAscii("Hello, world\x7F"));
    EXPECT_FALSE(isAscii("caf\xC3\xA9"));
    EXPECT_FALSE(isAscii("\xFF"));
}

TEST(UnicodeTest, Lowercased)
{
    struct Case {
        const char* text;
        const char* lower;
    };
    for (const Case& c : {
             Case {"", ""}, Case {"ReadMe.TXT", "readme.txt"},
             Case {"\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"}, // ÉTÉ -> été
             Case {"\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"}, // ΣΟΦ -> σοφ
             Case {"\xE2\x84\xAA", "k"}, // KELVIN SIGN
             Case {"\xC4\xB0", "i\xCC\x87"}, // İ -> i + combining dot above
             Case {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"}, // DESERET CAPITAL LONG I (outside the BMP)
         }) {
        EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
    }
}

TEST(UnicodeTest, LowercasingKeepsInvalidBytes)
{
    // Valid letters are lowered around the invalid byte and the cut-short lead byte at the end,
    // which pass through byte for byte.
    EXPECT_EQ(lowercased("\xC3\x89\xFF"
                         "A\xC3"),
        "\xC3\xA9\xFF"
        "a\xC3");
    // Two different invalid inputs never become one text.
    EXPECT_NE(lowercased("\xC3\x89\xFE"), lowercased("\xC3\x89\xFF"));
    // An overlong encoding of "/" and an encoded surrogate stay as they are.
    EXPECT_EQ(lowercased("\xC3\x89\xC0\xAF"), "\xC3\xA9\xC0\xAF");
    EXPECT_EQ(lowercased("\xC3\x89\xED\xA0\x80"), "\xC3\xA9\xED\xA0\x80");
}

TEST(UnicodeTest, InvalidUtf8IsFoundAndEachBadByteReplaced)
{
    struct Case {
        const char* text;
        const char* readable;
    };
    for (const Case& c : {
             Case {"", ""}, Case {"caf\xC3\xA9 \xF0\x9F\x8E\x89", "caf\xC3\xA9 \xF0\x9F\x8E\x89"},
             Case {"raw\xFF\xFE", "raw\xEF\xBF\xBD\xEF\xBF\xBD"},
             Case {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong "/"
             Case {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
             Case {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // beyond U+10FFFF
             Case {"a\xC3", "a\xEF\xBF\xBD"}, // cut short
         }) {
        // A text is valid exactly when replacement leaves it unchanged, so one table drives both
        // checks; each bad byte gets its own replacement character, so the two bytes of the
        // overlong form give two and the four bytes past U+10FFFF give four.
        EXPECT_EQ(isValidUtf8(c.text), std::string_view(c.text) == c.readable) << c.text;
        EXPECT_EQ(replacingInvalidUtf8(c.text), c.readable) << c.text;
    }
}

TEST(UnicodeTest, LetterOrNumber)
{
    // Letters and numbers of any script count, including a number letter and a code point past the
    // BMP.
    for (char32_t yes : {U'a', U'Z', U'0', U'é', U'Ж', U'中', U'٣', U'Ⅻ', U'𝔸'}) {
        EXPECT_TRUE(isLetterOrNumber(yes)) << static_cast<unsigned>(yes);
    }
    // A lone combining mark, punctuation, an emoji and 0x110000, one past the last code point, all
    // fail.
    for (char32_t no : {U' ', U'-', U'_', U'+', U'~', U'.', U'\u0301', U'\u2014', U'😀', char32_t(0x110000)}) {
        EXPECT_FALSE(isLetterOrNumber(no)) << static_cast<unsigned>(no);
    }
}

TEST(UnicodeTest, LettersNumbersOr)
{
    struct Case {
        const char* text;
        bool expected;
    };
    for (const Case& c : {
             Case {"", true},
             Case {"abc-1_2", true},
             Case {"abc+", false},
             Case {"a b", false},
             Case {"caf\xC3\xA9", true},
             Case {"cafe\xCC\x81", true}, // combining accent joins its letter
             Case {"\xCC\x81"
                   "a",
                 false}, // a lone combining accent is no letter
             Case {"\xE4\xBE\x8B-\xE5\xAD\x90", true},
             Case {"ok\xF0\x9F\x98\x80", false}, // emoji
             Case {"ok\xFF", false},
             Case {"\xC3\xA9\xFF", false},
         }) {
        // The second argument lists the extra ASCII characters allowed besides letters and
        // numbers; a combining mark is accepted only after a letter it joins.
        EXPECT_EQ(isLettersNumbersOr(c.text, "-_"), c.expected) << c.text;
    }
    // With no extra characters allowed, the hyphen makes the text fail.
    EXPECT_FALSE(isLettersNumbersOr("a-b", ""));
}

TEST(UnicodeTest, CharacterCountCountsGraphemeClusters)
{
    struct Case {
        const char* text;
        std::size_t count;
    };
    for (const Case& c : {
             // Counts grapheme clusters, not bytes or code points: a lone CR then CRLF gives 2,
             // the composed and decomposed spellings of café both give 4, and each invalid byte
             // counts as one, so a, two bad bytes and b give 4.
             Case {"", 0},
             Case {"/Users/me", 9},
             Case {"a\r\nb", 3},
             Case {"\r\r\n", 2},
             Case {"caf\xC3\xA9", 4},
             Case {"cafe\xCC\x81", 4},
             Case {"\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB", 1}, // woman technologist (ZWJ sequence)
             Case {"\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7", 1}, // a flag
             Case {"a\xFF\xFE"
                   "b",
                 4},
         }) {
        EXPECT_EQ(characterCount(c.text), c.count) << c.text;
    }
}

TEST(UnicodeTest, ComposedMakesCanonicallyEquivalentTextsEqual)
{
    // Each pair maps a text to its composed form; already composed text is left as it is, and an
    // invalid byte splits the text without stopping composition on either side of it.
    const std::pair<std::string, std::string> cases[] = {
        {"plain/ascii", "plain/ascii"}, {"caf\xC3\xA9", "caf\xC3\xA9"}, // already composed
        {"cafe\xCC\x81", "caf\xC3\xA9"}, // e + combining acute
        {"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", "\xED\x95\x9C"}, // Hangul jamo become one syllable
        {"\xE2\x84\xAB", "\xC3\x85"}, // the Angstrom sign is the letter
        {"e\xCC\x81\xFF"
         "e\xCC\x81",
            "\xC3\xA9\xFF\xC3\xA9"}, // invalid bytes kept in place
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(composed(text), expected) << text;
    }
    // True for precomposed text, false once a combining mark follows a letter it could join.
    EXPECT_TRUE(isSurelyComposed("caf\xC3\xA9 \xC3\xBF"));
    EXPECT_FALSE(isSurelyComposed("cafe\xCC\x81"));
}

} // namespace
} // namespace bytemere::platform
