#include "app/model/app/StagingModel.h"
#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/recommendations/RecommendationRowDelegate.h"
#include "app/recommendations/RecommendationSummaryView.h"
#include "app/recommendations/RecommendationsView.h"
#include "app/widgets/HeaderedListScroller.h"
#include "app/widgets/PaneToolbarItems.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/recommendations/DemonstrationApp.h"
#include "tests/support/QtEvents.h"
#include "tests/support/StillStyle.h"
#include "tests/support/TemporaryFolder.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVariantAnimation>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using RowID = RecommendationRowID;

// Saves a picture of `widget` for people to look at, when BYTEMERE_SCREENSHOT_DIR names a folder.
void savePicture(QWidget& widget, const QString& name)
{
    const QImage picture = widget.grab().toImage();
    EXPECT_FALSE(picture.isNull());
    if (const QByteArray folder = qgetenv("BYTEMERE_SCREENSHOT_DIR"); !folder.isEmpty()) {
        QDir().mkpath(QString::fromLocal8Bit(folder));
        picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/") + name + QStringLiteral(".png"));
    }
}

class RecommendationsViewTest : public ::testing::Test {
protected:
    RecommendationsViewTest()
    {
        actions_.quickLookKey = [this] {
            ++quickLooks_;
            return true;
        };
        actions_.stageSubject = [this] { ++stagings_; };
    }

    [[nodiscard]] AppModel& app() const { return demo_.app(); }

    testing::DemonstrationApp demo_;
    ItemListActions actions_;
    int quickLooks_ = 0;
    int stagings_ = 0;
};

TEST_F(RecommendationsViewTest, KeysAndClicksDriveTheList)
{
    RecommendationsView view(app(), actions_);
    view.resize(700, 500);
    view.show();
    RecommendationList& list = view.list();
    ASSERT_FALSE(view.showsEmptyState());
    EXPECT_EQ(view.summaryText(), view.model().summaryText());
    const std::string first = view.model().groups().front().rule.id;

    // The down arrow selects the first group; right opens it, left closes it.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(app().selectedRecommendationGroup(), first);
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_TRUE(view.model().expanded().contains(first));
    QTest::keyClick(&list, Qt::Key_Down);
    const std::string instance = view.model().groups().front().instances.front().path;
    ASSERT_TRUE(app().target());
    EXPECT_EQ(app().target()->path, instance);
    EXPECT_EQ(app().selectedRecommendationGroup(), std::nullopt);
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(app().selectedRecommendationGroup(), first);
    EXPECT_EQ(list.currentIndex().row(), 0);
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_FALSE(view.model().expanded().contains(first));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_TRUE(view.model().expanded().contains(first));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(view.model().expanded().contains(first));

    QTest::keyClick(&list, Qt::Key_Space);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(quickLooks_, 1);
    EXPECT_EQ(stagings_, 1);

    // A double click on a header opens it; a click on its chevron closes it without selecting.
    const QRect second = list.visualRect(view.model().index(1));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second.center());
    const std::string secondID = view.model().rowID(1).text;
    EXPECT_TRUE(view.model().expanded().contains(secondID));
    app().setSelectedRecommendationGroup(first);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RecommendationRowDelegate::chevronRect(second).center());
    EXPECT_FALSE(view.model().expanded().contains(secondID));
    EXPECT_EQ(app().selectedRecommendationGroup(), first);

    // Leaving the pane clears the group selection.
    view.hide();
    EXPECT_EQ(app().selectedRecommendationGroup(), std::nullopt);
}

// A group's instances come and go with the opening spring, its chevron turning with them; with the
// desktop's animations off they change at once.
TEST_F(RecommendationsViewTest, GroupsOpenAndCloseInMotionUnlessAnimationsAreOff)
{
    RecommendationsView view(app(), actions_);
    view.resize(700, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    RecommendationList& list = view.list();
    const std::string first = view.model().rowID(0).text;
    const QPoint chevron = RecommendationRowDelegate::chevronRect(list.visualRect(view.model().index(0))).center();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevron);
    EXPECT_TRUE(view.model().expanded().contains(first));
    ASSERT_TRUE(list.isMovingRows());
    QVariantAnimation* motion = list.rowMotion();
    motion->pause();
    motion->setCurrentTime(motion->duration() / 4);
    EXPECT_GT(list.chevronTurn(0, true), 0.2);
    EXPECT_LT(list.chevronTurn(0, true), 0.95);
    savePicture(view, QStringLiteral("recommendations-opening"));
    motion->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(0, true), 1);

    // Closing moves too; the arrow keys move the rows as the chevron does.
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_EQ(app().selectedRecommendationGroup(), first);
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_FALSE(view.model().expanded().contains(first));
    EXPECT_TRUE(list.isMovingRows());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(0, false), 0);

    testing::StillStyle still;
    list.setStyle(&still);
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_TRUE(view.model().expanded().contains(first));
    EXPECT_FALSE(list.isMovingRows());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevron);
    EXPECT_FALSE(view.model().expanded().contains(first));
    EXPECT_FALSE(list.isMovingRows());
    list.setStyle(nullptr);
}

