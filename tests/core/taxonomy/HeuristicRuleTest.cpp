/*
 * Tests HeuristicRule, the recognizer rule read from JSON. It checks decoding of every field,
 * round-trip encoding, and error messages thrown as RuleDecodingError, which name a dotted key
 * path with array indices and then the reason. It also covers matchesPathCriteria, expandingHome,
 * which rewrites leading "~" only in certain fields, and urlValue's check for web addresses.
 * HeuristicsFile::decode wraps a version and a rule list and either returns the whole file or
 * throws; its limits on integers and path lengths are exercised as well.
 */
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/HeuristicsFile.h"
#include "core/taxonomy/RuleDecodingError.h"

#include <climits>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using nlohmann::json;

// Builds the smallest valid rule: the three required strings plus the given match. Category and
// safety stay at their defaults, which encode as "other" and "unknown".
HeuristicRule ruleWith(MatchSpec match)
{
    HeuristicRule rule;
    rule.id = "r";
    rule.title = "R";
    rule.explanation = "E";
    rule.match = std::move(match);
    return rule;
}

// A rule using every field, as a recognizers file holds it.
const char* const fullRuleJson = R"({
    "id": "dev.node-modules",
    "title": "Node packages",
    "explanation": "Installed by npm.",
    "details": "Longer text.",
    "url": "https://docs.npmjs.com/",
    "origin": "npm",
    "category": "buildArtifacts",
    "safety": "regenerable",
    "match": {
        "pathPrefixes": ["~/a"], "pathSuffixes": ["/b"], "pathPatterns": ["/c/*"],
        "directoryNames": ["node_modules"], "extensions": ["app"], "globs": ["*.log"],
        "markerFiles": ["package.json"], "confirmFiles": ["../package.json"],
        "restrictToPrefixes": ["~/Projects"]
    },
    "identify": {
        "bundleIDFromName": true,
        "stripSuffixes": [".savedState"],
        "plist": [{"file": "Info.plist", "titleKey": "CFBundleName", "subtitleKey": "V",
                   "originKey": "O", "titleFormat": "{name} app"}],
        "json": [{"file": "package.json", "titleKey": "name", "detailKey": "version"}]
    },
    "representsParent": false,
    "representsChildren": true,
    "inUse": {"file": "~/.nvmrc", "aliasDirectory": "~/.nvm/alias", "newestKeywords": ["node"],
              "title": "Node in use", "explanation": "Selected by nvm."},
    "unknownKey": [1, 2, 3]
})";

TEST(HeuristicRuleTest, DecodesEveryField)
{
    // The unknownKey in the text is ignored rather than rejected.
    const HeuristicRule rule = json::parse(fullRuleJson).get<HeuristicRule>();
    EXPECT_EQ(rule.id, "dev.node-modules");
    EXPECT_EQ(rule.details, "Longer text.");
    EXPECT_EQ(rule.origin, "npm");
    EXPECT_EQ(rule.category, FileCategory::buildArtifacts);
    EXPECT_EQ(rule.safety, SafetyClass::regenerable);
    EXPECT_EQ(rule.match.markerFiles, std::vector<std::string> {"package.json"});
    EXPECT_EQ(rule.match.confirmFiles, std::vector<std::string> {"../package.json"});
    ASSERT_TRUE(rule.identify);
    EXPECT_EQ(rule.identify->bundleIDFromName, true);
    ASSERT_TRUE(rule.identify->plist);
    EXPECT_EQ(rule.identify->plist->at(0).originKey, "O");
    EXPECT_EQ(rule.identify->plist->at(0).titleFormat, "{name} app");
    ASSERT_TRUE(rule.identify->json);
    EXPECT_EQ(rule.identify->json->at(0).detailKey, "version");
    EXPECT_EQ(rule.representsParent, false);
    EXPECT_FALSE(rule.isRepresentingParent());
    EXPECT_TRUE(rule.isRepresentingChildren());
    ASSERT_TRUE(rule.inUse);
    EXPECT_EQ(rule.inUse->aliasDirectory, "~/.nvm/alias");
    EXPECT_EQ(rule.inUse->newestKeywords, std::vector<std::string> {"node"});
    // classification() carries the rule's own id as the rule id.
    EXPECT_EQ(rule.classification(),
        (Classification {FileCategory::buildArtifacts, SafetyClass::regenerable, std::string("dev.node-modules")}));
}

