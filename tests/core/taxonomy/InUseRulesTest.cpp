/*
 * Tests how tool-version folders that are in use get marked: parsing and ordering version names,
 * reading a list file into trimmed lines, resolving each line to a version folder either directly
 * or through alias files, and building the extra rule that marks those folders required. Most
 * tests use an in-memory file system from VirtualFSBuilder. Where a test must check which files
 * were read and how much was asked for, that file system is wrapped in RecordingFileSystem.
 * HeuristicsDatabase::addingInUseRules is expected to place one ".inUse" variant per yielding rule
 * ahead of the original rules, so classification meets it first. The last two tests use real
 * folders, links and pipes on disk.
 */
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/InUseRules.h"
#include "core/taxonomy/InUseSpec.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Passes every call on and remembers the prefix reads, so tests can see which files were read
// and how much of each was asked for.
class RecordingFileSystem final : public FileSystem {
public:
    // Keeps only a reference, so the wrapped file system must outlive this object.
    explicit RecordingFileSystem(const FileSystem& inner)
        : inner_(inner)
    {
    }

    // Mutable because the overridden reads are const. Entries are path and requested byte count,
    // in call order. Tests clear the vector to count only the calls that follow.
    mutable std::vector<std::pair<std::string, std::size_t>> prefixReads;
    // Paths passed to readDirectory, in call order. Used to show which base folders were listed.
    mutable std::vector<std::string> directoryReads;

    // Paths of prefixReads in call order, with repeats kept.
    [[nodiscard]] std::vector<std::string> prefixReadPaths() const
    {
        std::vector<std::string> paths;
        for (const auto& read : prefixReads)
            paths.push_back(read.first);
        return paths;
    }

    // dirIdentity and exists are forwarded without being recorded.
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        // Recorded before forwarding, so a listing that fails still appears here.
        directoryReads.push_back(path);
        return inner_.readDirectory(path);
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        // Recorded before forwarding, so a read of a missing or unreadable file is still counted
        // with its requested size.
        prefixReads.emplace_back(path, count);
        return inner_.readPrefix(path, count);
    }

private:
    const FileSystem& inner_;
};

// A base folder /v with one (empty) subfolder per name, in order.
VirtualFSBuilder versionFolders(const std::vector<std::string>& names)
{
    VirtualFSBuilder builder("/", 1);
    for (const std::string& name : names)
        builder.ensureDirectory("/v/" + name);
    // Returned unbuilt so callers can chain more entries before build().
    return builder;
}

// Names the list file and sets the fixed title and explanation that the inUseVariant test expects
// to carry over to the variant rule.
InUseSpec listAt(std::string file)
{
    InUseSpec inUse;
    inUse.file = std::move(file);
    inUse.title = "In use";
    inUse.explanation = "Used by the tools on this machine.";
    return inUse;
}

// Accepts an optional lowercase "v" followed by one or more dot-separated parts, each with at most
// one sign and ASCII digits that fit in int64. Leading zeros vanish ("01.2" is {1, 2}). One past
// INT64_MAX gives nullopt rather than wrapping. Any space, empty part, suffix or second sign
// rejects the whole text.
TEST(ParseVersionTest, AcceptsSignedDecimalPartsOnly)
{
    const std::vector<std::pair<std::string, std::optional<Version>>> cases = {
        {"2.10.0", Version {2, 10, 0}}, {"v2.10.0", Version {2, 10, 0}}, {"22", Version {22}}, {"01.2", Version {1, 2}},
        {"+3.-4", Version {3, -4}}, {"9223372036854775807", Version {INT64_MAX}},
        {"-9223372036854775808", Version {INT64_MIN}}, {"9223372036854775808", std::nullopt}, {"", std::nullopt},
        {"v", std::nullopt}, {"V1.2", std::nullopt}, {"vv1", std::nullopt}, {"1..2", std::nullopt},
        {"1.", std::nullopt}, {".1", std::nullopt}, {"2.x", std::nullopt}, {"1.2-beta", std::nullopt},
        {" 1.2", std::nullopt}, {"1.2 ", std::nullopt}, {"+", std::nullopt}, {"+-1", std::nullopt},
        {"stable", std::nullopt}, {"\xd9\xa1", std::nullopt}, // ARABIC-INDIC DIGIT ONE is not an ASCII digit
    };
    // The failure message quotes the input so the failing case can be found.
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(parseVersion(text), expected) << "\"" << text << "\"";
}

