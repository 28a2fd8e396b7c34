/*
 * Unit tests for the explain records: how Explanation and DirShape are written to JSON and read
 * back, how evidence is grouped by kind, when a suggested safety counts as estimated, and how
 * ExplainRequest derives a name, extension, date presence and resolved path from its fields. Small
 * helpers build minimal records, so each test changes only the fields it checks and every other
 * field keeps a known default.
 */
#include "core/explain/DirShape.h"
#include "core/explain/ExplainRequest.h"
#include "core/explain/Explanation.h"

#include <limits>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Only kind and label vary, so tests can tell entries apart by label alone.
Evidence fact(EvidenceKind kind, std::string label)
{
    return Evidence {"test", kind, std::move(label), "value", std::nullopt};
}

// Has no origin and no evidence, so the serialization tests see the absent-optional and
// empty-array cases by default.
Explanation recordAnswer(ExplanationSource source, double confidence)
{
    return Explanation {"What", "Why", std::nullopt, SafetyClass::regenerable, confidence, source, {}};
}

TEST(ExplanationJson, OmitsAbsentOriginAndAlwaysWritesEvidence)
{
    const nlohmann::json json = recordAnswer(ExplanationSource::heuristic, 0.5);
    // An absent origin leaves the key out entirely. Evidence is written as an empty array even
    // when there is none, and enums are written as their lowercase case names.
    EXPECT_FALSE(json.contains("origin"));
    ASSERT_TRUE(json.contains("evidence"));
    EXPECT_TRUE(json["evidence"].is_array());
    EXPECT_TRUE(json["evidence"].empty());
    EXPECT_EQ(json["suggestedSafety"], "regenerable");
    EXPECT_EQ(json["source"], "heuristic");
}

TEST(ExplanationJson, RoundTripsEveryField)
{
    auto full = recordAnswer(ExplanationSource::onDeviceModel, 0.25);
    full.origin = "Xcode";
    full.evidence = {fact(EvidenceKind::usage, "Last opened"), Evidence {"m", EvidenceKind::identity, "l", "v", "d"}};
    // Dumping to text and parsing again checks the full string round trip, not just the in-memory
    // json value. The second evidence item sets the optional last field, so that field's presence
    // round-trips too.
    const nlohmann::json json = full;
    EXPECT_EQ(explanationFromJson(nlohmann::json::parse(json.dump())), full);
}

TEST(ExplanationJson, ReadsOptionalKeysLeniently)
{
    // A null origin reads as absent, a missing evidence key reads as empty, an integer confidence
    // is accepted as a double, and the unknown key extra is ignored.
    const auto json = nlohmann::json::parse(R"({"whatItIs":"a","whyItExists":"b","origin":null,
        "suggestedSafety":"unknown","confidence":1,"source":"remote","extra":[1,2]})");
    const auto read = explanationFromJson(json);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->source, ExplanationSource::remote);
    EXPECT_FALSE(read->origin);
    EXPECT_TRUE(read->evidence.empty());
    EXPECT_EQ(read->confidence, 1.0);
}

TEST(ExplanationJson, RejectsMissingKeysWrongTypesAndUnknownNames)
{
    const auto valid = nlohmann::json::parse(R"({"whatItIs":"a","whyItExists":"b","suggestedSafety":"unknown",
        "confidence":0.5,"source":"fallback","evidence":[]})");
    ASSERT_TRUE(explanationFromJson(valid));

    // Each pair corrupts one key of the valid object: null or non-string text, an enum name that
    // does not exist or differs only in case, a quoted number, a non-string origin, non-array
    // evidence, and an evidence item with an unknown kind. Any one of them makes the whole read
    // fail.
    const std::vector<std::pair<std::string, nlohmann::json>> changes {
        {"whatItIs", nullptr},
        {"whyItExists", 3},
        {"suggestedSafety", "safe"},
        {"suggestedSafety", "Regenerable"},
        {"confidence", "0.5"},
        {"source", "model"},
        {"origin", 7},
        {"evidence", "none"},
        {"evidence", nlohmann::json::array({{{"source", "s"}, {"kind", "weird"}, {"label", "l"}, {"value", "v"}}})},
    };
    for (const auto& [key, value] : changes) {
        // Copying the valid object on each pass keeps the changes from piling up, so each pass
        // tests exactly one change.
        auto broken = valid;
        broken[key] = value;
        EXPECT_FALSE(explanationFromJson(broken)) << key << " = " << value.dump();
    }
    // A top-level value that is not an object is rejected as well.
    EXPECT_FALSE(explanationFromJson(nlohmann::json::array()));
}

