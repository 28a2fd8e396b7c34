/*
 * Checks makeRecommendations over a small heuristics database whose rule instances come from a
 * map, with review marks read against the home "/home/u". The tests cover which safety classes
 * become recommendations, their order, pending bytes, and how covering marks split instances from
 * reviewed paths. The file also checks dominantCategory and the two default safety tables in
 * CategorySafety.
 */
#include "app/model/app/Recommendation.h"
#include "app/model/common/CategorySafety.h"

#include <map>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

HeuristicRule rule(const std::string& id, SafetyClass safety)
{
    // Each rule is titled by its id and matches paths under "/" + id.
    HeuristicRule rule;
    rule.id = id;
    rule.title = id;
    rule.safety = safety;
    rule.match.pathPrefixes = std::vector<std::string> {"/" + id};
    return rule;
}

CategoryInstance instance(const std::string& path, std::int64_t bytes, const std::string& ruleID)
{
    // Category other and unknown safety for every instance; the name is the last path segment.
    return {path, path.substr(path.rfind('/') + 1), bytes, FileCategory::other, SafetyClass::unknown, ruleID, true};
}

class RecommendationsTest : public ::testing::Test {
protected:
    [[nodiscard]] std::vector<Recommendation> make(
        bool includeReviewed, const std::vector<ReviewMark>& marks = {}) const
    {
        return makeRecommendations(
            database_,
            [this](const std::string& id) {
                const auto found = instances_.find(id);
                // Rules with no map entry, such as idle, get an empty instance list.
                return found == instances_.end() ? std::vector<CategoryInstance> {} : found->second;
            },
            ReviewIndex(marks, "/home/u"), includeReviewed);
    }

    static std::vector<std::string> ids(const std::vector<Recommendation>& recommendations)
    {
        std::vector<std::string> ids;
        for (const Recommendation& recommendation : recommendations) {
            ids.push_back(recommendation.id());
        }
        return ids;
    }

