#include "app/model/common/TypedPrefix.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(TypedPrefix, MatchesTheStartOfANameIgnoringCaseInEveryScript)
{
    struct Case {
        const char* typed;
        std::string_view name;
        bool starts;
    };
    const Case cases[] = {
        {"read", "README.md", true},
        {"READ", "readme.md", true},
        {"readme.md", "readme", false}, // typed longer than the name
        {"a", "", false},
        {"node_", "node_modules", true},
        {"node-", "node_modules", false},
        {"été", "Été 2024", true}, // non-ASCII letters fold too
        {"ÉTÉ", "été", true},
        {"e", "été", false}, // an accented letter is not its plain one
        {"日本", "日本語.txt", true},
        {"x", "\xff\xfe broken", false}, // bytes that are not UTF-8 never match a letter
        {"\xc3\xbf", "\xff", false},
    };
    for (const Case& c : cases) {
        const TypedPrefix prefix(QString::fromUtf8(c.typed));
        EXPECT_EQ(prefix.starts(c.name), c.starts) << c.typed << " / " << c.name;
        EXPECT_EQ(prefix.starts(QString::fromUtf8(c.name.data(), static_cast<qsizetype>(c.name.size()))), c.starts)
            << c.typed << " / " << c.name << " as text";
    }
}

} // namespace
} // namespace bytemere
