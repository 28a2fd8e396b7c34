#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/SizeText.h"
#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/PythonPackages.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QLocale>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

const std::string scannedHome = "/home/dev";
const std::string pythonCaches = "build.python.caches";

// A home of more __pycache__ folders than the pane sums up on the interface thread, of assorted sizes,
// scanned to the end.
class LargeRecommendationTest : public ::testing::Test {
protected:
    static constexpr int packages = static_cast<int>(RecommendationSummaryModel::summaryOnWorkerFrom) + 500;

    LargeRecommendationTest()
    {
        testing::qtApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        VirtualFSBuilder builder(scannedHome, 1);
        testing::addPythonPackages(builder, scannedHome, packages, 13);
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"XDG_DATA_DIRS", home_.folder() / "share"}};
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment),
            std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
        app_->session().scanWithCompletion(scannedHome);
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished, 120'000));
    }

    // Waits until the pane's summary is the whole computation over the group it lists now; false when
    // it is not after a generous guard.
    [[nodiscard]] static bool summaryFollowsItsGroup(const RecommendationSummaryModel& pane)
    {
        for (int round = 0; round < 100; ++round) {
            if (pane.group() != nullptr && pane.summary() == recommendationTexts::groupSummary(*pane.group())) {
                return true;
            }
            testing::waitForSignal(&pane, &RecommendationSummaryModel::headerChanged, 1000);
        }
        return false;
    }

    // The header's sums say what the whole computation says.
    static void expectHeaderOfWholeComputation(const RecommendationSummaryModel& pane, AppModel& app)
    {
        const recommendationTexts::GroupSummary whole = recommendationTexts::groupSummary(*pane.group());
        const std::optional<RecommendationSummaryHeader> header = pane.header();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->sizeText, sizeText(whole.pendingBytes));
        EXPECT_EQ(header->sentence,
            recommendationTexts::freeSpaceSentence(
                pane.group()->rule.safety, whole, app.session().root()->totalBytes()));
        EXPECT_EQ(header->reviewedNote, recommendationTexts::reviewedNote(whole));
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(LargeRecommendationTest, TheHeaderIsTheWholeComputationAtEveryVersion)
{
    RecommendationSummaryModel pane(*app_, pythonCaches);
    ASSERT_NE(pane.group(), nullptr);
    ASSERT_EQ(pane.rowCount(), packages);
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    expectHeaderOfWholeComputation(pane, *app_);

    // Each mark makes a new list; two in one turn leave the first list's answer unwanted, and it must
    // never be shown over the second's.
    const std::vector<CategoryInstance> instances = pane.group()->instances;
    const CategoryInstance& first = instances[0];
    const CategoryInstance& second = instances[1];
    const CategoryInstance& third = instances[2];
    app_->markInstancesReviewed({first});
    app_->markInstancesReviewed({second, third});
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    testing::settle(*app_);
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    EXPECT_EQ(pane.summary()->reviewedCount, 3);
    expectHeaderOfWholeComputation(pane, *app_);
    ASSERT_TRUE(pane.header()->reviewedNote);

    // Staging leaves the list as it was: the summary stays, worked out once.
    const recommendationTexts::GroupSummary before = *pane.summary();
    const CategoryInstance& staged = instances[10];
    app_->staging().stage({StagingModel::Candidate {
        staged.path, QStringLiteral("__pycache__"), staged.bytes, true, staged.ruleID, staged.safety, false}});
    testing::settle(*app_);
    ASSERT_EQ(app_->staging().file().items.size(), 1U);
    EXPECT_EQ(pane.summary(), before);

    // Marks taken away: the next list's summary again.
    std::vector<std::string> marked;
    for (const ReviewMark& mark : app_->reviewMarks().marks) {
        marked.push_back(mark.path);
    }
    app_->removeReviewMarks(marked);
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    EXPECT_EQ(pane.summary()->reviewedCount, 0);
    expectHeaderOfWholeComputation(pane, *app_);
}

// Waits until the list's header of the caches and its summary bar say what the whole computation over
// the groups it lists now says; false when they do not after a generous guard.
bool listFollowsItsGroups(const RecommendationsModel& list)
{
    const auto follows = [&list] {
        const int row = list.rowOf(RecommendationRowID::group(pythonCaches));
        if (row < 0) {
            return false;
        }
        const Recommendation& group = list.groups()[static_cast<std::size_t>(row)];
        const recommendationTexts::GroupSummary whole = recommendationTexts::groupSummary(group);
        return list.header(row).countText
            == recommendationTexts::groupCountText(
                static_cast<std::int64_t>(group.instances.size()), whole.pendingBytes)
            && list.summaryText()
            == recommendationTexts::summaryBarText(recommendationTexts::pendingTotals(list.groups()));
    };
    for (int round = 0; round < 100; ++round) {
        if (follows()) {
            return true;
        }
        testing::waitForSignal(&list, &RecommendationsModel::summaryChanged, 1000);
    }
    return false;
}

TEST_F(LargeRecommendationTest, TheListsSumsOfALargeGroupFollowItsGroup)
{
    RecommendationsModel list(*app_);
    list.setShowReviewed(true);
    const int row = list.rowOf(RecommendationRowID::group(pythonCaches));
    ASSERT_GE(row, 0);
    // Until the worker's first sums come, the header says the count alone and the bar nothing.
    const QString count = QString::number(list.groups()[static_cast<std::size_t>(row)].instances.size());
    const QString first = list.header(row).countText;
    EXPECT_TRUE(first == count || first.startsWith(count + QStringLiteral(" · "))) << first.toStdString();
    ASSERT_TRUE(listFollowsItsGroups(list));

    // Two marks in one turn: the first's sums are dropped, never shown over the second's.
    const InstanceList instances = list.groups()[static_cast<std::size_t>(row)].instances;
    app_->markInstancesReviewed({instances[0]});
    app_->markInstancesReviewed({instances[1], instances[2]});
    ASSERT_TRUE(listFollowsItsGroups(list));
    testing::settle(*app_);
    ASSERT_TRUE(listFollowsItsGroups(list));
    const Recommendation& group
        = list.groups()[static_cast<std::size_t>(list.rowOf(RecommendationRowID::group(pythonCaches)))];
    EXPECT_EQ(group.reviewedPaths.size(), 3U);

    // Opening the group lists the same instances: the sums stay, worked out once.
    const QString before = list.summaryText();
    list.toggleExpanded(pythonCaches);
    EXPECT_EQ(list.summaryText(), before);
    ASSERT_TRUE(listFollowsItsGroups(list));
}

TEST_F(LargeRecommendationTest, AnotherRecommendationStartsWithoutTheLastOnesSums)
{
    RecommendationSummaryModel pane(*app_, pythonCaches);
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    pane.setRuleID("no.such.rule");
    EXPECT_EQ(pane.group(), nullptr);
    EXPECT_EQ(pane.summary(), std::nullopt);
    EXPECT_EQ(pane.header(), std::nullopt);
    pane.setRuleID(pythonCaches);
    ASSERT_TRUE(summaryFollowsItsGroup(pane));
    expectHeaderOfWholeComputation(pane, *app_);
}

} // namespace
} // namespace bytemere
