/*
 * Checks the pure functions that turn an inspector target and an optional explanation into what
 * the details pane shows and copies: confidence words, safety text, detail rows, grouped facts and
 * the copied summary. Three builders at the top make an Evidence, an Explanation with fixed
 * wording where only source, confidence and evidence vary, and a directory target. Each test feeds
 * these through one function and compares the result with literal strings, and no test shares
 * state with another.
 */
#include "app/model/browse/DetailsSummary.h"
#include "core/platform/LocaleFormat.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Every fact gets the same first field, so the tests vary only kind, label, value and the optional
// detail.
Evidence fact(EvidenceKind kind, std::string label, std::string value, std::optional<std::string> detail = {})
{
    return Evidence {"test", kind, std::move(label), std::move(value), std::move(detail)};
}

// The wording and the regenerable safety are fixed so the copied summary test can spell out each
// line; a caller chooses only source, confidence and evidence.
Explanation answer(ExplanationSource source, double confidence, std::vector<Evidence> evidence = {})
{
    Explanation explanation;
    explanation.whatItIs = "A cache";
    explanation.whyItExists = "Builds are faster";
    explanation.origin = "the compiler";
    explanation.suggestedSafety = SafetyClass::regenerable;
    explanation.source = source;
    explanation.confidence = confidence;
    explanation.evidence = std::move(evidence);
    return explanation;
}

InspectorTarget folder(std::string path, std::int64_t bytes)
{
    InspectorTarget target;
    // The name is the text after the last slash, so "/home/u/.cargo" gives ".cargo". With no
    // slash, rfind returns npos, npos + 1 wraps to 0 and the whole path becomes the name. The name
    // has to be taken before the path is moved on the next line.
    target.name = path.substr(path.rfind('/') + 1);
    target.path = std::move(path);
    target.isDirectory = true;
    target.bytes = bytes;
    return target;
}

TEST(DetailsSummaryTest, ConfidenceLevels)
{
    // The pairs sit on each side of the cut points at 0.9 and 0.4, with 0.7 inside Moderate. NaN
    // fails every comparison, so it has to land in None like a negative value.
    const std::vector<std::pair<double, std::string_view>> cases {{1.0, "High"}, {0.9, "High"}, {0.89, "Moderate"},
        {0.7, "Moderate"}, {0.4, "Low"}, {0.39, "None"}, {-1, "None"},
        {std::numeric_limits<double>::quiet_NaN(), "None"}};
    for (const auto& [confidence, level] : cases) {
        // Streaming the confidence names the failing case in the test output.
        EXPECT_EQ(confidenceLevel(confidence), level) << confidence;
    }
}

TEST(DetailsSummaryTest, SafetyIsEstimatedUnlessASureRecognizerGaveIt)
{
    struct Case {
        ExplanationSource source;
        double confidence;
        bool estimated;
    };
    // Only heuristic or evidence answers at 0.8 or more drop "(estimated)". 0.79 falls just below
    // that line, and on-device model, remote and fallback answers stay estimated even at full
    // confidence.
    const std::vector<Case> cases {{ExplanationSource::heuristic, 0.8, false},
        {ExplanationSource::evidence, 0.8, false}, {ExplanationSource::heuristic, 0.79, true},
        {ExplanationSource::evidence, 0.79, true}, {ExplanationSource::onDeviceModel, 1.0, true},
        {ExplanationSource::remote, 1.0, true}, {ExplanationSource::fallback, 1.0, true}};
    for (const Case& c : cases) {
        const std::string expected = c.estimated ? "Regenerable (estimated)" : "Regenerable";
        EXPECT_EQ(safetyText(answer(c.source, c.confidence)), expected) << c.confidence;
        // These answers carry no evidence, so no fact groups follow and the safety line must be
        // the copied text's last line, worded as safetyText words it.
        const std::string copied = copySummaryText(folder("/data/x", 1), answer(c.source, c.confidence), "/home/u");
        EXPECT_TRUE(copied.ends_with("\nSafety: " + expected)) << copied;
    }
}