TEST_F(RecommendationsViewTest, EverythingReviewedShowsTheEmptyStateWithTheSwitch)
{
    RecommendationsView view(app(), actions_);
    view.show();
    std::vector<CategoryInstance> everything;
    for (const Recommendation& group : view.model().groups()) {
        everything.insert(everything.end(), group.instances.begin(), group.instances.end());
    }
    app().markInstancesReviewed(everything);
    EXPECT_TRUE(view.showsEmptyState());
    // The switch is the pane's toolbar item, which a window shows while the pane is shown.
    EXPECT_EQ(paneToolbarItems(view), &view.showReviewedSwitch());
    savePicture(view, QStringLiteral("recommendations-offscreen-all-reviewed"));
    view.showReviewedSwitch().setChecked(true);
    EXPECT_FALSE(view.showsEmptyState());
    EXPECT_TRUE(view.model().showReviewed());
    view.resize(700, 500);
    view.model().toggleExpanded(view.model().groups().front().rule.id);
    savePicture(view, QStringLiteral("recommendations-offscreen-reviewed-shown"));
}

TEST_F(RecommendationsViewTest, TheSummaryPaneSelectsSeveralRowsAndShowsItsHeader)
{
    const Recommendation group = app().recommendations(false).front();
    RecommendationSummaryView view(app(), group.rule.id, actions_);
    view.resize(700, 500);
    view.show();
    ASSERT_FALSE(view.showsEmptyState());
    ASSERT_GE(group.instances.size(), 2U);
    const auto* sentence = view.findChild<QLabel*>(QStringLiteral("freeSpaceSentence"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text(), view.model().header()->sentence);
    EXPECT_FALSE(view.findChild<QLabel*>(QStringLiteral("reviewedNote"))->isVisible());
    EXPECT_EQ(view.findChild<QToolButton*>(QStringLiteral("learnMore"))->isVisible(),
        view.model().header()->learnMoreAddress.has_value());

    RecommendationSummaryList& list = view.list();
    list.setFocus();
    QTest::keyClick(&list, Qt::Key_Down);
    ASSERT_TRUE(app().target());
    EXPECT_EQ(app().target()->path, group.instances[0].path);
    QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(app().target()->path, group.instances[1].path);
    ASSERT_EQ(app().multiSelection().size(), 2U);
    EXPECT_EQ(app().multiSelection()[0].path, group.instances[0].path);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(stagings_, 1);

    // Marking a row reviewed keeps it listed and adds the note.
    app().markInstancesReviewed({group.instances[0]});
    EXPECT_TRUE(view.findChild<QLabel*>(QStringLiteral("reviewedNote"))->isVisible());
    EXPECT_EQ(view.model().rowCount(), static_cast<int>(group.instances.size()));
    savePicture(view, QStringLiteral("recommendation-offscreen-one-reviewed"));

    view.hide();
    EXPECT_TRUE(app().multiSelection().empty());

    RecommendationSummaryView nothing(app(), "no.such.rule", actions_);
    EXPECT_TRUE(nothing.showsEmptyState());
}

// A reviewed row listed with "Show reviewed" says so after its name and size, in the outline and in the
// recommendation's own pane; a row not reviewed says only where it is.
TEST_F(RecommendationsViewTest, AReviewedRowSaysSo)
{
    const Recommendation group = app().recommendations(false).front();
    ASSERT_GE(group.instances.size(), 2U);
    app().markInstancesReviewed({group.instances[0]});
    RecommendationsView view(app(), actions_);
    view.model().setShowReviewed(true);
    view.model().toggleExpanded(group.rule.id);
    RecommendationSummaryView pane(app(), group.rule.id, actions_);
    const auto description = [](QAbstractItemView& list, int row) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(&list);
        QAccessibleInterface* child = read != nullptr ? read->child(row) : nullptr;
        return child != nullptr ? child->text(QAccessible::Description) : QString();
    };
    const int reviewed = view.model().rowOf(RowID::instance(group.instances[0].path));
    const int pending = view.model().rowOf(RowID::instance(group.instances[1].path));
    ASSERT_GE(reviewed, 0);
    ASSERT_GE(pending, 0);
    EXPECT_TRUE(description(view.list(), reviewed).contains(QStringLiteral("Reviewed, ~/")))
        << description(view.list(), reviewed).toStdString();
    EXPECT_FALSE(description(view.list(), pending).contains(QStringLiteral("Reviewed")));
    EXPECT_TRUE(
        description(pane.list(), pane.model().rowOf(group.instances[0].path)).contains(QStringLiteral("Reviewed, ~/")));
    EXPECT_FALSE(
        description(pane.list(), pane.model().rowOf(group.instances[1].path)).contains(QStringLiteral("Reviewed")));
}

