#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/staging/RemovalConfirmation.h"
#include "app/widgets/WindowPlacement.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SidebarView.h"
#include "app/windows/UnreadableFoldersView.h"
#include "app/windows/WindowManager.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QLabel>
#include <QListWidgetItem>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(WindowPlacement, AWindowNeverAsksForMoreThanTheScreenOffers)
{
    using windowPlacement::bounded;
    using windowPlacement::centred;
    const QSize frame = windowPlacement::frameAllowance;
    struct Case {
        QRect available;
        QSize wanted;
        QSize size;
    };
    const Case cases[] = {
        // 1920×1080 at 200%: the main window's 1100 × 618 and its minimum of 900 × 618 give way in height.
        {QRect(0, 0, 960, 540), QSize(1100, 618), QSize(960, 540) - frame},
        {QRect(0, 0, 960, 540), QSize(900, 618), QSize(900, 540 - frame.height())},
        // A panel at the top of a large screen: room to spare, the wanted size stays.
        {QRect(0, 32, 1920, 1048), QSize(1100, 618), QSize(1100, 618)},
        // No screen: nothing to fit.
        {QRect(), QSize(1100, 618), QSize(1100, 618)},
    };
    for (const Case& c : cases) {
        const QSize size = bounded(c.wanted, c.available);
        EXPECT_EQ(size, c.size) << c.available.width() << "×" << c.available.height();
        if (!c.available.isEmpty()) {
            EXPECT_TRUE(c.available.contains(QRect(centred(size, c.available), size)));
        }
    }
    // Larger than its screen all the same (a fixed size): its top-left corner stays on the screen.
    EXPECT_EQ(centred(QSize(1000, 700), QRect(100, 30, 960, 540)), QPoint(100, 30));
    EXPECT_EQ(centred(QSize(500, 300), QRect(100, 30, 960, 540)), QPoint(330, 150));
}

// A window opened over another is centred on it, and kept on the available area with its frame.
TEST(WindowPlacement, AWindowOverAnotherIsCentredOnItAndStaysOnTheScreen)
{
    using windowPlacement::centredOver;
    const QSize frame = windowPlacement::frameAllowance;
    const QRect screen(0, 0, 960, 540);
    struct Case {
        QRect over;
        QSize size;
        QPoint at;
    };
    const Case cases[] = {
        // Over a window in the middle: centred.
        {QRect(100, 50, 700, 440), QSize(300, 200), QPoint(300, 170)},
        // Over a window at the right edge: pushed back so that its frame stays on the screen.
        {QRect(700, 300, 260, 240), QSize(400, 300), QPoint(960 - 400 - frame.width(), 540 - 300 - frame.height())},
        // Over a window off the top-left corner: at the corner.
        {QRect(-200, -100, 300, 200), QSize(400, 300), QPoint(0, 0)},
        // Larger than the screen: its top-left corner on it.
        {QRect(0, 0, 960, 540), QSize(1200, 700), QPoint(0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(centredOver(c.size, c.over, screen), c.at) << c.over.x() << "," << c.over.y();
    }
    // No screen: only centred.
    EXPECT_EQ(centredOver(QSize(100, 100), QRect(0, 0, 300, 300), QRect()), QPoint(100, 100));
}

class SmallScreenTest : public testing::LaunchedApp {
protected:
    static void settle()
    {
        // Each pass lays out one more level of the window, from its rows up.
        for (int pass = 0; pass < 8; ++pass) {
            QCoreApplication::processEvents();
        }
    }
};

// The window and its minimum fit the screen, and the columns give way. ctest runs this on a display of
// 1920 × 1080 at 200% too (app_windows_at_200), whose 960 × 540 is smaller than the window's ideal and
// minimum sizes.
TEST_F(SmallScreenTest, TheMainWindowFitsTheScreen)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    const QRect available = window->screen()->availableGeometry();
    window->show();
    settle();
    const QSize room = windowPlacement::room(available);
    EXPECT_LE(window->minimumSize().width(), room.width());
    EXPECT_LE(window->minimumSize().height(), room.height());
    EXPECT_LE(window->minimumSizeHint().height(), room.height()) << "the columns' own minimums fit too";
    EXPECT_TRUE(available.contains(window->geometry()))
        << window->geometry().x() << "," << window->geometry().y() << " " << window->width() << "×" << window->height();
    // Everything in the window is inside it: the footer's buttons and the inspector's foot.
    EXPECT_TRUE(window->rect().contains(QRect(window->footer()->mapTo(window, QPoint()), window->footer()->size())));
    EXPECT_LE(window->splitter()->height(), window->height());
    window->close();
}

// With more rows than the sidebar can show, a scroll bar takes room from the rows: the names give way,
// and every size keeps its unit.
TEST_F(SmallScreenTest, SidebarSizesKeepTheirUnitWhenAScrollBarAppears)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    window->show();
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    settle();
    // At its narrowest, and short enough for a scroll bar, whatever the screen.
    window->sidebarColumn()->setFixedSize(MainWindow::sidebarMinimumWidth, 160);
    settle();
    ASSERT_TRUE(sidebar->verticalScrollBar()->isVisible());

    int sizes = 0;
    for (int i = 0; i < sidebar->count(); ++i) {
        QWidget* row = sidebar->itemWidget(sidebar->item(i));
        auto* size = row != nullptr ? row->findChild<QLabel*>(QStringLiteral("size")) : nullptr;
        if (size == nullptr || size->text().isEmpty()) {
            continue;
        }
        ++sizes;
        const std::string shown = size->text().toStdString();
        EXPECT_GE(size->width(), size->sizeHint().width()) << shown;
        // Inside the part of the list that shows rows, not under the scroll bar.
        const QRect onViewport(size->mapTo(sidebar->viewport(), QPoint()), size->size());
        EXPECT_LE(onViewport.right(), sidebar->viewport()->rect().right()) << shown;
    }
    EXPECT_GT(sizes, 3);
    window->close();
}