// Comparison is by component, numerically, so 9 is less than 10. On an equal prefix the shorter
// version is the smaller. versionStartsWith(a, b) holds when b's components are the first
// components of a, so a b longer than a never matches.
TEST(VersionOrderTest, ShorterIsOlderAndPrefixesCompareByComponent)
{
    EXPECT_LT((Version {1, 2}), (Version {1, 2, 0}));
    EXPECT_LT((Version {1, 9}), (Version {1, 10}));
    EXPECT_TRUE(versionStartsWith({1, 2}, {1, 2}));
    EXPECT_TRUE(versionStartsWith({1, 2}, {1}));
    EXPECT_FALSE(versionStartsWith({1, 20}, {1, 2}));
    EXPECT_FALSE(versionStartsWith({1}, {1, 0}));
}

// Returns the name paired with the greatest version, and nullopt for no pairs. Only a strictly
// greater version replaces the current pick, so "1.2" beats "v1.2" and "01.2" beats "1.2". "1.2.0"
// wins over "1.2" because the longer version is newer.
TEST(NewestVersionTest, StrictlyNewerReplacesSoTheFirstOfEqualsWins)
{
    EXPECT_EQ(newestVersion({}), std::nullopt);
    EXPECT_EQ(newestVersion({{"1.3.9", {1, 3, 9}}, {"2.0.1", {2, 0, 1}}, {"1.4.2", {1, 4, 2}}}), "2.0.1");
    EXPECT_EQ(newestVersion({{"1.2", {1, 2}}, {"v1.2", {1, 2}}}), "1.2");
    EXPECT_EQ(newestVersion({{"01.2", {1, 2}}, {"1.2", {1, 2}}}), "01.2");
    EXPECT_EQ(newestVersion({{"1.2", {1, 2}}, {"1.2.0", {1, 2, 0}}}), "1.2.0");
}

// Splits at LF, CR, CRLF, VT, FF and the three multi-byte breaks in the fourth case. It trims
// surrounding whitespace, drops lines left empty, and keeps inner spaces and "/". Invalid UTF-8
// anywhere yields an empty result rather than the lines before it.
TEST(ReadTrimmedLinesTest, SplitsAtEveryLineBreakAndTrimsSpaces)
{
    const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
        {"22\n", {"22"}},
        {"\xef\xbb\xbf"
         "22\n",
            {"22"}}, // a byte-order mark is no part of the first line
        {"a\r\nb\rc\vd\fe\nf", {"a", "b", "c", "d", "e", "f"}},
        {"a\xc2\x85"
         "b\xe2\x80\xa8"
         "c\xe2\x80\xa9"
         "d",
            {"a", "b", "c", "d"}},
        {"\n\n  \t\n stable \n\t1.4\t\n\n", {"stable", "1.4"}},
        // NO-BREAK SPACE and IDEOGRAPHIC SPACE are trimmed; a ZERO WIDTH SPACE is no space separator.
        {"\xc2\xa0"
         "lts\xe3\x80\x80",
            {"lts"}},
        {"\xe2\x80\x8b"
         "1.2",
            {"\xe2\x80\x8b"
             "1.2"}},
        {"lts/iron", {"lts/iron"}}, {"inner  space", {"inner  space"}}, {"", {}}, {" \t\r\n", {}},
        {"ok\n\xff\n", {}}, // not UTF-8 somewhere: nothing at all
        {"ok\n\xed\xa0\x80", {}}, // an encoded surrogate is not UTF-8
    };
    for (const auto& [bytes, expected] : cases) {
        // Each case gets a fresh file system holding only /list with the given bytes.
        const InMemoryFileSystem fs = VirtualFSBuilder("/", 1).textFile("/list", bytes).build();
        EXPECT_EQ(readTrimmedLines("/list", fs), expected) << "\"" << bytes << "\"";
    }
}

