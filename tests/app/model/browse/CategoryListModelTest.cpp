/*
 * Tests the list of one file category's instances over the busy-developer demonstration. It covers
 * the header and empty texts, rows in the session's largest-first order, and selection that
 * targets the app and reports whether the keyboard should move. It also covers staging badges and
 * the context menu, and rebuilding after the session removes paths. Each fixture builds an
 * AppModel from a temporary home, scans the fixture's root and waits for scanFinished before any
 * list model is made. Each list reads its instances, totals and staging from that app.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/CategoryListModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/platform/LocaleFormat.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QSignalSpy>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(CategoryListTextsTest, HeaderCountsWithoutGroupingAndTheEmptyStateNamesTheCategory)
{
    const QString total = QString::fromStdString(platform::fileSizeText(1'500'000));
    struct Case {
        std::size_t count;
        QString expected;
    };
    // Counts print as plain digits, 1234 not grouped, and say "items" even for 1. The total text
    // comes from platform::fileSizeText.
    for (const Case& c : {Case {0, QStringLiteral("0 items · %1 total").arg(total)},
             Case {1, QStringLiteral("1 items · %1 total").arg(total)},
             Case {1234, QStringLiteral("1234 items · %1 total").arg(total)}}) {
        EXPECT_EQ(categoryListSubtitle(c.count, 1'500'000), c.expected);
    }
    EXPECT_EQ(categoryListEmptyTitle(FileCategory::logs), QStringLiteral("No Logs found"));
}

// The busy developer's demonstration, scanned.
class CategoryListModelTest : public ::testing::Test {
protected:
    CategoryListModelTest()
    {
        testing::qtApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        app_ = AppModel::makeFromEnvironment({{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}});
        // Scans the fixture's root and waits, so instances exist before any test asks for them.
        app_->session().scanWithCompletion(app_->launchFixture()->rootPath);
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    }

    // A category with at least `count` instances, the largest-first order kept.
    [[nodiscard]] FileCategory categoryWith(std::size_t count) const
    {
        // The first category in allFileCategories order with enough instances. If none has enough,
        // the test fails but goes on with other.
        for (FileCategory category : allFileCategories) {
            if (app_->session().instancesInCategory(category).size() >= count) {
                return category;
            }
        }
        ADD_FAILURE() << "no category with " << count << " instances";
        return FileCategory::other;
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(CategoryListModelTest, RowsAreTheCategorysInstancesLargestFirstUnderTheScansTotal)
{
    // Two rows are needed so the largest-first order can be compared.
    const FileCategory category = categoryWith(2);
    CategoryListModel model(*app_, category);
    const std::vector<CategoryInstance> instances = app_->session().instancesInCategory(category);
    ASSERT_EQ(model.rows().size(), instances.size());
    ASSERT_EQ(model.rowCount(), static_cast<int>(instances.size()));
    for (std::size_t i = 0; i < instances.size(); ++i) {
        // Rows mirror the session's instance order one for one, so row i is instance i and rowOf
        // of its path gives i.
        EXPECT_EQ(model.rows()[i].instance, instances[i]);
        EXPECT_EQ(model.rows()[i].safety, safetyBadgeStyle(instances[i].safety));
        EXPECT_EQ(model.rows()[i].sizeText, QString::fromStdString(platform::fileSizeText(instances[i].bytes)));
        EXPECT_EQ(model.rowOf(instances[i].path), static_cast<int>(i));
    }
    EXPECT_GE(model.rows()[0].instance.bytes, model.rows()[1].instance.bytes);
    EXPECT_FALSE(model.showsEmptyState());
    EXPECT_EQ(model.title(), QString::fromUtf8(displayName(category).data()));
    EXPECT_EQ(
        model.subtitle(), categoryListSubtitle(instances.size(), app_->session().categoryTotals()[rawValue(category)]));
    EXPECT_EQ(model.rowOf("/not/listed"), -1);
}

TEST_F(CategoryListModelTest, ACategoryWithoutInstancesShowsItsEmptyState)
{
    // Any category with no instances will do; the fixture must have at least one.
    std::optional<FileCategory> empty;
    for (FileCategory category : allFileCategories) {
        if (app_->session().instancesInCategory(category).empty()) {
            empty = category;
            break;
        }
    }
    ASSERT_TRUE(empty.has_value());
    CategoryListModel model(*app_, *empty);
    EXPECT_TRUE(model.showsEmptyState());
    EXPECT_TRUE(model.subtitle().startsWith(QStringLiteral("0 items · ")));
    EXPECT_EQ(model.emptyTitle(), categoryListEmptyTitle(*empty));
    // An empty selection gives a default menu.
    EXPECT_EQ(model.menu({}), CategoryListMenu {});
}

TEST_F(CategoryListModelTest, SelectingARowTargetsItAndAsksForTheKeyboardOnlyForAnotherItem)
{
    const FileCategory category = categoryWith(2);
    CategoryListModel model(*app_, category);
    const CategoryInstance first = model.rows()[0].instance;
    const CategoryInstance second = model.rows()[1].instance;

    // Coming on screen with a target that is not listed selects nothing.
    app_->setTarget(std::nullopt);
    model.selectTarget();
    EXPECT_EQ(model.selection(), std::nullopt);

    // select returns true when a new item became the target, which is when the keyboard should
    // move to it.
    EXPECT_TRUE(model.select(first.path));
    ASSERT_TRUE(app_->target().has_value());
    EXPECT_EQ(app_->target()->path, first.path);
    EXPECT_EQ(app_->multiSelection(), std::vector<CategoryInstance> {});

    // The row that already is the target (as when the list comes on screen) keeps the keyboard where it is.
    EXPECT_FALSE(model.select(std::nullopt));
    EXPECT_FALSE(model.select(first.path));
    EXPECT_TRUE(model.select(second.path));
    EXPECT_EQ(app_->target()->path, second.path);

    // A path that is not listed changes nothing.
    EXPECT_FALSE(model.select(std::string("/not/listed")));
    EXPECT_EQ(app_->target()->path, second.path);

    // A fresh model selects the app's current target once it comes on screen.
    CategoryListModel shownAgain(*app_, category);
    shownAgain.selectTarget();
    EXPECT_EQ(shownAgain.selection(), second.path);
}

TEST_F(CategoryListModelTest, BadgesAndTheMenuFollowStaging)
{
    const FileCategory category = categoryWith(1);
    CategoryListModel model(*app_, category);
    const CategoryInstance first = model.rows()[0].instance;

    // One path: a preview, Show in Tree to that path, and only the Stage title, since nothing is
    // staged yet.
    const CategoryListMenu menu = model.menu({first.path});
    ASSERT_TRUE(menu.preview.has_value());
    EXPECT_EQ(menu.preview->title, QStringLiteral("Preview"));
    EXPECT_EQ(menu.showInTree, first.path);
    EXPECT_TRUE(menu.hasDivider);
    EXPECT_EQ(menu.staging.stageTitle, QStringLiteral("Stage for Deletion"));
    EXPECT_TRUE(menu.staging.unstageTitle.isEmpty());

    // Staging through the app must reach the row with exactly one dataChanged.
    QSignalSpy changed(&model, &CategoryListModel::dataChanged);
    app_->stageInstances({first});
    EXPECT_EQ(model.rows()[0].stagedState, StagedState::staged);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(model.menu({first.path}).staging.unstageTitle, QStringLiteral("Unstage"));
    // toggleStaging on a staged instance unstages it.
    app_->toggleStaging({first});
    EXPECT_EQ(model.rows()[0].stagedState, StagedState::notStaged);

    // An instance inside a staged folder: the covered badge, and neither staging item.
    const std::string path = first.path;
    // The parent is the path up to the last slash, so /a/b/c.log gives /a/b.
    const std::string parent = path.substr(0, path.rfind('/'));
    const DirNode* parentNode = app_->session().nodeForPath(parent);
    ASSERT_NE(parentNode, nullptr) << parent;
    app_->stageNodes({parentNode});
    EXPECT_EQ(model.rows()[0].stagedState, StagedState::coveredByAncestor);
    const CategoryListMenu covered = model.menu({first.path});
    EXPECT_TRUE(covered.staging.stageTitle.isEmpty());
    EXPECT_TRUE(covered.staging.unstageTitle.isEmpty());
    EXPECT_TRUE(covered.hasDivider);
}

TEST_F(CategoryListModelTest, RemovedInstancesLeaveTheRowsAndTheSelectionStaysOnItsPath)
{
    const FileCategory category = categoryWith(2);
    CategoryListModel model(*app_, category);
    const std::string kept = model.rows()[0].instance.path;
    const std::string removed = model.rows()[1].instance.path;
    // kept is selected first so the test can see the selection survive the rebuild.
    model.select(kept);

    QSignalSpy rebuilt(&model, &CategoryListModel::rowsRebuilt);
    // Removal through the session rebuilds the rows, possibly more than once.
    app_->session().removePaths({removed});
    EXPECT_GE(rebuilt.count(), 1);
    EXPECT_EQ(model.rowOf(removed), -1);
    EXPECT_GE(model.rowOf(kept), 0);
    EXPECT_EQ(model.selection(), kept);
    EXPECT_EQ(model.rows().size(), app_->session().instancesInCategory(category).size());
}

TEST_F(CategoryListModelTest, TheMenuOfEmptySpaceHasNoShowInTreeNorDivider)
{
    CategoryListModel model(*app_, categoryWith(2));
    const CategoryListMenu none = model.menu({});
    EXPECT_EQ(none.preview, std::nullopt);
    EXPECT_EQ(none.showInTree, std::nullopt);
    EXPECT_FALSE(none.hasDivider);

    // Paths are passed in reverse list order, row 1 before row 0, yet row 0 must come first in
    // toStage.
    const CategoryListMenu two = model.menu({model.rows()[1].instance.path, model.rows()[0].instance.path});
    ASSERT_TRUE(two.preview.has_value());
    // With two paths the preview counts them, and there is no single item to show in the tree.
    EXPECT_EQ(two.preview->title, QStringLiteral("Preview 2 Items"));
    EXPECT_EQ(two.showInTree, std::nullopt);
    // Staging items in list order, whatever the clicked order.
    ASSERT_EQ(two.staging.toStage.size(), 2U);
    EXPECT_EQ(two.staging.toStage[0], model.rows()[0].instance);
    EXPECT_EQ(two.staging.stageTitle, QStringLiteral("Stage 2 Items for Deletion"));
}

} // namespace
} // namespace bytemere