// Every sheet fits the screen it opens on, and the settings window opens over the main window. ctest runs
// this at 200% on 1920 × 1080 too (960 × 540), where the recognizer's sheet asked for more height than
// the screen has.
TEST_F(SmallScreenTest, EverySheetFitsTheScreenAndSettingsOpenOverTheMainWindow)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    window->show();
    settle();
    AppModel& model = app->app();
    const QRect available = window->screen()->availableGeometry();
    const QSize room = windowPlacement::room(available);
    ASSERT_FALSE(model.builtInRules().empty());
    const StagingModel::PendingRemoval removal {{"/Users/dev/Library/Caches"}, RemovalMethod::moveToTrash,
        QStringLiteral("Move \u201CCaches\u201D to the Trash?"), QStringLiteral("You can put it back.")};
    window->showUnreadableFolders();
    const std::vector<std::pair<std::string, QPointer<QWidget>>> sheets {
        {"recognizer", openRecognizerDetailSheet(window, model, model.builtInRules().front())},
        {"new recognizer", openCreateRecognizerSheet(window, model)},
        {"unreadable folders", window->unreadableSheet()},
        {"removal", openRemovalConfirmation(removal, window, [](bool) {})},
        {"settings", app->windows().open(WindowID::settings)},
    };
    settle();
    for (const auto& [name, sheet] : sheets) {
        ASSERT_FALSE(sheet.isNull()) << name;
        EXPECT_TRUE(sheet->isVisible()) << name;
        EXPECT_LE(sheet->width(), room.width()) << name;
        EXPECT_LE(sheet->height(), room.height()) << name << ": " << sheet->height() << " of " << room.height();
        EXPECT_TRUE(available.contains(sheet->geometry()))
            << name << " at " << sheet->x() << "," << sheet->y() << " " << sheet->width() << "×" << sheet->height();
    }
    QWidget* settings = sheets.back().second;
    const QPoint expected = windowPlacement::centredOver(settings->size(), window->frameGeometry(), available);
    EXPECT_EQ(settings->pos(), expected) << settings->x() << "," << settings->y();
    for (const auto& [name, sheet] : sheets) {
        if (!sheet.isNull()) {
            sheet->close();
        }
    }
    settle();
    window->close();
}

// The sidebar keeps its width whatever the detail column shows, with the window at its own minimum width
// or wider (at 200% on 1920 × 1080 it is a little wider); the columns give way only on a screen narrower
// than that.
TEST_F(SmallScreenTest, TheSidebarKeepsItsWidthBetweenViews)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    window->show();
    settle();
    if (window->width() < MainWindow::minimumWidth) {
        window->resize(MainWindow::minimumWidth, window->height());
        settle();
    }
    AppModel& model = app->app();
    const int width = window->sidebarColumn()->width();
    const std::vector<std::pair<std::string, std::optional<SidebarItem>>> selections {
        {"Staged, empty", SidebarItem::staged()},
        {"Home", SidebarItem::places()},
        {"Recommendations", SidebarItem::recommendations()},
        {"a recommendation", SidebarItem::forRecommendation("build.node.modules")},
        {"a category", SidebarItem::forCategory(FileCategory::appCaches)},
        {"Home again", SidebarItem::places()},
    };
    for (const auto& [name, selection] : selections) {
        model.setSidebarSelection(selection);
        settle();
        EXPECT_EQ(window->sidebarColumn()->width(), width) << name;
    }

    // The empty Staged view's text wraps to the narrower column, every line of it shown.
    model.setSidebarSelection(SidebarItem::staged());
    settle();
    const auto* placeholder = window->detailView()->findChild<QWidget*>(QStringLiteral("stagedPlaceholder"));
    ASSERT_NE(placeholder, nullptr);
    const QLabel* description = nullptr;
    for (const QLabel* label : placeholder->findChildren<QLabel*>()) {
        if (label->wordWrap()) {
            description = label;
        }
    }
    ASSERT_NE(description, nullptr);
    EXPECT_GE(description->height(), description->heightForWidth(description->width()));
    EXPECT_LE(description->width(), placeholder->width());

    // With items staged as well.
    model.staging().stage({{"/Users/dev/Library/Caches", QStringLiteral("Caches"), 1, true, std::nullopt,
        SafetyClass::regenerable, false}});
    settle();
    EXPECT_EQ(window->sidebarColumn()->width(), width) << "Staged, with an item";
    window->close();
}

} // namespace
} // namespace bytemere