// /long: 4093 newlines leave room for exactly "abc" within 4096 bytes, so "abcdef" is cut and
// "later" is never seen. /cut: 4095 newlines leave room for one byte of a two-byte character, and
// the broken tail empties the whole result. A file with a size but no contents, and a missing
// file, both give nothing.
TEST(ReadTrimmedLinesTest, ReadsOnlyTheFirst4096Bytes)
{
    const InMemoryFileSystem inner
        = VirtualFSBuilder("/", 1)
              .textFile("/long", std::string(4093, '\n') + "abcdef\nlater")
              .textFile("/cut", std::string(4095, '\n') + "\xc3\xa9") // a character cut in two by the limit
              .file("/listed-without-contents", 10)
              .build();
    const RecordingFileSystem fs(inner);

    EXPECT_EQ(readTrimmedLines("/long", fs), std::vector<std::string> {"abc"});
    EXPECT_TRUE(readTrimmedLines("/cut", fs).empty());
    EXPECT_TRUE(readTrimmedLines("/listed-without-contents", fs).empty());
    EXPECT_TRUE(readTrimmedLines("/missing", fs).empty());
    // Every recorded read, failed ones included, asked for exactly 4096 bytes.
    for (const auto& [path, count] : fs.prefixReads)
        EXPECT_EQ(count, 4096u) << path;
}

// "stable" is a keyword, so it takes the newest folder, 2.0.1. "1.4" matches 1.4.0 and 1.4.2 and
// takes the newer one. Paths come back one per line, in list order, joined to the base folder.
TEST(ResolveInUsePathsTest, KeywordAndVersionLinesPickTheNewestMatchingFolder)
{
    const InMemoryFileSystem fs
        = versionFolders({"1.3.9", "1.4.0", "1.4.2", "2.0.1"}).textFile("/list", "stable\n1.4\n").build();
    InUseSpec inUse = listAt("/list");
    inUse.newestKeywords = std::vector<std::string> {"stable"};

    EXPECT_EQ(resolveInUsePaths(inUse, "/v", fs), (std::vector<std::string> {"/v/2.0.1", "/v/1.4.2"}));
}

// A line equal to a present name is taken as it stands, so "1.4" picks "1.4" over "1.4.2" even
// though both start with {1, 4}.
TEST(ResolveNameTest, ExactNamesBeatVersionsAndVersionsNeverReachTheAliases)
{
    const InMemoryFileSystem inner
        = VirtualFSBuilder("/", 1).textFile("/aliases/1.4", "1.5\n").textFile("/aliases/stable", "1.4\n").build();
    const RecordingFileSystem fs(inner);
    InUseSpec inUse = listAt("/list");
    inUse.aliasDirectory = "/aliases";
    inUse.newestKeywords = std::vector<std::string> {"stable"};

    EXPECT_EQ(resolveName(inUse, "1.4", {"1.4.2", "1.4"}, fs), "1.4");
    // [1, 40] does not start with [1, 4]; the line parses as a version, so no alias file is read.
    EXPECT_EQ(resolveName(inUse, "1.4", {"1.40", "1.5"}, fs), std::nullopt);
    // A keyword takes the newest version present, the first of equal ones; names that are not
    // versions take no part, and without any version there is nothing.
    EXPECT_EQ(resolveName(inUse, "stable", {"1.2", "v1.2", "beta", "01.2"}, fs), "1.2");
    // Only "beta" and "nightly" are present, neither parses as a version, so the keyword has
    // nothing to pick.
    EXPECT_EQ(resolveName(inUse, "stable", {"beta", "nightly"}, fs), std::nullopt);
    // A subfolder named like the keyword is taken by name.
    EXPECT_EQ(resolveName(inUse, "stable", {"2.0", "stable"}, fs), "stable");
    // Alias files exist for both "1.4" and "stable", yet none was read. Version lines and keywords
    // are settled without consulting aliases.
    EXPECT_TRUE(fs.prefixReads.empty());
}

