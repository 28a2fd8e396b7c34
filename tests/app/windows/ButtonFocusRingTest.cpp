// Push and tool buttons show the same two-line ring as every other control when the keyboard reaches
// them, with the application's own style, at whatever scale the display has: ctest runs this at 100%
// (app_windows) and at 200% (app_windows_at_200). A picture of each ring is saved for people to look at
// (when BYTEMERE_SCREENSHOT_DIR names a folder).
#include "app/model/common/FocusRingColors.h"
#include "app/widgets/FocusRingStyle.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ModePicker.h"
#include "app/windows/ScanStatusFooter.h"

#include "tests/app/windows/LaunchedApp.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class ButtonFocusRingTest : public testing::LaunchedApp {
protected:
    // The style the program runs with, for this test's windows only.
    ButtonFocusRingTest() { QApplication::setStyle(new FocusRingStyle); }
    ~ButtonFocusRingTest() override { QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion"))); }

    ButtonFocusRingTest(const ButtonFocusRingTest&) = delete;
    ButtonFocusRingTest& operator=(const ButtonFocusRingTest&) = delete;
};

QRgb rgb(const RgbColor& color)
{
    return QColor::fromRgbF(
        static_cast<float>(color.red), static_cast<float>(color.green), static_cast<float>(color.blue))
        .rgb();
}

TEST_F(ButtonFocusRingTest, EveryButtonTheKeyboardReachesShowsTheRing)
{
    const std::unique_ptr<BytemereApp> app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    const QColor highlight = window->palette().color(QPalette::Active, QPalette::Highlight);
    const FocusRingColors ring = focusRingColors({highlight.redF(), highlight.greenF(), highlight.blueF(), 1});
    const QRgb outer = rgb(ring.outer);
    const QRgb inner = rgb(ring.inner);

    struct Case {
        QString name;
        QAbstractButton* button;
    };
    const Case cases[] = {
        {QStringLiteral("rescan"), window->footer()->rescanButton()},
        {QStringLiteral("view-picker-segment"), window->modePicker()->findChild<QToolButton*>(QStringLiteral("Tree"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(c.button, nullptr);
        ASSERT_TRUE(c.button->isVisible());
        c.button->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return c.button->hasFocus(); }));

        // The button and a margin around it, as the window shows them, in the display's pixels.
        constexpr int margin = 6;
        const QRect around(c.button->mapTo(window, QPoint(0, 0)) - QPoint(margin, margin),
            c.button->size() + QSize(2 * margin, 2 * margin));
        const QImage crop = window->grab(around).toImage();
        const qreal scale = crop.devicePixelRatio();
        if (const QByteArray folder = qgetenv("BYTEMERE_SCREENSHOT_DIR"); !folder.isEmpty()) {
            const QString pictures = QString::fromLocal8Bit(folder) + QStringLiteral("/focus-ring");
            QDir().mkpath(pictures);
            crop.save(pictures + QStringLiteral("/") + c.name + QStringLiteral("@") + QString::number(scale)
                + QStringLiteral("x.png"));
        }

        // Across the middle of the top edge and of the left edge, from outside the button inwards: no ring
        // outside, two pixels of the dark line (each a pixel of the window), one of the white line.
        const int edge = qRound(margin * scale);
        const int dark = qRound(2 * scale);
        const int white = qRound(1 * scale);
        const int middleX = crop.width() / 2;
        const int middleY = crop.height() / 2;
        EXPECT_NE(crop.pixel(middleX, edge - 1), outer);
        EXPECT_NE(crop.pixel(edge - 1, middleY), outer);
        for (int step = 0; step < dark; ++step) {
            EXPECT_EQ(crop.pixel(middleX, edge + step), outer) << "top, " << step;
            EXPECT_EQ(crop.pixel(edge + step, middleY), outer) << "left, " << step;
        }
        for (int step = dark; step < dark + white; ++step) {
            EXPECT_EQ(crop.pixel(middleX, edge + step), inner) << "top, " << step;
            EXPECT_EQ(crop.pixel(edge + step, middleY), inner) << "left, " << step;
        }
    }
}

} // namespace
} // namespace bytemere
