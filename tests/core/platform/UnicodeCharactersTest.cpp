/*
 * Checks that characters splits UTF-8 text into user-perceived characters, keeping CRLF, a letter
 * with its combining mark and a two-scalar flag whole, and that startsWithLetterOrNumber judges
 * only the first code point. Bytes that are not valid UTF-8 become one piece each, so no byte is
 * lost or merged into a neighbour.
 */
#include "core/platform/Unicode.h"

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

using Pieces = std::vector<std::string_view>;

TEST(UnicodeCharactersTest, SplitsIntoUserPerceivedCharacters)
{
    EXPECT_EQ(characters(""), Pieces {});
    EXPECT_EQ(characters("ab\r\nc"), (Pieces {"a", "b", "\r\n", "c"}));
    EXPECT_EQ(characters("e\xCC\x81x"), (Pieces {"e\xCC\x81", "x"})); // combining accent
    EXPECT_EQ(characters("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA!"), // flag: two scalars
        (Pieces {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", "!"}));
    EXPECT_EQ(characters("\xF0\x9F\x98\x80\xC3\xA9"), (Pieces {"\xF0\x9F\x98\x80", "\xC3\xA9"}));
    // Each invalid byte, and the lead byte left without its continuation at the end, is a piece of
    // its own; the valid letters around them stay separate.
    EXPECT_EQ(characters("a\xFF\xFE"
                         "b\xC3"),
        (Pieces {"a", "\xFF", "\xFE", "b", "\xC3"}));
}

TEST(UnicodeCharactersTest, FirstCodePointLetterOrNumber)
{
    EXPECT_TRUE(startsWithLetterOrNumber("a"));
    EXPECT_TRUE(startsWithLetterOrNumber("7"));
    EXPECT_TRUE(startsWithLetterOrNumber("\xC3\xA9")); // é
    EXPECT_TRUE(startsWithLetterOrNumber("\xC2\xBD")); // ½
    EXPECT_TRUE(startsWithLetterOrNumber("\xE6\xA8\xA1")); // 模
    EXPECT_TRUE(startsWithLetterOrNumber("\xF0\x9D\x90\x80")); // mathematical bold A
    EXPECT_FALSE(startsWithLetterOrNumber(""));
    EXPECT_FALSE(startsWithLetterOrNumber("-"));
    EXPECT_FALSE(startsWithLetterOrNumber("_"));
    EXPECT_FALSE(startsWithLetterOrNumber("\xF0\x9F\x8E\x89")); // 🎉
    // A byte that starts no valid code point counts as neither a letter nor a number.
    EXPECT_FALSE(startsWithLetterOrNumber("\xFF"));
}

} // namespace
} // namespace bytemere::platform
