#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/widgets/WindowPlacement.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/SidebarView.h"
#include "app/windows/WindowManager.h"

#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/app/windows/LaunchedApp.h"

#include <QLabel>
#include <QListWidgetItem>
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

} // namespace
} // namespace bytemere