// The header is the first thing in the pane's one scroll: a row the keyboard reaches below the fold
// scrolls into view, and the header scrolls away above it.
TEST_F(RecommendationsViewTest, TheSummaryHeaderScrollsWithTheRows)
{
    const Recommendation group = app().recommendations(false).front();
    RecommendationSummaryView view(app(), group.rule.id, actions_);
    RecommendationSummaryList& list = view.list();
    const auto* header = view.findChild<QWidget*>(QStringLiteral("recommendationHeader"));
    const auto* pane = view.findChild<HeaderedListScroller*>(QStringLiteral("recommendationScroller"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(pane, nullptr);
    view.resize(600, 200);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_GE(view.model().rowCount(), 2);
    // One scroll bar for the header and the rows.
    ASSERT_GT(pane->scrollBar().maximum(), 0);

    const auto shown = [&](const QModelIndex& index) {
        const QRect row = list.visualRect(index);
        const QRect inPane(list.viewport()->mapTo(pane, row.topLeft()), row.size());
        return list.viewport()->geometry().translated(list.pos()).contains(inPane) && pane->rect().contains(inPane);
    };
    const QModelIndex last = view.model().index(view.model().rowCount() - 1);
    EXPECT_FALSE(shown(last));
    list.setFocus();
    const int headerTop = header->mapTo(&view, QPoint()).y();
    for (int row = 0; row < view.model().rowCount(); ++row) {
        QTest::keyClick(&list, Qt::Key_Down);
    }
    EXPECT_EQ(list.currentIndex(), last);
    EXPECT_TRUE(shown(last));
    EXPECT_LT(header->mapTo(&view, QPoint()).y(), headerTop);

    // Back at the first row, then the pane scrolled to its top: the header shows again above the rows.
    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_TRUE(shown(view.model().index(0)));
    pane->scrollBar().setValue(0);
    EXPECT_EQ(header->mapTo(&view, QPoint()).y(), headerTop);
    EXPECT_GE(list.mapTo(&view, QPoint()).y(), headerTop + header->height());
}

// A recommendation of 500,000 instances, more rows than a widget may be tall (the limit is some 16.8 million
// pixels, 480,000 rows of this test's 35): the last rows are reached
// by the keyboard and by the scroll bar, and painted.
TEST_F(RecommendationsViewTest, EveryRowOfAHugeRecommendationShows)
{
    constexpr int instances = 500'000;
    // Rotated logs: files side by side in one folder, quick to scan.
    VirtualFSBuilder builder("/var", 1);
    for (int index = 0; index < instances; ++index) {
        builder.addFile("/var/log/syslog." + std::to_string(100000 + index) + ".gz", 4096);
    }
    testing::TemporaryHome home;
    std::filesystem::create_directories(home.folder() / "tmp");
    const EnvironmentMap environment {{"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()},
        {"TMPDIR", home.folder() / "tmp"}, {"XDG_DATA_DIRS", home.folder() / "share"}};
    AppModel huge(AppPaths::fromEnvironment(environment),
        std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
    huge.session().scanWithCompletion("/var");
    ASSERT_TRUE(testing::waitForSignal(&huge.session(), &ScanSessionModel::scanFinished, 120'000));

    RecommendationSummaryView view(huge, "logs.linux.rotated", actions_);
    view.resize(600, 400);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_EQ(view.model().rowCount(), instances);
    RecommendationSummaryList& list = view.list();
    auto* pane = view.findChild<HeaderedListScroller*>(QStringLiteral("recommendationScroller"));
    ASSERT_NE(pane, nullptr);
    EXPECT_GT(static_cast<qint64>(instances) * list.rowHeight(), QWIDGETSIZE_MAX);

    // Whether the row is in view, and drawn: its part of the pane's picture holds more than the background.
    const auto painted = [&](int row) {
        const QRect rect = list.visualRect(view.model().index(row));
        if (!list.viewport()->rect().contains(rect)
            || !pane->rect().contains(list.viewport()->mapTo(pane, rect.topLeft()))) {
            return false;
        }
        const QImage picture = list.viewport()->grab(rect).toImage();
        const QRgb background = picture.pixel(picture.width() - 1, 0);
        int marks = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                marks += picture.pixel(x, y) != background ? 1 : 0;
            }
        }
        return marks > 20;
    };
    list.setFocus();
    // The first key takes the list to its first row; End then to its last.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_End);
    EXPECT_EQ(list.currentIndex().row(), instances - 1);
    EXPECT_TRUE(painted(instances - 1));
    EXPECT_TRUE(painted(instances - 2));

    QTest::keyClick(&list, Qt::Key_Home);
    EXPECT_TRUE(painted(0));
    pane->scrollBar().setValue(pane->scrollBar().maximum());
    EXPECT_TRUE(painted(instances - 1));
}

} // namespace
} // namespace bytemere