TEST(DetailsSummaryTest, RowsShowOnlyWhatIsKnown)
{
    InspectorTarget target = folder("/home/u/a", 4096);
    auto labels = [](const std::vector<DetailRow>& rows) {
        std::vector<std::string> result;
        for (const DetailRow& row : rows) {
            result.push_back(row.label);
        }
        return result;
    };
    // With no explanation and no rule, only the size on disk is known.
    EXPECT_EQ(labels(detailRows(target, std::nullopt, nullptr)), (std::vector<std::string> {"Size on disk"}));
    target.logicalBytes = 4096; // equal to the size on disk: no row
    // A modification time of 0 counts as unknown and gives no Last modified row.
    target.modifiedSec = 0;
    EXPECT_EQ(labels(detailRows(target, std::nullopt, nullptr)), (std::vector<std::string> {"Size on disk"}));

    target.logicalBytes = 10;
    target.modifiedSec = 1'600'000'000;
    HeuristicRule rule;
    rule.id = "dev.cache";
    rule.title = "Developer cache";
    // Passing a rule adds the Recognizer row, with the rule's title as value and its id as detail.
    const std::vector<DetailRow> rows = detailRows(target, answer(ExplanationSource::heuristic, 0.95), &rule);
    EXPECT_EQ(labels(rows),
        (std::vector<std::string> {
            "Size on disk", "Logical size", "Last modified", "Confidence", "Suggested safety", "Recognizer"}));
    EXPECT_EQ(rows[0].value, platform::fileSizeText(4096));
    EXPECT_EQ(rows[2].value, platform::abbreviatedDate(1'600'000'000));
    // A heuristic source gives this detail on the confidence row, and 0.95 reads as High.
    EXPECT_EQ(rows[3], (DetailRow {"Confidence", "High", "Matched a recognizer that ships with Bytemere."}));
    EXPECT_EQ(rows[5], (DetailRow {"Recognizer", "Developer cache", "dev.cache"}));
}

TEST(DetailsSummaryTest, FactsAreGroupedInKindOrderWhateverTheirOrder)
{
    // The kinds arrive out of order: space, identity, space, provenance.
    const Explanation explanation = answer(ExplanationSource::evidence, 0.9,
        {fact(EvidenceKind::space, "Largest", "x"), fact(EvidenceKind::identity, "Kind", "Folder", "note"),
            fact(EvidenceKind::space, "Files", "3"), fact(EvidenceKind::provenance, "From", "web")});
    // Groups come out as identity, provenance, space, one for each kind present. Facts inside a
    // group keep their input order, so "Largest" stays ahead of "Files". A kind with no facts gets
    // no group.
    const std::vector<FactGroup> groups = factGroups(explanation);
    ASSERT_EQ(groups.size(), 3U);
    EXPECT_EQ(groups[0].title, "Identity");
    EXPECT_EQ(groups[0].facts, (std::vector<DetailRow> {{"Kind", "Folder", "note"}}));
    EXPECT_EQ(groups[1].title, "Provenance");
    EXPECT_EQ(groups[2].title, "Space");
    EXPECT_EQ(groups[2].facts.size(), 2U);
    EXPECT_EQ(groups[2].facts[0].label, "Largest");
}

TEST(DetailsSummaryTest, NoSupportingFactsOnlyOnceNothingMoreIsComing)
{
    // With no explanation nothing is claimed. A fallback answer without evidence shows the notice
    // only while the second argument is false, meaning nothing more is coming. A single fact hides
    // the notice.
    EXPECT_FALSE(showsNoSupportingFacts(std::nullopt, false));
    EXPECT_TRUE(showsNoSupportingFacts(answer(ExplanationSource::fallback, 0), false));
    EXPECT_FALSE(showsNoSupportingFacts(answer(ExplanationSource::fallback, 0), true));
    EXPECT_FALSE(showsNoSupportingFacts(
        answer(ExplanationSource::fallback, 0, {fact(EvidenceKind::usage, "Opened", "never")}), false));
}

TEST(DetailsSummaryTest, TheCopiedSummary)
{
    // A heuristic source at 1.0 gives plain "Regenerable", with no "(estimated)".
    const Explanation explanation = answer(ExplanationSource::heuristic, 1.0,
        {fact(EvidenceKind::identity, "Kind", "Cache", "not copied"), fact(EvidenceKind::identity, "Owner", "cargo")});
    const std::string size = platform::fileSizeText(2048);
    // Order: display path, size, what it is, why it exists, safety, a blank line, then each group
    // title with a colon and its facts indented two spaces as "label: value". A fact's detail
    // ("not copied") is left out.
    EXPECT_EQ(copySummaryText(folder("/home/u/.cargo", 2048), explanation, "/home/u"),
        "~/.cargo\nSize: " + size
            + "\nWhat it is: A cache\nWhy it exists: Builds are faster\nSafety: Regenerable\n\nIdentity:\n"
              "  Kind: Cache\n  Owner: cargo");
    // Without an answer: two lines; the home folder is "~", a sibling whose name starts like it is not.
    EXPECT_EQ(copySummaryText(folder("/home/u", 2048), std::nullopt, "/home/u"), "~\nSize: " + size);
    // The home prefix is swapped for "~" only at a path boundary: "/home/user2" starts with
    // "/home/u" yet stays as it is.
    EXPECT_EQ(copySummaryText(folder("/home/user2", 2048), std::nullopt, "/home/u"), "/home/user2\nSize: " + size);
}

} // namespace
} // namespace bytemere