// A line that is not a present name, a version or a keyword is looked up as a file under
// aliasDirectory, and that file's trimmed lines are resolved in turn. "default" leads to
// "current", whose first line "1.4.2" resolves. The first line that resolves decides, even though
// "1.3" would also match "1.3.0".
TEST(ResolveNameTest, FollowsAliasesForAtMostEightNames)
{
    VirtualFSBuilder builder = VirtualFSBuilder("/", 1)
                                   .textFile("/D/default", "current\n")
                                   .textFile("/D/current", "  1.4.2  \n1.3\n")
                                   .textFile("/D/self", "self\n")
                                   .textFile("/D/lts/iron", "v20.1\n") // an alias name may hold a "/"
                                   .textFile("/D/empty", "\n\n");
    // a0 -> a1 -> ... -> a8: the folder a7 is the eighth name tested, a8 would be the ninth.
    for (int i = 0; i < 8; ++i)
        builder = std::move(builder).textFile("/D/a" + std::to_string(i), "a" + std::to_string(i + 1));
    const InMemoryFileSystem inner = builder.build();
    const RecordingFileSystem fs(inner);
    InUseSpec inUse = listAt("/list");
    inUse.aliasDirectory = "/D";

    EXPECT_EQ(resolveName(inUse, "default", {"1.3.0", "1.4.2"}, fs), "1.4.2");
    // The alias file is read from the subpath /D/lts/iron. Its line "v20.1" parses as {20, 1},
    // which "v20.1.0" starts with and "v18.2.0" does not.
    EXPECT_EQ(resolveName(inUse, "lts/iron", {"v20.1.0", "v18.2.0"}, fs), "v20.1.0");
    // No alias file exists for "missing", so nothing resolves.
    EXPECT_EQ(resolveName(inUse, "missing", {"1.0"}, fs), std::nullopt);
    // An alias file of blank lines names nothing.
    EXPECT_EQ(resolveName(inUse, "empty", {"1.0"}, fs), std::nullopt);

    // Cleared so the next count covers only the "self" chain.
    fs.prefixReads.clear();
    EXPECT_EQ(resolveName(inUse, "self", {"1.0"}, fs), std::nullopt);
    // "self" keeps naming itself. Each of the eight names tested reads the file once, and then the
    // limit ends the loop.
    EXPECT_EQ(fs.prefixReads.size(), 8u);

    // "a0" is itself the first name tested, so seven alias reads reach "a7".
    EXPECT_EQ(resolveName(inUse, "a0", {"a7"}, fs), "a7");
    EXPECT_EQ(resolveName(inUse, "a0", {"a8"}, fs), std::nullopt);

    // Without an alias directory no alias is followed, even though /D/default still exists.
    inUse.aliasDirectory.reset();
    EXPECT_EQ(resolveName(inUse, "default", {"1.4.2"}, fs), std::nullopt);
}

// Each line that resolves adds a path, and duplicates are kept: "1.2" and "1.2.0" both give
// /v/1.2.0. "9" and "8" would match 9.9.9 and 8.0.0 if those counted as folders, but neither does.
TEST(ResolveInUsePathsTest, EveryLineCountsAndOnlyRealFoldersAreCandidates)
{
    const InMemoryFileSystem fs = versionFolders({"1.2.0", "3.0.0"})
                                      .symlink("/v/9.9.9", "/elsewhere/9.9.9")
                                      .file("/v/8.0.0", 10)
                                      .textFile("/list", "1.2\n9\n8\n1.2.0\n")
                                      .build();

    // 9.9.9 is a link to a folder and 8.0.0 a file: neither is a version folder here.
    EXPECT_EQ(resolveInUsePaths(listAt("/list"), "/v", fs), (std::vector<std::string> {"/v/1.2.0", "/v/1.2.0"}));
}

// Both a list of blank lines and a missing list give nothing. So does a base folder that is
// inaccessible, dataless (even with 1.0 inside), or absent.
TEST(ResolveInUsePathsTest, NothingWithoutAReadableBaseOrAUsableList)
{
    const InMemoryFileSystem inner = versionFolders({"1.0"})
                                         .textFile("/list", "1.0\n")
                                         .textFile("/blank", "\n  \n")
                                         .markInaccessible("/locked")
                                         .directory("/cloud/1.0")
                                         .markDataless("/cloud")
                                         .build();
    const RecordingFileSystem fs(inner);

    EXPECT_TRUE(resolveInUsePaths(listAt("/blank"), "/v", fs).empty());
    EXPECT_TRUE(resolveInUsePaths(listAt("/missing"), "/v", fs).empty());

    // Cleared so the check below covers only the three failing base folders.
    fs.prefixReads.clear();
    EXPECT_TRUE(resolveInUsePaths(listAt("/list"), "/locked", fs).empty());
    EXPECT_TRUE(resolveInUsePaths(listAt("/list"), "/cloud", fs).empty());
    EXPECT_TRUE(resolveInUsePaths(listAt("/list"), "/never-written", fs).empty());
    EXPECT_TRUE(fs.prefixReads.empty()) << "the list file is read only after the base folder";
}

