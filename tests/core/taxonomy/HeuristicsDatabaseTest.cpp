/*
 * Tests HeuristicsDatabase, which turns a path, its name, object type, extension and an injected
 * existence check into a rule ID with a category and safety. Each test builds a small database
 * from rules made by makeRule, then checks which rule wins through classify or its shortcut
 * ruleOf. For folders the tests fix the step order as prefix, name, extension, suffix, pattern.
 * Non-folders go through rule extensions and globs, then a built-in extension table. Several tests
 * check the indexed lookups against fnmatch or against a linear walk over the database's own
 * sorted tables.
 */
#include "core/platform/Unicode.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <clocale>
#include <fnmatch.h>
#include <memory>
#include <random>
#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using List = std::vector<std::string>;

// Builds a rule whose title repeats its ID and whose category and safety default to a regenerable
// developer cache, so each test spells out only the match criteria that matter to it.
HeuristicRule makeRule(std::string id, MatchSpec match, FileCategory category = FileCategory::developerCache,
    SafetyClass safety = SafetyClass::regenerable)
{
    HeuristicRule rule;
    rule.id = std::move(id);
    rule.title = rule.id;
    rule.explanation = "E";
    rule.category = category;
    rule.safety = safety;
    rule.match = std::move(match);
    return rule;
}

// An existence test over a fixed set of paths, recording what it was asked.
struct FakeDisk {
    // Paths reported as existing. The transparent comparator lets contains take the string_view
    // argument directly.
    std::set<std::string, std::less<>> present {};
    // Mutable because the call operator is const. Every query is appended in order, repeats
    // included, so tests can assert exactly which confirm-file paths were checked, and that none
    // were.
    mutable std::vector<std::string> asked {};

    bool operator()(std::string_view path) const
    {
        asked.emplace_back(path);
        return present.contains(path);
    }
};

// Derives name and extension as a scanner would. The name is everything after the last slash, or
// the whole path if there is none. The extension is the text after the last dot, unless there is
// no dot or the dot starts the name. For example, "/a/.hidden" gives no extension and
// "/a/x.tar.gz" gives "gz". It defaults to a directory and a disk that holds nothing.
std::optional<std::string> ruleOf(const HeuristicsDatabase& database, std::string_view path,
    ObjType type = ObjType::directory, const FakeDisk& disk = {})
{
    const std::size_t slash = path.rfind('/');
    const std::string_view name = path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    const std::optional<std::string_view> extension
        = dot == std::string_view::npos || dot == 0 ? std::nullopt : std::optional(name.substr(dot + 1));
    return database.classify(path, name, type, extension, disk).ruleID;
}

TEST(HeuristicsDatabaseTest, EmptyDatabaseKnowsOnlyTheExtensionTable)
{
    const HeuristicsDatabase database;
    EXPECT_TRUE(database.rules().empty());
    EXPECT_EQ(database.rule("anything"), nullptr);
    const auto never = PathExists::never();
    EXPECT_EQ(database.classify("/a/b", "b", ObjType::directory, std::nullopt, never), Classification::unclassified());
    EXPECT_EQ(database.classify("/a/x.zip", "x.zip", ObjType::directory, "zip", never), Classification::unclassified());
    EXPECT_EQ(database.classify("/a/x.ZIP", "x.ZIP", ObjType::regular, "ZIP", never),
        (Classification {FileCategory::archivesInstallers, SafetyClass::userData, std::nullopt}));
    EXPECT_EQ(database.classify("/a/x.zip", "x.zip", ObjType::symlink, "zip", never).category,
        FileCategory::archivesInstallers);
    EXPECT_EQ(database.classify("/a/x.qqq", "x.qqq", ObjType::regular, "qqq", never), Classification::unclassified());
    EXPECT_EQ(database.classify("/a/x", "x", ObjType::other, std::nullopt, never), Classification::unclassified());
}

