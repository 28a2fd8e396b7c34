/*
 * Checks that plainText::shownName turns a name's bytes into a single line of text: control
 * characters become visible symbols, and characters with no symbol of their own or invalid bytes
 * become a replacement character. The shown name keeps the same character count as
 * plainText::fromBytes gives for the same bytes.
 */
#include "app/model/common/PlainText.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(PlainText, ShowsControlCharactersOfANameAsVisibleSymbolsOnOneLine)
{
    struct Case {
        std::string_view name;
        const char* shown;
    };
    const Case cases[] = {
        {"report.pdf", "report.pdf"},
        {"", ""},
        {"two\nlines", "two␊lines"},
        {"a\tb", "a␉b"},
        {"windows\r\n", "windows␍␊"},
        {std::string_view("nul\0end", 7), "nul␀end"},
        {"esc\x1b[31mred", "esc␛[31mred"},
        {"del\x7f", "del␡"},
        {"next\xc2\x85line", "next\xef\xbf\xbdline"}, // U+0085, a C1 control: no symbol of its own
        {"para\xe2\x80\xa9graph\xe2\x80\xa8", "para␤graph␤"}, // U+2029 and U+2028 break lines too
        {"été 日本", "été 日本"},
        {"\xff broken", "\xef\xbf\xbd broken"},
    };
    for (const Case& c : cases) {
        const QString shown = plainText::shownName(c.name);
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.shown;
        // Comparing sizes with fromBytes checks that each substitution puts exactly one character
        // in place of one, so the shown name is never longer or shorter than the decoded one.
        EXPECT_EQ(shown.size(), plainText::fromBytes(c.name).size()) << "one symbol for each character: " << c.shown;
    }
}

} // namespace
} // namespace bytemere