// The classification of a folder, with no confirming file anywhere.
Classification classifyFolder(const HeuristicsDatabase& database, const std::string& path)
{
    // The name is the text after the last "/". Without any "/", rfind gives npos, npos + 1 wraps
    // to 0, and the whole path is the name.
    const std::string name = path.substr(path.rfind('/') + 1);
    return database.classify(path, name, ObjType::directory, std::nullopt, PathExists::never());
}

// A usuallySafe developer-tools rule that matches by path prefix and represents its children. Its
// inUse spec reads listFile.
HeuristicRule versionsRule(std::string id, std::vector<std::string> prefixes, std::string listFile)
{
    HeuristicRule rule;
    rule.id = std::move(id);
    rule.title = "Tool versions";
    rule.explanation = "Versions of a tool, one folder each.";
    rule.category = FileCategory::developerTools;
    rule.safety = SafetyClass::usuallySafe;
    rule.match.pathPrefixes = std::move(prefixes);
    rule.representsChildren = true;
    rule.inUse = listAt(std::move(listFile));
    return rule;
}

// The variant appends ".inUse" to the id and takes its title and explanation from the inUse spec.
// It keeps details, url, origin, category, identify and representsParent, and sets safety to
// required. Its prefixes are exactly the given folders, in the given order. Every other field
// stays as a default HeuristicRule has it.
TEST(InUseVariantTest, IsARequiredRuleForExactlyTheInUseFolders)
{
    HeuristicRule base = versionsRule("tool.versions", {"/v"}, "/list");
    base.details = "Details.";
    base.url = "https://example.org/tool";
    base.origin = "tool";
    base.match.directoryNames = std::vector<std::string> {"versions"};
    base.match.confirmFiles = std::vector<std::string> {"bin/tool"};
    base.match.restrictToPrefixes = std::vector<std::string> {"/v"};
    base.match.markerFiles = std::vector<std::string> {"VERSION"};
    base.identify = IdentitySpec {};
    base.identify->bundleIDFromName = true;
    base.representsParent = false;

    const HeuristicRule variant = inUseVariant(base, {"/v/2.0", "/v/1.0"});

    HeuristicRule expected;
    expected.id = "tool.versions.inUse";
    expected.title = "In use";
    expected.explanation = "Used by the tools on this machine.";
    expected.details = "Details.";
    expected.url = "https://example.org/tool";
    expected.origin = "tool";
    expected.category = FileCategory::developerTools;
    expected.safety = SafetyClass::required;
    expected.match.pathPrefixes = std::vector<std::string> {"/v/2.0", "/v/1.0"};
    expected.identify = base.identify;
    expected.representsParent = false;
    // Comparing whole rules catches any field that was copied or dropped by mistake.
    EXPECT_EQ(variant, expected);
}