    // Eight rules: six safety classes, with two extra regenerable ones, one of which (idle) has no
    // instances.
    HeuristicsDatabase database_ {{rule("safe", SafetyClass::usuallySafe), rule("regen-a", SafetyClass::regenerable),
        rule("regen-b", SafetyClass::regenerable), rule("logs", SafetyClass::disposable),
        rule("system", SafetyClass::required), rule("mine", SafetyClass::userData), rule("what", SafetyClass::unknown),
        rule("idle", SafetyClass::regenerable)}};
    // system, mine and what carry 99 GB each yet are expected to be left out, size
    // notwithstanding.
    std::map<std::string, std::vector<CategoryInstance>> instances_ {
        {"safe", {instance("/home/u/safe", 10'000'000'000, "safe")}},
        {"regen-a", {instance("/home/u/a1", 500, "regen-a"), instance("/home/u/a2", 500, "regen-a")}},
        {"regen-b", {instance("/home/u/b", 1000, "regen-b")}},
        {"logs", {instance("/home/u/logs", 1'048'576, "logs")}},
        {"system", {instance("/home/u/system", 99'000'000'000, "system")}},
        {"mine", {instance("/home/u/mine", 99'000'000'000, "mine")}},
        {"what", {instance("/home/u/what", 99'000'000'000, "what")}},
    };
};

TEST_F(RecommendationsTest, OrdersReclaimableGroupsThenPendingBytesThenDatabaseOrder)
{
    const std::vector<Recommendation> recommendations = make(false);
    // Usually safe comes last despite its size; equal pending bytes keep the database order.
    EXPECT_EQ(ids(recommendations), (std::vector<std::string> {"logs", "regen-a", "regen-b", "safe"}));
    // regen-a's pending bytes are its two 500-byte instances summed, which ties it with regen-b's
    // 1000.
    EXPECT_EQ(recommendations[1].pendingBytes, 1000);
    EXPECT_EQ(recommendations[1].instances.size(), 2U);
    EXPECT_TRUE(recommendations[1].reviewedPaths.empty());
}

TEST_F(RecommendationsTest, CoveringReviewMarksCountApart)
{
    // A mark on a folder above an instance covers it.
    const std::vector<ReviewMark> marks {{"~", 0, 0, 0, std::nullopt}};
    const std::vector<ReviewMark> onA1 {{"~/a1", 0, 0, 0, std::nullopt}};
    // A mark on "~" covers every instance under /home/u, so excluding reviewed leaves nothing.
    EXPECT_TRUE(make(false, marks).empty());

    // Including reviewed keeps all four groups, each with zero pending bytes and every instance in
    // reviewedPaths.
    const std::vector<Recommendation> all = make(true, marks);
    ASSERT_EQ(all.size(), 4U);
    for (const Recommendation& recommendation : all) {
        EXPECT_EQ(recommendation.pendingBytes, 0) << recommendation.id();
        EXPECT_EQ(recommendation.reviewedPaths.size(), recommendation.instances.size()) << recommendation.id();
    }

    const std::vector<Recommendation> partly = make(false, onA1);
    // regen-a now has 500 pending, so it falls behind regen-b.
    EXPECT_EQ(ids(partly), (std::vector<std::string> {"logs", "regen-b", "regen-a", "safe"}));
    // Without reviewed, the covered a1 leaves instances and appears in reviewedPaths as its full
    // path, not in "~" form.
    EXPECT_EQ(partly[2].instances, (std::vector<CategoryInstance> {instance("/home/u/a2", 500, "regen-a")}));
    EXPECT_EQ(partly[2].reviewedPaths, (std::set<std::string, std::less<>> {"/home/u/a1"}));
    // With reviewed, both instances stay, and pending is still only a2's 500.
    EXPECT_EQ(make(true, onA1)[2].instances.size(), 2U);
    EXPECT_EQ(make(true, onA1)[2].pendingBytes, 500);
}

TEST(CategorySafety, DominantCategoryAndTheTwoDefaultTables)
{
    std::array<std::int64_t, fileCategoryCount> bytes {};
    // All-zero bytes and an empty input both give buildArtifacts.
    EXPECT_EQ(dominantCategory(bytes), FileCategory::buildArtifacts);
    EXPECT_EQ(dominantCategory({}), FileCategory::buildArtifacts);
    bytes[rawValue(FileCategory::media)] = 10;
    bytes[rawValue(FileCategory::logs)] = 10;
    // A 10-byte tie between media and logs resolves to logs.
    EXPECT_EQ(dominantCategory(bytes), FileCategory::logs);
    const std::vector<std::int64_t> beyond(30, 0);
    std::vector<std::int64_t> odd = beyond;
    odd[25] = 1;
    // A 30-entry vector whose only non-zero entry is at index 25 gives nullopt.
    EXPECT_EQ(dominantCategory(odd), std::nullopt);

    // mailData and systemRequired are where the two tables differ: required for an unresolved
    // rule, unknown without any rule.
    EXPECT_EQ(safetyForUnresolvedRule(FileCategory::mailData), SafetyClass::required);
    EXPECT_EQ(safetyWithoutRule(FileCategory::mailData), SafetyClass::unknown);
    EXPECT_EQ(safetyForUnresolvedRule(FileCategory::systemRequired), SafetyClass::required);
    EXPECT_EQ(safetyWithoutRule(FileCategory::systemRequired), SafetyClass::unknown);
    EXPECT_EQ(safetyWithoutRule(std::nullopt), SafetyClass::unknown);
    EXPECT_EQ(safetyForUnresolvedRule(std::nullopt), SafetyClass::unknown);
    for (FileCategory category : allFileCategories) {
        // No category is usually safe under an unresolved rule.
        EXPECT_NE(safetyForUnresolvedRule(category), SafetyClass::usuallySafe);
        if (category != FileCategory::mailData && category != FileCategory::systemRequired) {
            EXPECT_EQ(safetyWithoutRule(category), safetyForUnresolvedRule(category)) << caseName(category);
        }
    }
    // buildArtifacts with no rule is regenerable.
    EXPECT_EQ(safetyWithoutRule(FileCategory::buildArtifacts), SafetyClass::regenerable);
}

} // namespace
} // namespace bytemere