TEST(Explanation, GroupsEvidenceByKindInKindOrder)
{
    EXPECT_TRUE(recordAnswer(ExplanationSource::heuristic, 1).evidenceByKind().empty());

    auto grouped = recordAnswer(ExplanationSource::heuristic, 1);
    // The input has space, then identity, then space again. The output lists identity first and
    // space second, ordered by kind rather than by first appearance. Items within a group keep
    // their input order.
    grouped.evidence
        = {fact(EvidenceKind::space, "first"), fact(EvidenceKind::identity, "id"), fact(EvidenceKind::space, "second")};
    const auto pairs = grouped.evidenceByKind();
    ASSERT_EQ(pairs.size(), 2U);
    EXPECT_EQ(pairs[0].first, EvidenceKind::identity);
    EXPECT_EQ(pairs[1].first, EvidenceKind::space);
    ASSERT_EQ(pairs[1].second.size(), 2U);
    EXPECT_EQ(pairs[1].second[0].label, "first");
    EXPECT_EQ(pairs[1].second[1].label, "second");
}

TEST(Explanation, SafetyIsEstimatedUnlessARecognizerIsSure)
{
    struct Case {
        ExplanationSource source;
        double confidence;
        bool estimated;
    };
    // For heuristic answers the line falls between 0.79 (estimated) and 0.8 (not estimated).
    // Evidence answers are sure at 0.97 and estimated at 0.7. Model, remote and fallback answers
    // are estimated even at confidence 1.0 or 0. A NaN heuristic confidence is expected to count
    // as not estimated.
    const Case cases[] {
        {ExplanationSource::heuristic, 0.8, false},
        {ExplanationSource::heuristic, 0.79, true},
        {ExplanationSource::evidence, 0.97, false},
        {ExplanationSource::evidence, 0.7, true},
        {ExplanationSource::heuristic, std::numeric_limits<double>::quiet_NaN(), false},
        {ExplanationSource::onDeviceModel, 1.0, true},
        {ExplanationSource::remote, 1.0, true},
        {ExplanationSource::fallback, 0.0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(recordAnswer(c.source, c.confidence).isSafetyEstimated(), c.estimated)
            << caseName(c.source) << " " << c.confidence;
    }
}

TEST(ExplainRequest, DerivesNameExtensionAndDates)
{
    struct Case {
        std::string path;
        std::string name;
        std::optional<std::string> extension;
    };
    // The name is the last non-empty component, so trailing slashes are dropped and an all-slash
    // path is named "/". The extension is the name's text after its last dot, lowercased including
    // non-ASCII letters. It is absent when the name has no dot or ends in one. .bashrc yields
    // bashrc, and a dot in a parent directory is ignored.
    const Case cases[] {
        {"/Users/a/Library/", "Library", std::nullopt},
        {"/", "/", std::nullopt},
        {"///", "/", std::nullopt},
        {"relative", "relative", std::nullopt},
        {"~/Downloads/Archive.TAR.GZ", "Archive.TAR.GZ", "gz"},
        {"/tmp/ends.with.", "ends.with.", std::nullopt},
        {"/tmp/.bashrc", ".bashrc", "bashrc"},
        {"/tmp/Ünïcode.ÄB", "Ünïcode.ÄB", "äb"},
        {"/dir.d/file", "file", std::nullopt},
    };
    for (const auto& c : cases) {
        auto request = ExplainRequest {};
        request.path = c.path;
        EXPECT_EQ(request.name(), c.name) << c.path;
        EXPECT_EQ(request.pathExtension(), c.extension) << c.path;
    }

    // Only a positive, non-NaN timestamp counts as a date. 0, negatives and NaN all mean no date.
    auto request = ExplainRequest {};
    request.modified = 0;
    EXPECT_FALSE(request.hasModifiedDate());
    request.modified = -5;
    EXPECT_FALSE(request.hasModifiedDate());
    request.modified = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(request.hasModifiedDate());
    request.modified = 0.5;
    EXPECT_TRUE(request.hasModifiedDate());
}

TEST(ExplainRequest, ResolvedPathPrefersTheAbsolutePath)
{
    auto request = ExplainRequest {};
    request.path = "~/Library/Caches";
    // Until absolutePath is set, resolvedPath returns path as written, tilde included.
    EXPECT_EQ(request.resolvedPath(), "~/Library/Caches");
    request.absolutePath = "/home/a/Library/Caches";
    EXPECT_EQ(request.resolvedPath(), "/home/a/Library/Caches");
}

TEST(DirShapeJson, WritesFieldNamesAndReadsThemBack)
{
    auto shape = DirShape {3, 1, std::nullopt, 10, 1700000000, {{FileCategory::media, 5}}};
    nlohmann::json json = shape;
    // An absent largestChildName leaves its key out, and each category is written as an object
    // whose category field is the lowercase name.
    EXPECT_FALSE(json.contains("largestChildName"));
    EXPECT_EQ(json["categories"][0]["category"], "media");
    EXPECT_EQ(dirShapeFromJson(json), shape);

    // An empty name is still a present value. It must be written and read back, which keeps it
    // distinct from absent.
    shape.largestChildName = "";
    json = shape;
    EXPECT_EQ(json["largestChildName"], "");
    EXPECT_EQ(dirShapeFromJson(json), shape);

    // One unknown category name makes the whole read fail.
    json["categories"][0]["category"] = "films";
    EXPECT_FALSE(dirShapeFromJson(json));
}

} // namespace
} // namespace bytemere