TEST(HeuristicRuleTest, RoundTripsThroughJson)
{
    const HeuristicRule rule = json::parse(fullRuleJson).get<HeuristicRule>();
    const json encoded = rule;
    // Unknown keys are not kept, yet a present false survives re-encoding, so the decoded rule
    // compares equal after the round trip.
    EXPECT_FALSE(encoded.contains("unknownKey"));
    EXPECT_EQ(encoded.at("representsParent"), false); // a present false is written
    EXPECT_EQ(encoded.get<HeuristicRule>(), rule);
}

// Absent optionals are omitted when encoding, while a present empty list is kept as []. When
// decoding, null is treated like an absent key, so a globs null yields the same rule as an empty
// match.
TEST(HeuristicRuleTest, EncodingLeavesOutAbsentFieldsAndKeepsEmptyLists)
{
    MatchSpec match;
    match.globs = std::vector<std::string> {};
    const json encoded = ruleWith(match);
    EXPECT_EQ(encoded, json::parse(R"({"id": "r", "title": "R", "explanation": "E", "category": "other",
                                       "safety": "unknown", "match": {"globs": []}})"));
    // An empty match object decodes, and null stands for an absent optional key.
    const auto decoded = json::parse(R"({"id": "r", "title": "R", "explanation": "E", "category": "other",
        "safety": "unknown", "match": {"globs": null}, "details": null, "inUse": null})")
                             .get<HeuristicRule>();
    EXPECT_EQ(decoded, ruleWith({}));
}

TEST(HeuristicRuleTest, DecodingErrorsNameWhereAndWhy)
{
    const std::string valid
        = R"("id": "r", "title": "R", "explanation": "E", "category": "logs", "safety": "disposable")";
    struct Case {
        std::string text;
        std::string message;
    };
    // A null required key is reported as missing, as an absent one is. Enum names must match
    // exactly, so both snake case and capitalised forms fail. Nested errors build paths such as
    // match.globs[1] and identify.plist[0].titleKey.
    const Case cases[] = {
        {"{" + valid + "}", "match: missing required key"},
        {R"({"title": "R", "explanation": "E", "category": "logs", "safety": "disposable", "match": {}})",
            "id: missing required key"},
        {R"({"id": null, "title": "R", "explanation": "E", "category": "logs", "safety": "disposable", "match": {}})",
            "id: missing required key"},
        {R"({"id": 7, "title": "R", "explanation": "E", "category": "logs", "safety": "disposable", "match": {}})",
            "id: expected a string, found number"},
        {R"({"id": "r", "title": "R", "explanation": "E", "category": "build_artifacts", "safety": "disposable", "match": {}})",
            "category: Unknown FileCategory 'build_artifacts'"},
        {R"({"id": "r", "title": "R", "explanation": "E", "category": "logs", "safety": "Disposable", "match": {}})",
            "safety: Unknown SafetyClass 'Disposable'"},
        {"{" + valid + R"(, "match": {"globs": "*.log"}})", "match.globs: expected an array of strings, found string"},
        {"{" + valid + R"(, "match": {"globs": ["*.log", 3]}})", "match.globs[1]: expected a string, found number"},
        {"{" + valid + R"(, "match": []})", "match: expected an object, found array"},
        {"{" + valid + R"(, "match": {}, "representsParent": "yes"})",
            "representsParent: expected a boolean, found string"},
        {"{" + valid + R"(, "match": {}, "identify": {"plist": [{"file": "a"}]}})",
            "identify.plist[0].titleKey: missing required key"},
        {"{" + valid + R"(, "match": {}, "inUse": {"file": "f", "title": "t"}})",
            "inUse.explanation: missing required key"},
    };
    for (const Case& c : cases) {
        // Any other exception type escapes the try and fails the test, and a decode that succeeds
        // is recorded as a failure.
        try {
            (void)json::parse(c.text).get<HeuristicRule>();
            ADD_FAILURE() << "decoded: " << c.text;
        } catch (const RuleDecodingError& error) {
            EXPECT_EQ(std::string(error.what()), c.message) << c.text;
        }
    }
}

