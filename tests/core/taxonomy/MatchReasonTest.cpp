#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/MatchReason.h"

#include <nlohmann/json.hpp>
#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using List = std::vector<std::string>;
using Criterion = MatchReason::Criterion;

HeuristicRule buildRule(std::string id, MatchSpec match)
{
    HeuristicRule rule;
    rule.id = std::move(id);
    rule.title = rule.id;
    rule.explanation = "E";
    rule.category = FileCategory::buildArtifacts;
    rule.safety = SafetyClass::regenerable;
    rule.match = std::move(match);
    return rule;
}

struct Entry {
    std::string path;
    ObjType type;
    std::optional<std::string> extension;
    std::optional<MatchReason> reason; // absent: unmatched
};

TEST(MatchReasonTest, CriteriaHaveStoredNamesAndLabels)
{
    const std::pair<Criterion, const char*> labels[] = {
        {Criterion::pathPrefix, "Path is under"},
        {Criterion::pathSuffix, "Path ends with"},
        {Criterion::pathPattern, "Path matches"},
        {Criterion::directoryName, "Directory named"},
        {Criterion::fileExtension, "Extension"},
        {Criterion::glob, "Glob"},
        {Criterion::extensionCategory, "Known extension"},
    };
    for (const auto& [criterion, label] : labels) {
        EXPECT_EQ(MatchReason::label(criterion), label);
        EXPECT_EQ(matchCriterionNamed(caseName(criterion)), criterion);
    }
    EXPECT_EQ(caseName(Criterion::extensionCategory), "extensionCategory");
    EXPECT_EQ(matchCriterionNamed("PathPrefix"), std::nullopt);
    EXPECT_EQ(matchCriterionNamed(""), std::nullopt);
}

TEST(MatchReasonTest, JsonForm)
{
    const MatchReason reason {Criterion::pathSuffix, "/node_modules", std::nullopt};
    const nlohmann::json encoded = reason;
    EXPECT_EQ(encoded, nlohmann::json::parse(R"({"criterion": "pathSuffix", "value": "/node_modules"})"));
    EXPECT_EQ(encoded.get<MatchReason>(), reason);
    const MatchReason confirmed {Criterion::pathPrefix, "/a", "Cargo.toml"};
    EXPECT_EQ(nlohmann::json(confirmed).get<MatchReason>(), confirmed);
    EXPECT_THROW(
        (void)nlohmann::json::parse(R"({"criterion": "nope", "value": "x"})").get<MatchReason>(), RuleDecodingError);
    EXPECT_NE(confirmed, (MatchReason {Criterion::pathPrefix, "/a", std::nullopt}));
}

TEST(MatchReasonTest, ExplainMatchReportsTheDecidingElementAndAgreesWithClassify)
{
    const HeuristicsDatabase database({
        buildRule("prefix", {.pathPrefixes = List {"/a/b/"}}),
        buildRule("suffix", {.pathSuffixes = List {"/node_modules"}}),
        buildRule("pattern", {.pathPatterns = List {"/home/*/.cache/"}}),
        buildRule("name", {.directoryNames = List {"DerivedData"}}),
        buildRule("extension", {.extensions = List {"xcarchive"}}),
        buildRule("glob", {.globs = List {"*.log"}}),
        buildRule("confirmed", {.directoryNames = List {"target"}, .confirmFiles = List {"a", "b", "c"}}),
    });
    const std::set<std::string, std::less<>> present {"/r/target/b", "/r/target/c"};
    const auto exists = [&](std::string_view path) { return present.contains(path); };

    const Entry entries[] = {
        {"/a/b/c/d", ObjType::directory, std::nullopt, MatchReason {Criterion::pathPrefix, "/a/b", std::nullopt}},
        {"/p/node_modules/x", ObjType::directory, std::nullopt,
            MatchReason {Criterion::pathSuffix, "/node_modules", std::nullopt}},
        {"/home/ann/.cache/pip", ObjType::directory, std::nullopt,
            MatchReason {Criterion::pathPattern, "/home/*/.cache/", std::nullopt}},
        {"/x/DerivedData", ObjType::directory, std::nullopt,
            MatchReason {Criterion::directoryName, "DerivedData", std::nullopt}},
        {"/x/App.XCArchive", ObjType::directory, "XCArchive",
            MatchReason {Criterion::fileExtension, ".xcarchive", std::nullopt}},
        {"/v/a.log", ObjType::regular, "log", MatchReason {Criterion::glob, "*.log", std::nullopt}},
        {"/d/report.PDF", ObjType::regular, "PDF", MatchReason {Criterion::extensionCategory, ".pdf", std::nullopt}},
        {"/r/target", ObjType::directory, std::nullopt, MatchReason {Criterion::directoryName, "target", "b"}},
        {"/q/target", ObjType::directory, std::nullopt, std::nullopt},
        {"/nothing/here", ObjType::directory, std::nullopt, std::nullopt},
        {"/nothing/file.qqq", ObjType::regular, "qqq", std::nullopt},
    };
    for (const Entry& entry : entries) {
        const std::string_view name = std::string_view(entry.path).substr(entry.path.rfind('/') + 1);
        const std::optional<std::string_view> extension
            = entry.extension ? std::optional<std::string_view>(*entry.extension) : std::nullopt;
        const MatchResult result = database.explainMatch(entry.path, name, entry.type, extension, exists);
        EXPECT_EQ(result.reason, entry.reason) << entry.path;
        EXPECT_EQ(result.classification, database.classify(entry.path, name, entry.type, extension, exists))
            << entry.path;
        if (!entry.reason) {
            EXPECT_EQ(result, MatchResult::unmatched()) << entry.path;
        }
    }
    const MatchResult table
        = database.explainMatch("/d/report.PDF", "report.PDF", ObjType::regular, "PDF", PathExists::never());
    EXPECT_EQ(table.classification, (Classification {FileCategory::documents, SafetyClass::userData, std::nullopt}));
}

TEST(MatchReasonTest, CoversTellsAMatchOfTheItemFromOneAboveIt)
{
    HeuristicRule container = buildRule("c", {.pathPrefixes = List {"/c"}});
    container.representsChildren = true;
    EXPECT_TRUE(container.covers("/c", Criterion::pathPrefix));
    EXPECT_TRUE(container.covers("/c/d", Criterion::pathPrefix));
    EXPECT_FALSE(container.covers("/c/d/e", Criterion::pathPrefix));

    const HeuristicRule plain = buildRule("p", {.pathPrefixes = List {"/c"}});
    EXPECT_TRUE(plain.covers("/c", Criterion::pathPrefix));
    EXPECT_FALSE(plain.covers("/c/d", Criterion::pathPrefix));
    for (Criterion criterion :
        {Criterion::directoryName, Criterion::fileExtension, Criterion::glob, Criterion::extensionCategory}) {
        EXPECT_TRUE(plain.covers("/anywhere/at/all", criterion));
    }

    HeuristicRule rootChildren = buildRule("r", {.pathPrefixes = List {"/"}});
    rootChildren.representsChildren = true;
    EXPECT_TRUE(rootChildren.covers("/x", Criterion::pathPrefix));
    EXPECT_FALSE(rootChildren.covers("/x/y", Criterion::pathPrefix));

    HeuristicRule suffixChildren = buildRule("s", {.pathSuffixes = List {"/versions"}});
    suffixChildren.representsChildren = true;
    EXPECT_TRUE(suffixChildren.covers("/t/versions/1.2", Criterion::pathSuffix));
    EXPECT_FALSE(suffixChildren.covers("/t/versions/1.2/bin", Criterion::pathSuffix));
}

} // namespace
} // namespace bytemere
