#include "core/taxonomy/InUseRules.h"

#include "core/scan/FileSystem.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace bytemere {
namespace {

// Serves stored bytes and remembers every prefix read, so tests can see what was read and how much.
class ScriptedFileSystem final : public FileSystem {
public:
    std::map<std::string, std::string> files;
    mutable std::vector<std::pair<std::string, std::size_t>> prefixReads;

    std::optional<DirIdentity> dirIdentity(const std::string&) const override { return std::nullopt; }
    DirReadResult readDirectory(const std::string&) const override { return DirReadResult::inaccessible(); }
    bool exists(const std::string& path) const override { return files.count(path) != 0; }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        prefixReads.emplace_back(path, count);
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second.substr(0, count);
    }
};

TEST(ParseVersionTest, AcceptsSignedDecimalPartsOnly)
{
    const std::vector<std::pair<std::string, std::optional<Version>>> cases = {
        {"2.10.0", Version{2, 10, 0}},
        {"v2.10.0", Version{2, 10, 0}},
        {"22", Version{22}},
        {"01.2", Version{1, 2}},
        {"+3.-4", Version{3, -4}},
        {"9223372036854775807", Version{INT64_MAX}},
        {"-9223372036854775808", Version{INT64_MIN}},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {"v", std::nullopt},
        {"V1.2", std::nullopt},
        {"vv1", std::nullopt},
        {"1..2", std::nullopt},
        {"1.", std::nullopt},
        {".1", std::nullopt},
        {"2.x", std::nullopt},
        {"1.2-beta", std::nullopt},
        {" 1.2", std::nullopt},
        {"1.2 ", std::nullopt},
        {"+", std::nullopt},
        {"+-1", std::nullopt},
        {"stable", std::nullopt},
        {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE is not an ASCII digit
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVersion(text), expected) << "\"" << text << "\"";
}

TEST(VersionOrderTest, ShorterIsOlderAndPrefixesCompareByComponent)
{
    EXPECT_LT((Version{1, 2}), (Version{1, 2, 0}));
    EXPECT_LT((Version{1, 9}), (Version{1, 10}));
    EXPECT_TRUE(versionStartsWith({1, 2}, {1, 2}));
    EXPECT_TRUE(versionStartsWith({1, 2}, {1}));
    EXPECT_FALSE(versionStartsWith({1, 20}, {1, 2}));
    EXPECT_FALSE(versionStartsWith({1}, {1, 0}));
}

TEST(NewestVersionTest, StrictlyNewerReplacesSoTheFirstOfEqualsWins)
{
    EXPECT_EQ(newestVersion({}), std::nullopt);
    EXPECT_EQ(newestVersion({{"1.3.9", {1, 3, 9}}, {"2.0.1", {2, 0, 1}}, {"1.4.2", {1, 4, 2}}}), "2.0.1");
    EXPECT_EQ(newestVersion({{"1.2", {1, 2}}, {"v1.2", {1, 2}}}), "1.2");
    EXPECT_EQ(newestVersion({{"01.2", {1, 2}}, {"1.2", {1, 2}}}), "01.2");
    EXPECT_EQ(newestVersion({{"1.2", {1, 2}}, {"1.2.0", {1, 2, 0}}}), "1.2.0");
}

TEST(ReadTrimmedLinesTest, SplitsAtEveryLineBreakAndTrimsSpaces)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"22\n", {"22"}},
        {"a\r\nb\rc\vd\fe\nf", {"a", "b", "c", "d", "e", "f"}},
        {"a\xc2\x85" "b\xe2\x80\xa8" "c\xe2\x80\xa9" "d", {"a", "b", "c", "d"}},
        {"\n\n  \t\n stable \n\t1.4\t\n\n", {"stable", "1.4"}},
        // NO-BREAK SPACE and IDEOGRAPHIC SPACE are trimmed; a ZERO WIDTH SPACE is not a space separator.
        {"\xc2\xa0" "lts\xe3\x80\x80", {"lts"}},
        {"\xe2\x80\x8b" "1.2", {"\xe2\x80\x8b" "1.2"}},
        {"lts/iron", {"lts/iron"}},
        {"inner  space", {"inner  space"}},
        {"", {}},
        {" \t\r\n", {}},
        {"ok\n\xff\n", {}},          // not UTF-8 anywhere: nothing at all
        {"ok\n\xed\xa0\x80", {}},    // an encoded surrogate is not UTF-8
    };
    for (const auto& [bytes, expected] : cases) {
        ScriptedFileSystem fs;
        fs.files["/list"] = bytes;
        EXPECT_EQ(readTrimmedLines("/list", fs), expected) << "\"" << bytes << "\"";
    }
}

TEST(ReadTrimmedLinesTest, ReadsOnlyTheFirst4096Bytes)
{
    ScriptedFileSystem fs;
    fs.files["/long"] = std::string(4093, '\n') + "abcdef\nlater";
    EXPECT_EQ(readTrimmedLines("/long", fs), std::vector<std::string>{"abc"});
    ASSERT_EQ(fs.prefixReads.size(), 1u);
    EXPECT_EQ(fs.prefixReads[0], (std::pair<std::string, std::size_t>{"/long", 4096}));

    // A two-byte character cut by the limit makes the whole prefix undecodable.
    fs.files["/cut"] = std::string(4095, '\n') + "\xc3\xa9";
    EXPECT_TRUE(readTrimmedLines("/cut", fs).empty());

    EXPECT_TRUE(readTrimmedLines("/missing", fs).empty());
}

} // namespace
} // namespace bytemere