// Variants come first, in the order of their base rules. "plain" yields none because /elsewhere
// does not exist. The original rules follow unchanged.
TEST(AddingInUseRulesTest, VariantsStandAheadAndWinOnlyInsideTheInUseFolders)
{
    const InMemoryFileSystem fs = versionFolders({"1.0", "2.0", "3.0"})
                                      .textFile("/list", "2\n")
                                      .directory("/w/5.1")
                                      .textFile("/other-list", "5.1\n")
                                      .build();
    HeuristicRule confirmed = versionsRule("tool.versions", {"/v"}, "/list");
    // This file never exists, so the base rule alone never classifies its folders.
    confirmed.match.confirmFiles = std::vector<std::string> {"never-there"};
    const HeuristicRule plain = versionsRule("plain", {"/elsewhere"}, "/list");
    const HeuristicRule other = versionsRule("other.versions", {"/w"}, "/other-list");
    const HeuristicsDatabase database({plain, confirmed, other});

    const HeuristicsDatabase extended = database.addingInUseRules(fs);

    ASSERT_EQ(extended.rules().size(), 5u);
    EXPECT_EQ(extended.rules()[0].id, "tool.versions.inUse");
    EXPECT_EQ(extended.rules()[1].id, "other.versions.inUse");
    EXPECT_EQ(std::vector<HeuristicRule>(extended.rules().begin() + 2, extended.rules().end()), database.rules());
    ASSERT_NE(extended.rule("tool.versions.inUse"), nullptr);

    // The variant needs no confirming file; the base rule still does.
    EXPECT_EQ(classifyFolder(extended, "/v/2.0"),
        (Classification {FileCategory::developerTools, SafetyClass::required, "tool.versions.inUse"}));
    // The variant's prefix covers folders inside the in-use version too.
    EXPECT_EQ(classifyFolder(extended, "/v/2.0/bin"),
        (Classification {FileCategory::developerTools, SafetyClass::required, "tool.versions.inUse"}));
    // /v/1.0 is not listed, and the base rule fails for lack of its confirming file.
    EXPECT_EQ(classifyFolder(extended, "/v/1.0"), Classification::unclassified());
    EXPECT_EQ(classifyFolder(extended, "/w/5.1").ruleID, "other.versions.inUse");
    // Prefix /w/5.1 does not cover /w/5.10, so that folder falls to the base rule.
    EXPECT_EQ(classifyFolder(extended, "/w/5.10").ruleID, "other.versions");
}

TEST(AddingInUseRulesTest, UnchangedWhenNoRuleYieldsAVariant)
{
    // The list names 9.9, which no folder matches.
    const InMemoryFileSystem fs = versionFolders({"1.0"}).textFile("/list", "9.9\n").build();
    HeuristicRule byName = versionsRule("by.name", {}, "/list");
    byName.match.pathPrefixes.reset();
    byName.match.directoryNames = std::vector<std::string> {"v"};
    HeuristicRule emptyPrefixes = versionsRule("empty.prefixes", {}, "/list");
    const HeuristicsDatabase database({versionsRule("nothing.listed", {"/v"}, "/list"), byName, emptyPrefixes,
        versionsRule("no.base", {"/gone"}, "/list")});

    // Here "nothing.listed" resolves nothing. by.name has no prefixes and empty.prefixes an empty
    // list. The base of no.base is absent. An empty database stays empty.
    EXPECT_EQ(database.addingInUseRules(fs).rules(), database.rules());
    EXPECT_EQ(HeuristicsDatabase().addingInUseRules(fs).rules().size(), 0u);
}

TEST(AddingInUseRulesTest, LooksOnlyUnderTheFirstPrefixAsTheDatabaseNamesIt)
{
    const InMemoryFileSystem inner
        = versionFolders({"1.0"}).directory("/second/1.0").textFile("/list", "1.0\n").build();
    const RecordingFileSystem fs(inner);

    const HeuristicsDatabase firstOnly
        = HeuristicsDatabase({versionsRule("tool", {"/missing", "/v", "/second"}, "/list")}).addingInUseRules(fs);
    EXPECT_EQ(firstOnly.rules().size(), 1u);
    EXPECT_EQ(fs.directoryReads, std::vector<std::string> {"/missing"});

    // A prefix written with a trailing "/" names the same folder for the variant as for the rule.
    const HeuristicsDatabase trailing
        = HeuristicsDatabase({versionsRule("tool", {"/v/"}, "/list")}).addingInUseRules(fs);
    ASSERT_EQ(trailing.rules().size(), 2u);
    // The variant's prefix has no doubled "/", so it matches the folder path classifyFolder is
    // given.
    EXPECT_EQ(trailing.rules()[0].match.pathPrefixes, std::vector<std::string> {"/v/1.0"});
    EXPECT_EQ(classifyFolder(trailing, "/v/1.0").safety, SafetyClass::required);
}