// Prefixes match whole components, so "/a/bc" is not under "/a/b" and "/ab" is not under "/a". The
// longest applying prefix wins: "/a/b/c" picks "ab" over "a". For identical prefixes the earlier
// rule wins, so "/a/c/x" gives "ac1".
TEST(HeuristicsDatabaseTest, LongestPrefixWinsThenEarlierRule)
{
    const HeuristicsDatabase database({
        makeRule("a", {.pathPrefixes = List {"/a"}}),
        makeRule("ab", {.pathPrefixes = List {"/a/b"}}),
        makeRule("ac1", {.pathPrefixes = List {"/a/c"}}),
        makeRule("ac2", {.pathPrefixes = List {"/a/c"}}),
        makeRule("ad1", {.pathPrefixes = List {"/a/d"}}),
        makeRule("ad2", {.pathPrefixes = List {"/a/e"}}),
    });
    EXPECT_EQ(ruleOf(database, "/a/b/c"), "ab");
    EXPECT_EQ(ruleOf(database, "/a/b"), "ab");
    EXPECT_EQ(ruleOf(database, "/a/bc"), "a");
    EXPECT_EQ(ruleOf(database, "/a/c/x"), "ac1");
    EXPECT_EQ(ruleOf(database, "/a"), "a");
    EXPECT_EQ(ruleOf(database, "/ab"), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/b/a"), std::nullopt);
    // Prefixes are never consulted for anything but folders.
    EXPECT_EQ(ruleOf(database, "/a/b/file", ObjType::regular), std::nullopt);
}

// The prefix table is sorted longest first by characters, with a combining mark counted as part of
// its base letter. The accented entry is 2 characters, so it sorts after both 4-character prefixes
// even though it has the most bytes. The tie between "/abc" and the trimmed "/xyz" goes to the
// earlier rule.
TEST(HeuristicsDatabaseTest, PrefixesAreOrderedByCharactersNotBytes)
{
    // "/e" with three combining accents is 2 characters but 8 bytes; "/abc" is 4 characters.
    const HeuristicsDatabase database({
        makeRule("accented", {.pathPrefixes = List {"/e\xCC\x81\xCC\x81\xCC\x81"}}),
        makeRule("plain", {.pathPrefixes = List {"/abc"}}),
        makeRule("short", {.pathPrefixes = List {"/xyz/"}}),
    });
    ASSERT_EQ(database.prefixes().size(), 3U);
    EXPECT_EQ(database.prefixes()[0].prefix, "/abc");
    EXPECT_EQ(database.prefixes()[1].prefix, "/xyz"); // trimmed, then 4 characters, later rule
    EXPECT_EQ(database.prefixes()[2].prefix, "/\xC3\xA9\xCC\x81\xCC\x81"); // composed: one accent joins the e
    // The path is composed before comparison as well, so the decomposed spelling reaches the
    // stored composed prefix.
    EXPECT_EQ(ruleOf(database, "/e\xCC\x81\xCC\x81\xCC\x81/x"), "accented");
    EXPECT_EQ(ruleOf(database, "/e\xCC\x81"), std::nullopt); // one accent is not three
}

// "é" precomposed (U+00E9) and "e" with a combining acute accent (U+0301) are the same text to every
// criterion, whichever way round rule and path write it; confirming files are looked for under the
// path as the disk spells it.
TEST(HeuristicsDatabaseTest, CanonicallyEquivalentTextsMatch)
{
    const std::string precomposed = "caf\xC3\xA9";
    const std::string decomposed = "cafe\xCC\x81";
    // Runs every criterion twice, rule precomposed with path decomposed and then the reverse, so
    // composition must apply to both sides of each comparison.
    for (const auto& [rule, entry] : {std::pair {precomposed, decomposed}, std::pair {decomposed, precomposed}}) {
        SCOPED_TRACE(rule);
        const HeuristicsDatabase database({
            makeRule("prefix", {.pathPrefixes = List {"/p/" + rule}}),
            makeRule("name", {.directoryNames = List {rule}}),
            makeRule("extension", {.extensions = List {rule}}),
            makeRule("suffix", {.pathSuffixes = List {"/s/" + rule}}),
            makeRule("pattern", {.pathPatterns = List {"/t/*/" + rule}}),
            makeRule("glob", {.globs = List {"/g/*" + rule}}),
            makeRule("restricted", {.directoryNames = List {"r"}, .restrictToPrefixes = List {"/" + rule}}),
            makeRule("confirmed", {.pathPrefixes = List {"/k/" + rule}, .confirmFiles = List {"marker"}}),
        });
        EXPECT_EQ(ruleOf(database, "/p/" + entry + "/below"), "prefix");
        EXPECT_EQ(ruleOf(database, "/x/" + entry), "name");
        EXPECT_EQ(ruleOf(database, "/x/file." + entry, ObjType::regular), "extension");
        EXPECT_EQ(ruleOf(database, "/x/s/" + entry + "/below"), "suffix");
        EXPECT_EQ(ruleOf(database, "/t/any/" + entry + "/below"), "pattern");
        EXPECT_EQ(ruleOf(database, "/g/x" + entry, ObjType::regular), "glob");
        EXPECT_EQ(ruleOf(database, "/" + entry + "/r"), "restricted");
        EXPECT_EQ(ruleOf(database, "/elsewhere/r"), std::nullopt);
        // The marker exists only under the path's own spelling. The asked list proves the check
        // used that spelling rather than the rule's.
        const FakeDisk disk {{"/k/" + entry + "/marker"}};
        EXPECT_EQ(ruleOf(database, "/k/" + entry, ObjType::directory, disk), "confirmed");
        EXPECT_EQ(disk.asked, (std::vector<std::string> {"/k/" + entry + "/marker"}));

        // The per-rule helpers compare equivalent spellings as equal, just as classify does.
        const HeuristicRule& prefixRule = *database.rule("prefix");
        EXPECT_TRUE(prefixRule.matchesPathCriteria("/p/" + entry));
        EXPECT_TRUE(database.rule("suffix")->matchesPathCriteria("/x/s/" + entry));
        EXPECT_TRUE(database.rule("pattern")->matchesPathCriteria("/t/any/" + entry));
        EXPECT_TRUE(HeuristicsDatabase::isWithinRestrictedPrefixes(*database.rule("restricted"), "/" + entry));
    }
    // Two equivalent prefixes count the same length: the earlier rule wins, as at any equal length.
    const HeuristicsDatabase both({
        makeRule("first", {.pathPrefixes = List {"/" + decomposed}}),
        makeRule("second", {.pathPrefixes = List {"/" + precomposed}}),
    });
    EXPECT_EQ(ruleOf(both, "/" + precomposed + "/x"), "first");
    EXPECT_EQ(ruleOf(both, "/" + decomposed), "first");
    // Invalid bytes stay as they are and still match only themselves.
    const HeuristicsDatabase raw({makeRule("raw", {.directoryNames = List {"\xFF" + decomposed}})});
    // The valid text after the stray byte is still composed, so the precomposed path meets the
    // decomposed rule, while a different stray byte fails byte for byte.
    EXPECT_EQ(ruleOf(raw, "/x/\xFF" + precomposed), "raw");
    EXPECT_EQ(ruleOf(raw, "/x/\xFE" + precomposed), std::nullopt);
}

// Exactly one trailing slash is trimmed. "/a/" becomes "/a", and "/a//" becomes "/a/", which then
// matches only paths that contain the doubled slash. "/" is kept as root and matches only "/"
// itself, while the empty prefix applies to every path.
TEST(HeuristicsDatabaseTest, PrefixEntriesTrimOneSlashAndRootIsSpecial)
{
    const HeuristicsDatabase trimmed({makeRule("a", {.pathPrefixes = List {"/a/"}})});
    EXPECT_EQ(ruleOf(trimmed, "/a"), "a");
    EXPECT_EQ(ruleOf(trimmed, "/a/x"), "a");
    EXPECT_EQ(ruleOf(trimmed, "/ab"), std::nullopt);

    const HeuristicsDatabase root({makeRule("root", {.pathPrefixes = List {"/"}})});
    EXPECT_EQ(ruleOf(root, "/"), "root");
    EXPECT_EQ(ruleOf(root, "/x"), std::nullopt);

    const HeuristicsDatabase everything({makeRule("all", {.pathPrefixes = List {""}})});
    EXPECT_EQ(ruleOf(everything, "/"), "all");
    EXPECT_EQ(ruleOf(everything, "/x/y"), "all");

    const HeuristicsDatabase doubled({makeRule("d", {.pathPrefixes = List {"/a//"}})});
    EXPECT_EQ(doubled.prefixes()[0].prefix, "/a/");
    EXPECT_EQ(ruleOf(doubled, "/a//b"), "d");
    EXPECT_EQ(ruleOf(doubled, "/a/b"), std::nullopt);
}

// Confirm files are joined to the path being classified, and ".." steps up a level textually. Any
// one listed file confirms the rule, and the files are tried in order. At "/p/proj" the first file
// exists. At "/p/proj/src" both lookups miss, so the shorter prefix "outer" wins.
TEST(HeuristicsDatabaseTest, ConfirmFilesAreLookedForRelativeToTheClassifiedPath)
{
    const HeuristicsDatabase database({
        makeRule("outer", {.pathPrefixes = List {"/p"}}),
        makeRule("confirmed", {.pathPrefixes = List {"/p/proj"}, .confirmFiles = List {"Cargo.toml", "../marker"}}),
    });
    FakeDisk disk {.present = {"/p/proj/Cargo.toml"}};
    EXPECT_EQ(ruleOf(database, "/p/proj", ObjType::directory, disk), "confirmed");
    // Below the location the confirm file is looked for inside each folder, so the rule fails and
    // the walk goes on to the next applying prefix.
    disk.asked.clear();
    EXPECT_EQ(ruleOf(database, "/p/proj/src", ObjType::directory, disk), "outer");
    EXPECT_EQ(disk.asked, (List {"/p/proj/src/Cargo.toml", "/p/proj/marker"}));
    // The database never touches the disk for rules without confirm files.
    disk.asked.clear();
    EXPECT_EQ(ruleOf(database, "/p/other", ObjType::directory, disk), "outer");
    EXPECT_TRUE(disk.asked.empty());
}

TEST(HeuristicsDatabaseTest, FolderStepsRunInFixedOrder)
{
    // Every rule could match /w/target.app; the order decides.
    const std::vector<HeuristicRule> rules {
        makeRule("pattern", {.pathPatterns = List {"/w/*"}}),
        makeRule("suffix", {.pathSuffixes = List {"/target.app"}}),
        makeRule("extension", {.extensions = List {"APP"}}),
        makeRule("name", {.directoryNames = List {"target.app"}}),
        makeRule("prefix", {.pathPrefixes = List {"/w"}}),
    };
    // Each round drops the last rule, so the last kept rule must win. With all five rules the
    // prefix wins, then name, then extension ("APP" against ".app", ignoring case), then suffix,
    // then pattern.
    for (std::size_t kept = rules.size(); kept > 0; --kept) {
        const HeuristicsDatabase database(std::vector<HeuristicRule>(rules.begin(), rules.begin() + kept));
        EXPECT_EQ(ruleOf(database, "/w/target.app"), rules[kept - 1].id);
    }
}

// A suffix matches when the path ends with its trimmed form or contains its withSlash form.
// "modules" has no leading slash, so it matches inside a component: "/p/my_modules" matches.
// "/p/node_modules" also ends with "modules", but the earlier rule "node" wins.
TEST(HeuristicsDatabaseTest, SuffixesMatchTheLocationAndBelow)
{
    const HeuristicsDatabase database({
        makeRule("node", {.pathSuffixes = List {"/node_modules/"}}),
        makeRule("modules", {.pathSuffixes = List {"modules"}}),
    });
    EXPECT_EQ(ruleOf(database, "/p/node_modules"), "node");
    EXPECT_EQ(ruleOf(database, "/p/node_modules/x/y"), "node");
    EXPECT_EQ(ruleOf(database, "/p/my_modules"), "modules");
    EXPECT_EQ(ruleOf(database, "/p/node_modulesx"), std::nullopt);
    EXPECT_EQ(database.suffixes()[0].withSlash, "/node_modules/");
}

// Classifying an entry from its folder's traits, made level by level from the root, answers what
// classifying its whole path does: suffixes met at any level, a confirming file, a restricted
// rule, and names that composing changes.
TEST(HeuristicsDatabaseTest, EntriesClassifiedFromFolderTraitsAgreeWithWholePaths)
{
    const HeuristicsDatabase database({
        makeRule("node", {.pathSuffixes = List {"/node_modules/"}}),
        makeRule("cache", {.pathSuffixes = List {"b/.cache"}, .restrictToPrefixes = List {"/home"}}),
        makeRule("deps", {.pathSuffixes = List {"deps"}, .confirmFiles = List {"../mix.exs"}}),
        makeRule("build", {.directoryNames = List {"build"}}),
        makeRule("logs", {.globs = List {"*/logs/*.log"}}),
    });
    const FakeDisk disk {{"/home/b/mix.exs"}};
    // Walks each chain of names one level at a time under two roots. At every level, classifyEntry
    // on the parent folder's traits must equal a full classify, both as a folder and as a regular
    // file.
    for (const std::string root : {"/", "/home"}) {
        for (const std::vector<std::string>& names : std::vector<std::vector<std::string>> {
                 {"b", ".cache", "x", "y.log"}, {"node_modules", "a", "build", "c"}, {"b", "deps", "z"},
                 {"logs", "a.log"}, {"Cafe\xcc\x81", "node_modules", "q"}, {"p", "my_node_modules", "r"}}) {
            // A null parent starts a chain at the root. Each later call takes the previous level's
            // traits, so traits are built strictly parent before child.
            std::vector<FolderTraits> traits {database.folderTraits(nullptr, root)};
            std::string path = root;
            for (std::size_t level = 0; level < names.size(); ++level) {
                const std::string& name = names[level];
                // Avoids a double slash under root: "/" plus "b" gives "/b", while "/home" plus
                // "b" gives "/home/b".
                path += (path == "/" ? "" : "/") + name;
                const std::string_view last = std::string_view(path).substr(path.rfind('/') + 1);
                for (const ObjType type : {ObjType::directory, ObjType::regular}) {
                    // Same extension rule as ruleOf: no dot, or a dot that starts the name, means
                    // no extension.
                    const auto extension = last.rfind('.') == std::string_view::npos || last.rfind('.') == 0
                        ? std::nullopt
                        : std::optional<std::string_view>(last.substr(last.rfind('.') + 1));
                    EXPECT_EQ(database.classifyEntry(traits.back(), path, last, type, extension, disk),
                        database.classify(path, last, type, extension, disk))
                        << path;
                }
                traits.push_back(database.folderTraits(&traits.back(), path));
            }
        }
    }
}

// Patterns match the location and everything below it, but never a longer last component.
// "/home/.cache" fails because the pattern needs a component between home and .cache. The table
// keeps the pattern's source text.
TEST(HeuristicsDatabaseTest, PatternsMatchTheLocationAndBelow)
{
    const HeuristicsDatabase database({makeRule("p", {.pathPatterns = List {"/home/*/.cache"}})});
    EXPECT_EQ(ruleOf(database, "/home/ann/.cache"), "p");
    EXPECT_EQ(ruleOf(database, "/home/ann/.cache/x"), "p");
    EXPECT_EQ(ruleOf(database, "/home/ann/.cachex"), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/home/.cache"), std::nullopt);
    EXPECT_EQ(database.patterns()[0].source, "/home/*/.cache");
}

// The restriction gates names, suffixes and globs, but a rule reached through its own prefix still
// matches outside it ("/opt/x/y"). When the restricted rule fails, "anywhere" can match next.
TEST(HeuristicsDatabaseTest, RestrictToPrefixesLimitsEveryCriterionButPrefixes)
{
    const List projects {"/home/u/Projects/"};
    const HeuristicsDatabase database({
        makeRule("name", {.directoryNames = List {"target"}, .restrictToPrefixes = projects}),
        makeRule("anywhere", {.directoryNames = List {"target"}}),
        makeRule("prefix", {.pathPrefixes = List {"/opt/x"}, .restrictToPrefixes = projects}),
        makeRule("suffix", {.pathSuffixes = List {"/dist"}, .restrictToPrefixes = projects}),
        makeRule("glob", {.globs = List {"*.o"}, .restrictToPrefixes = projects}),
    });
    EXPECT_EQ(ruleOf(database, "/home/u/Projects/rust/target"), "name");
    EXPECT_EQ(ruleOf(database, "/home/u/Projects"), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/home/u/ProjectsOld/target"), "anywhere");
    EXPECT_EQ(ruleOf(database, "/srv/target"), "anywhere");
    EXPECT_EQ(ruleOf(database, "/opt/x/y"), "prefix");
    EXPECT_EQ(ruleOf(database, "/home/u/Projects/web/dist"), "suffix");
    EXPECT_EQ(ruleOf(database, "/srv/dist"), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/home/u/Projects/a.o", ObjType::regular), "glob");
    EXPECT_EQ(ruleOf(database, "/srv/a.o", ObjType::regular), std::nullopt);

    const HeuristicRule& restricted = database.rules()[0];
    // Containment is by whole component: the restricting folder itself counts, but
    // "/home/u/Project" does not. A rule with no restriction admits every path.
    EXPECT_TRUE(HeuristicsDatabase::isWithinRestrictedPrefixes(restricted, "/home/u/Projects"));
    EXPECT_FALSE(HeuristicsDatabase::isWithinRestrictedPrefixes(restricted, "/home/u/Project"));
    EXPECT_TRUE(HeuristicsDatabase::isWithinRestrictedPrefixes(database.rules()[1], "/anything"));
}

// Entries are lowercased, non-ASCII letters included, so the uppercase accented entry matches any
// mix of case. An entry written with a leading dot does not match "x.log". Extensions compare
// whole, so "applications" is not "app".
TEST(HeuristicsDatabaseTest, ExtensionsAreComparedLowercasedAndWithoutDot)
{
    const HeuristicsDatabase database({
        makeRule("app", {.extensions = List {"app"}}), makeRule("dotted", {.extensions = List {".log"}}),
        makeRule("accented", {.extensions = List {"\xC3\x89T\xC3\x89"}}), // ÉTÉ
    });
    EXPECT_EQ(ruleOf(database, "/A/X.App"), "app");
    EXPECT_EQ(ruleOf(database, "/A/X.APP", ObjType::regular), "app");
    EXPECT_EQ(ruleOf(database, "/A/x.log", ObjType::regular), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/A/x.\xC3\xA9t\xC3\xA9", ObjType::regular), "accented");
    EXPECT_EQ(ruleOf(database, "/A/x.\xC3\x89T\xC3\xA9"), "accented");
    EXPECT_EQ(ruleOf(database, "/A/x.applications"), std::nullopt);
}

TEST(HeuristicsDatabaseTest, GlobsMatchWholePathsOfNonFoldersOnly)
{
    const HeuristicsDatabase database({
        makeRule("log", {.globs = List {"*.log"}}),
        makeRule("tilde", {.globs = List {"~/*.tmp"}}),
        makeRule("core", {.globs = List {"*/core.[0-9]*"}}),
        makeRule("quoted", {.globs = List {"*/\\*star"}}),
        makeRule("question", {.globs = List {"/tmp/?"}}),
    });
    // Globs see the whole path and run for every non-folder, ObjType::other included, but never
    // for folders.
    EXPECT_EQ(ruleOf(database, "/v/a.log", ObjType::regular), "log");
    EXPECT_EQ(ruleOf(database, "/v/deep/er/.hidden.log", ObjType::regular), "log");
    EXPECT_EQ(ruleOf(database, "/v/a.log", ObjType::directory), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/home/u/a.tmp", ObjType::regular), std::nullopt);
    EXPECT_EQ(ruleOf(database, "~/a.tmp", ObjType::regular), "tilde");
    EXPECT_EQ(ruleOf(database, "/var/crash/core.1234", ObjType::regular), "core");
    EXPECT_EQ(ruleOf(database, "/var/crash/core.x", ObjType::regular), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/x/*star", ObjType::regular), "quoted");
    EXPECT_EQ(ruleOf(database, "/x/Xstar", ObjType::regular), std::nullopt);
    EXPECT_EQ(ruleOf(database, "/tmp/z", ObjType::other), "question");
    EXPECT_EQ(ruleOf(database, "/tmp/zz", ObjType::other), std::nullopt);
    // A path of more than 5000 characters must still match "*.log".
    const std::string longPath = "/" + std::string(5000, 'a') + ".log";
    EXPECT_EQ(ruleOf(database, longPath, ObjType::regular), "log");
}

TEST(HeuristicsDatabaseTest, NonFolderConfirmFilesOnlyEverMatchSymbolicLinks)
{
    const HeuristicsDatabase database({
        makeRule("confirmed", {.extensions = List {"pdf"}, .globs = List {"*.pdf"}, .confirmFiles = List {"x"}}),
        makeRule("glob", {.globs = List {"/g/*"}}),
    });
    const FakeDisk disk {.present = {"/d/a.pdf/x", "/g/a.pdf/x"}};
    EXPECT_EQ(ruleOf(database, "/d/a.pdf", ObjType::symlink, disk), "confirmed");
    // A regular file falls through to the glob step, then to the extension table.
    EXPECT_EQ(ruleOf(database, "/g/a.pdf", ObjType::regular, disk), "glob");
    const Classification table = database.classify("/d/a.pdf", "a.pdf", ObjType::regular, "pdf", disk);
    EXPECT_EQ(table, (Classification {FileCategory::documents, SafetyClass::userData, std::nullopt}));
}

// Both rules with the same ID take part in classification in list order, while rule(id) returns
// the later one. Lookup is case-sensitive.
TEST(HeuristicsDatabaseTest, DuplicateIdsBothMatchAndLookupAnswersTheLater)
{
    const HeuristicsDatabase database({
        makeRule("dup", {.directoryNames = List {"one"}}, FileCategory::logs, SafetyClass::disposable),
        makeRule("dup", {.directoryNames = List {"two"}}, FileCategory::trash, SafetyClass::disposable),
    });
    ASSERT_NE(database.rule("dup"), nullptr);
    EXPECT_EQ(database.rule("dup")->match.directoryNames, List {"two"});
    EXPECT_EQ(database.rule("Dup"), nullptr);
    EXPECT_EQ(database.classify("/x/one", "one", ObjType::directory, std::nullopt, PathExists::never()).category,
        FileCategory::logs);
    EXPECT_EQ(database.classify("/x/two", "two", ObjType::directory, std::nullopt, PathExists::never()).category,
        FileCategory::trash);
}

// merging puts user rules before built-ins and drops disabled IDs only from the built-ins, so
// "user.mine" stays although it is listed. A user rule replaces a built-in with the same ID, and
// "~/" in user prefixes expands against the given home. With an empty user file the built-ins come
// back unchanged.
TEST(HeuristicsDatabaseTest, MergingPutsUserRulesFirstAndAppliesDisabledIdsToBuiltInsOnly)
{
    const std::vector<HeuristicRule> builtIns {
        makeRule("b.keep", {.directoryNames = List {"keep"}}),
        makeRule("b.off", {.directoryNames = List {"off"}}),
        makeRule("shared", {.directoryNames = List {"shared"}}, FileCategory::logs),
    };
    UserRecognizersFile file;
    file.disabled = {"b.off", "user.mine"};
    file.rules = {
        makeRule("user.mine", {.pathPrefixes = List {"~/mine"}, .directoryNames = List {"keep"}}),
        makeRule("shared", {.directoryNames = List {"shared"}}, FileCategory::trash),
    };
    const HeuristicsDatabase database = HeuristicsDatabase::merging(builtIns, file, "/home/u");
    List ids;
    for (const HeuristicRule& rule : database.rules()) {
        ids.push_back(rule.id);
    }
    EXPECT_EQ(ids, (List {"user.mine", "shared", "b.keep"}));
    EXPECT_EQ(database.rules()[0].match.pathPrefixes, List {"/home/u/mine"});
    EXPECT_EQ(database.rule("shared")->category, FileCategory::trash);
    EXPECT_EQ(ruleOf(database, "/x/keep"), "user.mine"); // the user's rule wins the tie

    const HeuristicsDatabase alone = HeuristicsDatabase::merging(builtIns, UserRecognizersFile::empty(), "/h");
    EXPECT_EQ(alone.rules(), builtIns);
}

TEST(HeuristicsDatabaseTest, BuiltInLoadingFallsBackToNoRules)
{
    const char* const valid = R"({"version": 1, "rules": [
        {"id": "c", "title": "C", "explanation": "E", "category": "appCaches", "safety": "regenerable",
         "match": {"pathPrefixes": ["~/.cache"], "globs": ["~/*.x"]}}]})";
    // Prefixes get "~/" expanded against the home folder; globs keep their tilde.
    const std::vector<HeuristicRule> rules = HeuristicsDatabase::loadBuiltInRules(valid, "/home/u");
    ASSERT_EQ(rules.size(), 1U);
    EXPECT_EQ(rules[0].match.pathPrefixes, List {"/home/u/.cache"});
    EXPECT_EQ(rules[0].match.globs, List {"~/*.x"});

    // A missing text, an empty text, or a rule list whose entry fails to decode all give no rules
    // rather than an error.
    EXPECT_TRUE(HeuristicsDatabase::loadBuiltInRules(std::nullopt, "/home/u").empty());
    EXPECT_TRUE(HeuristicsDatabase::loadBuiltInRules("", "/home/u").empty());
    EXPECT_TRUE(HeuristicsDatabase::loadBuiltInRules("{\"version\": 1, \"rules\": [{}]}", "/home/u").empty());

    // decoding throws where loadBuiltInRules falls back; here the document lacks its version
    // field.
    EXPECT_THROW((void)HeuristicsDatabase::decoding("{\"rules\": []}", "/h"), RuleDecodingError);
    EXPECT_EQ(HeuristicsDatabase::decoding(valid, "/h").rules()[0].match.pathPrefixes, List {"/h/.cache"});

    // The shipped file decodes and its rules are expanded.
    const std::vector<HeuristicRule> shipped = HeuristicsDatabase::loadBuiltInRules("/home/u");
    EXPECT_EQ(HeuristicsDatabase::builtIn("/home/u").rules(), shipped);
    for (const HeuristicRule& rule : shipped) {
        for (const std::string& prefix : rule.match.pathPrefixes.value_or(List {})) {
            EXPECT_FALSE(prefix.starts_with("~/")) << rule.id;
        }
    }
}

TEST(HeuristicsDatabaseTest, ACopyOutlivesItsOriginalAndClassifiesAlike)
{
    // The scan's worker keeps a copy while the session may replace the database it came from.
    auto original = std::make_unique<HeuristicsDatabase>(std::vector<HeuristicRule> {
        makeRule("a", {.directoryNames = List {"a"}}), makeRule("log", {.extensions = List {"log"}})});
    // The copy is taken and the original destroyed before any lookup. Every check below runs on
    // the copy alone, so it must own its rules and indexes.
    const HeuristicsDatabase copy = *original;
    original.reset();
    ASSERT_NE(copy.rule("a"), nullptr);
    EXPECT_EQ(copy.rule("a")->id, "a");
    EXPECT_EQ(ruleOf(copy, "/x/a"), "a");
    EXPECT_EQ(ruleOf(copy, "/x/app.log", ObjType::regular), "log");
    EXPECT_EQ(ruleOf(copy, "/x/b"), std::nullopt);
}

// Globs are pre-filtered before fnmatch runs; the filter may only ever rule out paths fnmatch would
// reject, in a single-byte and in a UTF-8 locale.
TEST(HeuristicsDatabaseTest, GlobsAgreeWithFnmatch)
{
    // Covers escapes, unmatched and bracket-first classes, negation, POSIX classes, ranges cut
    // short, multibyte characters inside and outside classes, and repeated stars.
    const List patterns {
        "*.log",
        "*/core.[0-9]",
        "/var/log/*.[0-9][0-9]",
        "?",
        "??",
        "/tmp/?",
        "*\xC3\xA9*",
        "*?\xC3\xA9",
        "[\xC3\xA9]x",
        "*[!a]",
        "a*b*c",
        "*/\\*star",
        "\\",
        "[",
        "[]]",
        "[!]]x",
        "*[[:digit:]]",
        "[a-",
        "*",
        "",
        "/a/b",
        "*ab*ab*",
        "?*?",
        "\xC3\xA9?",
        "*\\?",
        "[\\]]",
        "**",
        "/home/*/Screenshot from *",
        "*/.xsession-errors",
        "a?c",
        "[a-c]?[!x]",
        "*/x/*/y",
        "\\a\\*",
        "x[*]y",
        "*.[ch]",
    };
    // Includes invalid and truncated UTF-8, the bytes a prefilter would most likely misjudge
    // relative to fnmatch.
    const List paths {
        "",
        "/",
        "/a/b",
        "/v/a.log",
        "/var/log/x.12",
        "/var/log/x.1",
        "/x/core.5",
        "/x/core.55",
        "\xC3\xA9",
        "ab",
        "/tmp/\xC3\xA9",
        "/tmp/z",
        "/tmp/zz",
        "x\xC3\xA9",
        "x\xFF",
        "\xFF",
        "abcabc",
        "aXbXc",
        "*star",
        "/x/*star",
        "/x/Xstar",
        "a?",
        "]",
        "]x",
        "x]x",
        "1",
        "a1",
        "/home/u/Screenshot from 2024.png",
        "/\xC3\xA9/ab",
        "\xC3",
        "ab\xC3\xA9",
        "\xC3\xA9\xC3",
        "\xC3\xA9x",
        "\\",
        "[",
        "abc",
        "a\xC3\xA9"
        "c",
        "bbx",
        "a*",
        "x*y",
        "/h/.xsession-errors",
        "/p/x/q/y",
        "/p/x/y",
        "m.c",
        "m.h",
        "m.ch",
        "/core.1",
        "core.1",
    };
    // fnmatch depends on the process locale, so the current one is saved here and restored at the
    // end. A locale that cannot be set is skipped.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    for (const char* locale : {"C", "C.UTF-8"}) {
        if (std::setlocale(LC_ALL, locale) == nullptr) {
            continue;
        }
        for (const std::string& pattern : patterns) {
            const HeuristicsDatabase database({makeRule("g", {.globs = List {pattern}})});
            for (const std::string& path : paths) {
                // fnmatch without flags is the reference, so "*" and "?" also match "/" and a
                // leading dot.
                const bool expected = ::fnmatch(pattern.c_str(), path.c_str(), 0) == 0;
                // The path doubles as the name and no extension is given, so the only rule in the
                // database has to decide.
                const bool matched = database.classify(path, path, ObjType::regular, std::nullopt, PathExists::never())
                                         .ruleID.has_value();
                EXPECT_EQ(matched, expected) << locale << ": " << pattern << " vs " << path;
            }
        }
    }
    std::setlocale(LC_ALL, previous.c_str());
}

// The prefix step looks ancestors up by hash; it must choose exactly what a walk over the sorted
// prefixes would.
TEST(HeuristicsDatabaseTest, PrefixLookupAgreesWithALinearWalk)
{
    // A fixed seed makes every run draw the same rules and paths.
    std::mt19937 random(20240611);
    const List names {"a", "b", "ab", "", "c\xCC\x81", "d"};
    // Builds up to maxDepth components from names, including an empty name that yields doubled
    // slashes and a decomposed accent. Zero components gives the root "/".
    const auto randomPath = [&](std::size_t maxDepth) {
        std::string path;
        const std::size_t depth = random() % (maxDepth + 1);
        for (std::size_t i = 0; i < depth; ++i) {
            path += "/" + names[random() % names.size()];
        }
        return path.empty() ? std::string("/") : path;
    };
    std::vector<HeuristicRule> rules;
    for (int i = 0; i < 60; ++i) {
        // About one prefix in five gets a trailing slash to exercise trimming. One rule in four
        // requires an "ok" file inside the classified folder.
        MatchSpec match {.pathPrefixes = List {randomPath(4) + (random() % 5 == 0 ? "/" : "")}};
        if (random() % 4 == 0) {
            match.confirmFiles = List {"ok"};
        }
        rules.push_back(makeRule("r" + std::to_string(i), match));
    }
    const HeuristicsDatabase database(rules);
    FakeDisk disk;
    for (int i = 0; i < 200; ++i) {
        disk.present.insert(randomPath(5) + "/ok");
    }
    for (int i = 0; i < 3000; ++i) {
        const std::string path = randomPath(6);
        std::optional<std::string> expected;
        // The index holds composed prefixes ("c" and a combining accent become one character).
        const std::string composedPath = platform::composed(path);
        // Reference: the first entry in the sorted table whose prefix equals the composed path, or
        // is followed by "/" in it, and whose "ok" file exists under the path as spelled.
        for (const HeuristicsDatabase::PrefixElement& element : database.prefixes()) {
            const bool applies = composedPath == element.prefix || composedPath.starts_with(element.prefix + "/");
            const HeuristicRule& rule = database.rules()[static_cast<std::size_t>(element.index)];
            const bool confirmed = !rule.match.confirmFiles || disk.present.contains(path + "/ok");
            if (applies && confirmed) {
                expected = rule.id;
                break;
            }
        }
        // An empty name and no extension keep the name and extension steps from deciding.
        EXPECT_EQ(database.classify(path, "", ObjType::directory, std::nullopt, disk).ruleID, expected) << path;
    }
}

// The suffix step compares only at the path's end and before its "/"; it must choose exactly what a
// walk over the suffixes in rule order would, through failed confirm and restrict tests.
TEST(HeuristicsDatabaseTest, SuffixLookupAgreesWithALinearWalk)
{
    std::mt19937 random(20240612);
    // "/" and "b/a" let suffixes span components or begin with a slash.
    const List names {"a", "b", "ab", "", "c\xCC\x81", "/", "b/a"};
    // Each part gets a leading slash two times in three and none otherwise, so texts can start in
    // the middle of a component.
    const auto randomText = [&](std::size_t minParts, std::size_t maxParts) {
        std::string text;
        const std::size_t parts = minParts + random() % (maxParts - minParts + 1);
        for (std::size_t i = 0; i < parts; ++i) {
            text += (random() % 3 == 0 ? "" : "/") + names[random() % names.size()];
        }
        return text;
    };
    std::vector<HeuristicRule> rules;
    for (int i = 0; i < 40; ++i) {
        // An empty suffix applies everywhere: only the last rule has one, so it cannot hide the others.
        MatchSpec match {.pathSuffixes = List {randomText(1, 3), i == 39 ? "" : randomText(1, 2)}};
        if (random() % 4 == 0) {
            match.confirmFiles = List {"ok"};
        }
        if (random() % 5 == 0) {
            match.restrictToPrefixes = List {"/a"};
        }
        rules.push_back(makeRule("r" + std::to_string(i), match));
    }
    const HeuristicsDatabase database(rules);
    FakeDisk disk;
    for (int i = 0; i < 200; ++i) {
        disk.present.insert(randomText(0, 5) + "/ok");
    }
    std::set<std::optional<std::string>> chosen;
    for (int i = 0; i < 4000; ++i) {
        const std::string path = randomText(0, 6);
        std::optional<std::string> expected;
        // The index holds composed suffixes ("c" and a combining accent become one character).
        const std::string composedPath = platform::composed(path);
        // Reference for each suffix in rule order: the composed path ends with it or contains its
        // withSlash form, any "ok" file exists under the raw path, and the restriction admits the
        // path.
        for (const HeuristicsDatabase::SuffixElement& element : database.suffixes()) {
            const bool applies
                = composedPath.ends_with(element.suffix) || composedPath.find(element.withSlash) != std::string::npos;
            const HeuristicRule& rule = database.rules()[static_cast<std::size_t>(element.index)];
            const bool confirmed = !rule.match.confirmFiles || disk.present.contains(path + "/ok");
            if (applies && confirmed && HeuristicsDatabase::isWithinRestrictedPrefixes(rule, path)) {
                expected = rule.id;
                break;
            }
        }
        // A name no folder-name rule knows, so the suffix step decides.
        EXPECT_EQ(database.classify(path, "\x01", ObjType::directory, std::nullopt, disk).ruleID, expected) << path;
        chosen.insert(expected);
    }
    // Guards against the random data collapsing onto a few rules, which would leave most of them
    // untested.
    EXPECT_GT(chosen.size(), 10u) << "the paths reach many rules";
}

} // namespace
} // namespace bytemere