TEST(HeuristicRuleTest, MatchesPathCriteriaNamesExactlyTheLocation)
{
    struct Case {
        MatchSpec match;
        const char* path;
        bool expected;
    };
    using List = std::vector<std::string>;
    // A prefix entry must equal the whole path: "/a" does not match "/a/b", and a trailing slash
    // in the entry prevents a match. A suffix must end the path, and '*' in a pattern does not
    // cross '/'. Directory names, extensions and globs are ignored by this method, and an empty
    // spec matches nothing.
    const Case cases[] = {
        {{.pathPrefixes = List {"/a/b"}}, "/a/b", true},
        {{.pathPrefixes = List {"/a/b/"}}, "/a/b", false}, // entries are taken as stored
        {{.pathPrefixes = List {"/a"}}, "/a/b", false},
        {{.pathSuffixes = List {"/b"}}, "/a/b", true},
        {{.pathSuffixes = List {"/b"}}, "/a/b/c", false},
        {{.pathPatterns = List {"/a/*"}}, "/a/x", true},
        {{.pathPatterns = List {"/a/*"}}, "/a/x/y", false},
        {{.directoryNames = List {"b"}, .extensions = List {"b"}, .globs = List {"*"}}, "/a/b", false},
        {{}, "/a/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ruleWith(c.match).matchesPathCriteria(c.path), c.expected) << c.path;
    }
}

TEST(HeuristicRuleTest, ExpandingHomeRewritesOnlyLeadingTildeOfPrefixesAndInUsePaths)
{
    using List = std::vector<std::string>;
    // Only pathPrefixes entries that are "~" or start with "~/" are rewritten, plus the inUse file
    // and aliasDirectory. "~x", a mid-path "~", suffixes, patterns, globs, confirm files and strip
    // suffixes stay literal.
    HeuristicRule rule = ruleWith({.pathPrefixes = List {"~", "~/L", "/x", "~x", "/a/~/b"},
        .pathSuffixes = List {"~/L"},
        .pathPatterns = List {"~/L"},
        .globs = List {"~/*.log"},
        .confirmFiles = List {"~/c"}});
    rule.identify = IdentitySpec {.stripSuffixes = List {"~/s"}};
    rule.inUse = InUseSpec {.file = "~/.tool-version", .aliasDirectory = "~", .title = "t", .explanation = "e"};

    const HeuristicRule expanded = rule.expandingHome("/Users/u");
    EXPECT_EQ(expanded.match.pathPrefixes, (List {"/Users/u", "/Users/u/L", "/x", "~x", "/a/~/b"}));
    EXPECT_EQ(expanded.match.restrictToPrefixes, std::nullopt);
    EXPECT_EQ(expanded.inUse->file, "/Users/u/.tool-version");
    EXPECT_EQ(expanded.inUse->aliasDirectory, "/Users/u");

    // Restoring the two rewritten parts gives back the original, which shows nothing else changed.
    HeuristicRule unchangedRest = expanded;
    unchangedRest.match.pathPrefixes = rule.match.pathPrefixes;
    unchangedRest.inUse = rule.inUse;
    EXPECT_EQ(unchangedRest, rule);

    // An empty restrictToPrefixes list stays empty rather than becoming absent. A home ending in
    // '/' is joined without normalising, so "~/L" becomes "/home/u//L". An absent aliasDirectory
    // stays absent.
    rule.match.restrictToPrefixes = List {};
    rule.inUse->aliasDirectory.reset();
    const HeuristicRule second = rule.expandingHome("/home/u/");
    EXPECT_EQ(second.match.restrictToPrefixes, List {});
    EXPECT_EQ(second.match.pathPrefixes->at(1), "/home/u//L"); // home inserted unchanged
    EXPECT_EQ(second.inUse->aliasDirectory, std::nullopt);
}

TEST(HeuristicRuleTest, UrlValueIsOnlyAWebAddress)
{
    HeuristicRule rule = ruleWith({});
    EXPECT_EQ(rule.urlValue(), std::nullopt);
    // Accepted are http and https, with the scheme case ignored and a non-empty host. Other
    // schemes, bare paths, an empty host, a host with a space, and the empty string give nullopt.
    const std::pair<const char*, bool> cases[] = {
        {"https://docs.npmjs.com/cli/v10/configuring-npm/folders", true},
        {"http://example.org", true},
        {"HTTPS://example.org/a?b=c", true},
        {"file:///etc/passwd", false},
        {"/usr/share/doc", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https://exa mple.org", false},
        {"", false},
    };
    for (const auto& [url, valid] : cases) {
        rule.url = url;
        EXPECT_EQ(rule.urlValue().has_value(), valid) << url;
    }
}

TEST(HeuristicsFileTest, DecodesWholeFileOrNothing)
{
    const HeuristicsFile file = HeuristicsFile::decode(R"({"version": 3, "rules": [
        {"id": "a", "title": "A", "explanation": "E", "category": "logs", "safety": "disposable", "match": {}},
        {"id": "b", "title": "B", "explanation": "E", "category": "trash", "safety": "disposable", "match": {}}
    ]})");
    EXPECT_EQ(file.version, 3);
    ASSERT_EQ(file.rules.size(), 2U);
    EXPECT_EQ(file.rules[1].id, "b");

    // An empty expected message means only that decoding must throw RuleDecodingError. Plain parse
    // failures and numbers beyond the double range fall in this group.
    const std::pair<std::string, const char*> broken[] = {
        {"", ""},
        {"{", ""},
        {"[]", "expected an object, found array"},
        {R"({"rules": []})", "version: missing required key"},
        {R"({"version": 1})", "rules: missing required key"},
        {R"({"version": "1", "rules": []})", "version: expected an integer, found string"},
        {R"({"version": 1.5, "rules": []})", "version: expected an integer"},
        {R"({"version": 1, "rules": {}})", "rules: expected an array, found object"},
        {R"({"version": 1, "rules": [{"id": "a", "title": "A", "explanation": "E", "category": "logs",
            "safety": "disposable", "match": {}}, {"id": "b"}]})",
            "rules[1].title: missing required key"},
        // Beyond the double range: the parser's out_of_range is a decoding error like any other.
        {R"({"version": 1, "rules": [], "note": 1e400})", ""},
        {R"({"version": 1, "rules": [{"id": "a", "title": "A", "explanation": "E", "category": "logs",
            "safety": "disposable", "match": {}, "extra": [-1e400]}]})",
            ""},
        {R"({"version": 1, "rules": [{"id": "a", "title": "A", "explanation": "E", "category": "logs",
            "safety": "disposable", "match": {"pathPrefixes": ["/)"
                + std::string(PATH_MAX, 'a') + R"("]}}]})",
            "rules[0].match.pathPrefixes[0]: longer than the longest path (4096 bytes)"},
    };
    for (const auto& [text, message] : broken) {
        try {
            (void)HeuristicsFile::decode(text);
            ADD_FAILURE() << "decoded: " << text;
        } catch (const RuleDecodingError& error) {
            // Cases with an empty message skip the message check.
            if (*message != '\0') {
                EXPECT_EQ(std::string(error.what()), message) << text;
            }
        }
    }
    // An integral float such as 2.0 is accepted as version 2, while 1.5 is rejected.
    EXPECT_EQ(HeuristicsFile::decode(R"({"version": 2.0, "rules": []})").version, 2);
    // "/" plus PATH_MAX - 1 letters is exactly PATH_MAX bytes and decodes. The earlier case, one
    // byte longer, throws, so the limit is PATH_MAX bytes inclusive, and it applies to globs as
    // well.
    const auto longest = HeuristicsFile::decode(R"({"version": 1, "rules": [{"id": "a", "title": "A",
        "explanation": "E", "category": "logs", "safety": "disposable",
        "match": {"globs": ["/)"
        + std::string(PATH_MAX - 1, 'a') + R"("]}}]})");
    EXPECT_EQ(longest.rules[0].match.globs->front().size(), std::size_t {PATH_MAX});
    // The version is a signed 64-bit value, and the most negative value still decodes.
    EXPECT_EQ(HeuristicsFile::decode(R"({"version": -9223372036854775808, "rules": []})").version, INT64_MIN);
}

} // namespace
} // namespace bytemere