// The version managers the shipped rules know, laid out as they are on disk.
TEST(AddingInUseRulesTest, ShippedRulesProtectTheVersionsTheManagersUse)
{
    const std::string home = "/home/ada";
    const InMemoryFileSystem fs
        = VirtualFSBuilder("/", 1)
              // nvm: the default alias names "lts/*", which names the LTS line, which names a version.
              .directory(home + "/.nvm/versions/node/v20.18.1")
              .directory(home + "/.nvm/versions/node/v22.12.0")
              .directory(home + "/.nvm/versions/node/v23.4.0")
              .textFile(home + "/.nvm/alias/default", "lts/*\n")
              .textFile(home + "/.nvm/alias/lts/*", "lts/jod\n")
              .textFile(home + "/.nvm/alias/lts/jod", "v22.12.0\n")
              // pyenv: several global versions, one by prefix; "system" names no folder.
              .directory(home + "/.pyenv/versions/3.11.9")
              .directory(home + "/.pyenv/versions/3.12.7")
              .directory(home + "/.pyenv/versions/3.12.8")
              .directory(home + "/.pyenv/versions/3.13.1")
              .textFile(home + "/.pyenv/version", "3.12\n3.11.9\nsystem\n")
              // rbenv, nodenv, goenv: one global version each.
              .directory(home + "/.rbenv/versions/3.2.6")
              .directory(home + "/.rbenv/versions/3.3.6")
              .textFile(home + "/.rbenv/version", "3.3.6\n")
              .directory(home + "/.nodenv/versions/18.20.5")
              .directory(home + "/.nodenv/versions/20.18.1")
              .textFile(home + "/.nodenv/version", "20.18.1\n")
              .directory(home + "/.goenv/versions/1.22.10")
              .directory(home + "/.goenv/versions/1.23.4")
              .textFile(home + "/.goenv/version", "1.23.4\n")
              .build();

    // builtIn roots its rules at home. In the pyenv list, "3.12" takes 3.12.8, "3.11.9" matches
    // exactly, and "system" names nothing. The nvm alias chain ends at v22.12.0.
    const HeuristicsDatabase database = HeuristicsDatabase::builtIn(home).addingInUseRules(fs);

    const std::vector<std::pair<std::string, SafetyClass>> cases = {
        {"/.nvm/versions/node/v22.12.0", SafetyClass::required},
        {"/.nvm/versions/node/v22.12.0/lib/node_modules", SafetyClass::required},
        {"/.nvm/versions/node/v20.18.1", SafetyClass::usuallySafe},
        {"/.nvm/versions/node/v23.4.0", SafetyClass::usuallySafe},
        {"/.pyenv/versions/3.12.8", SafetyClass::required},
        {"/.pyenv/versions/3.11.9", SafetyClass::required},
        {"/.pyenv/versions/3.12.7", SafetyClass::usuallySafe},
        {"/.pyenv/versions/3.13.1", SafetyClass::usuallySafe},
        {"/.rbenv/versions/3.3.6", SafetyClass::required},
        {"/.rbenv/versions/3.2.6", SafetyClass::usuallySafe},
        {"/.nodenv/versions/20.18.1", SafetyClass::required},
        {"/.nodenv/versions/18.20.5", SafetyClass::usuallySafe},
        {"/.goenv/versions/1.23.4", SafetyClass::required},
        {"/.goenv/versions/1.22.10", SafetyClass::usuallySafe},
    };
    for (const auto& [path, safety] : cases) {
        const Classification classification = classifyFolder(database, home + path);
        EXPECT_EQ(classification.safety, safety) << path;
        EXPECT_EQ(classification.category, FileCategory::developerTools) << path;
        ASSERT_TRUE(classification.ruleID.has_value()) << path;
        // A folder is required exactly when the matching rule is an ".inUse" variant.
        EXPECT_EQ(classification.ruleID->ends_with(".inUse"), safety == SafetyClass::required) << path;
    }
}

TEST(AddingInUseRulesTest, OnTheRealDiskLinksAreNoVersionsAndAPipeIsNoList)
{
    const testing::TemporaryFolder home;
    std::filesystem::create_directories(home / ".pyenv/versions/3.11.9");
    std::filesystem::create_directories(home / ".pyenv/versions/3.12.7");
    std::filesystem::create_directory_symlink(home / ".pyenv/versions/3.12.7", home / ".pyenv/versions/3.13.0");
    // 3.13.0 is only a link, so "3.13" finds no version, while "3.11" takes 3.11.9.
    home.write(".pyenv/version", "3.13\n3.11\n");
    // A list file that is a pipe must neither block the build of the database nor name anything.
    std::filesystem::create_directories(home / ".rbenv/versions/3.3.6");
    // Creates a named pipe at the list path, readable and writable only by its owner.
    ASSERT_EQ(::mkfifo((home / ".rbenv/version").c_str(), 0600), 0);

    const HeuristicsDatabase database = HeuristicsDatabase::builtIn(home.path()).addingInUseRules(RealFileSystem());

    const HeuristicRule* python = database.rule("versions.pyenv.inUse");
    ASSERT_NE(python, nullptr);
    EXPECT_EQ(python->match.pathPrefixes, std::vector<std::string> {home / ".pyenv/versions/3.11.9"});
    // The pipe yields no list, so rbenv gets no variant.
    EXPECT_EQ(database.rule("versions.rbenv.inUse"), nullptr);
}

// Dotfile managers keep the version files in a folder of their own and link them into place: the
// version a linked list names is in use. A link to a pipe is no list, and reading it never blocks.
TEST(AddingInUseRulesTest, OnTheRealDiskALinkedListNamesTheVersionsInUse)
{
    const testing::TemporaryFolder home;
    std::filesystem::create_directories(home / "dotfiles/nvm");
    home.write("dotfiles/pyenv-version", "3.11.9\n");
    home.write("dotfiles/nvm/default", "v22.12.0\n");
    std::filesystem::create_directories(home / ".pyenv/versions/3.11.9");
    std::filesystem::create_directories(home / ".pyenv/versions/3.12.7");
    // The list is a link to a file and is read through the link.
    std::filesystem::create_symlink(home / "dotfiles/pyenv-version", home / ".pyenv/version");
    std::filesystem::create_directories(home / ".nvm/versions/node/v20.18.1");
    std::filesystem::create_directories(home / ".nvm/versions/node/v22.12.0");
    std::filesystem::create_directories(home / ".nvm/alias");
    // A relative link through a linked folder, as stow makes them.
    std::filesystem::create_directory_symlink("../dotfiles/nvm", home / ".nvm/linked");
    // Resolved from .nvm/alias, this relative target is .nvm/linked/default. .nvm/linked is itself
    // a relative link to dotfiles/nvm, so the alias reaches dotfiles/nvm/default.
    std::filesystem::create_symlink("../linked/default", home / ".nvm/alias/default");
    std::filesystem::create_directories(home / ".rbenv/versions/3.3.6");
    ASSERT_EQ(::mkfifo((home / "dotfiles/rbenv-version").c_str(), 0600), 0);
    std::filesystem::create_symlink(home / "dotfiles/rbenv-version", home / ".rbenv/version");

    const HeuristicsDatabase database = HeuristicsDatabase::builtIn(home.path()).addingInUseRules(RealFileSystem());

    const HeuristicRule* python = database.rule("versions.pyenv.inUse");
    ASSERT_NE(python, nullptr);
    EXPECT_EQ(python->match.pathPrefixes, std::vector<std::string> {home / ".pyenv/versions/3.11.9"});
    EXPECT_EQ(classifyFolder(database, home / ".pyenv/versions/3.11.9").safety, SafetyClass::required);
    EXPECT_EQ(classifyFolder(database, home / ".pyenv/versions/3.12.7").safety, SafetyClass::usuallySafe);
    const HeuristicRule* node = database.rule("versions.nvm.inUse");
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->match.pathPrefixes, std::vector<std::string> {home / ".nvm/versions/node/v22.12.0"});
    EXPECT_EQ(classifyFolder(database, home / ".nvm/versions/node/v22.12.0").safety, SafetyClass::required);
    EXPECT_EQ(classifyFolder(database, home / ".nvm/versions/node/v20.18.1").safety, SafetyClass::usuallySafe);
    // The link ends at a pipe, so rbenv gets no variant.
    EXPECT_EQ(database.rule("versions.rbenv.inUse"), nullptr);
}

} // namespace
} // namespace bytemere
