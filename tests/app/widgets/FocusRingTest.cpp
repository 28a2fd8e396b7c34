// The focus ring: its colours against the style's light palette, where it is drawn, and when it shows.
#include "app/model/common/FocusRingColors.h"
#include "app/model/common/LabelContrast.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/FocusRingStyle.h"

#include "tests/support/QtWidgets.h"

#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

RgbColor toRgb(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), 1};
}

// The palette the program runs with on a desktop without a theme of its own.
QPalette lightPalette()
{
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

TEST(FocusRingTest, TheRingStandsOutFromTheSelectedRowThePlainRowAndTheWindow)
{
    testing::widgetApplication();
    const QPalette palette = lightPalette();
    const FocusRingColors ring = focusRingColors(toRgb(palette.color(QPalette::Active, QPalette::Highlight)));
    struct Case {
        const char* surface;
        QPalette::ColorRole role;
    };
    for (const Case& c : {Case {"selected row", QPalette::Highlight}, Case {"plain row", QPalette::Base},
             Case {"alternate row", QPalette::AlternateBase}, Case {"window background", QPalette::Window},
             Case {"button", QPalette::Button}}) {
        SCOPED_TRACE(c.surface);
        EXPECT_GE(focusRingContrast(ring, toRgb(palette.color(QPalette::Active, c.role))), minimumFocusContrast);
    }
}

// Painted on a selected row: the dark line on the row's edge, the white one just inside, and no more.
TEST(FocusRingTest, TheRingIsTwoLinesOnTheEdgeOfWhatItSurrounds)
{
    testing::widgetApplication();
    const QPalette palette = lightPalette();
    const QColor row = palette.color(QPalette::Active, QPalette::Highlight);
    QImage image(200, 24, QImage::Format_RGB32);
    image.fill(row);
    {
        QPainter painter(&image);
        paintFocusRing(painter, QRectF(image.rect()), palette, 3);
    }
    const FocusRingColors ring = focusRingColors(toRgb(row));
    const int middle = image.height() / 2;
    for (const QPoint& edge : {QPoint(0, middle), QPoint(1, middle), QPoint(100, 0), QPoint(100, 23)}) {
        EXPECT_EQ(image.pixelColor(edge).rgb(),
            QColor::fromRgbF(static_cast<float>(ring.outer.red), static_cast<float>(ring.outer.green),
                static_cast<float>(ring.outer.blue))
                .rgb())
            << edge.x() << "," << edge.y();
    }
    EXPECT_EQ(image.pixelColor(2, middle), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(100, 2), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(3, middle), row);
    EXPECT_EQ(image.pixelColor(100, middle), row);
    EXPECT_GE(contrastRatio(toRgb(image.pixelColor(2, middle)), toRgb(row)), minimumFocusContrast);
}

// A control shows the ring while it holds the focus, unless a click gave it: a window's first focus, a
// list taking the keyboard after a scan and Tab all show it.
TEST(FocusRingTest, TheRingShowsUnlessAClickGaveTheFocus)
{
    testing::widgetApplication();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    auto* ringed = new QPushButton(QStringLiteral("Ringed"), &window);
    layout->addWidget(other);
    layout->addWidget(ringed);
    showFocusRing(*ringed);
    const auto overlay = [&]() -> QWidget* {
        const QList<QWidget*> children = ringed->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return children.size() == 1 ? children.front() : nullptr;
    };
    ASSERT_NE(overlay(), nullptr);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    struct Step {
        QPushButton* focus;
        Qt::FocusReason reason;
        bool shows;
    };
    for (const Step& step : {Step {ringed, Qt::OtherFocusReason, true}, Step {other, Qt::TabFocusReason, false},
             Step {ringed, Qt::MouseFocusReason, false}, Step {other, Qt::MouseFocusReason, false},
             Step {ringed, Qt::TabFocusReason, true}, Step {other, Qt::BacktabFocusReason, false},
             Step {ringed, Qt::ActiveWindowFocusReason, true}}) {
        SCOPED_TRACE(static_cast<int>(step.reason));
        step.focus->setFocus(step.reason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return step.focus->hasFocus(); }));
        EXPECT_EQ(showsFocus(*ringed), step.shows);
        EXPECT_EQ(overlay()->isVisible(), step.shows);
        if (step.shows) {
            EXPECT_EQ(overlay()->geometry(), ringed->rect());
        }
    }
}

// How many pixels of `widget` are the ring's dark line.
int ringPixels(QWidget& widget)
{
    const QColor highlight = widget.palette().color(QPalette::Active, QPalette::Highlight);
    const FocusRingColors ring = focusRingColors(toRgb(highlight));
    const QRgb outer = QColor::fromRgbF(static_cast<float>(ring.outer.red), static_cast<float>(ring.outer.green),
        static_cast<float>(ring.outer.blue))
                           .rgb();
    const QImage picture = widget.grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            count += picture.pixel(x, y) == outer ? 1 : 0;
        }
    }
    return count;
}

// The style's own frames (a tab, a check box) show on a window's first focus as they do after a Tab, and
// not where a click gave the focus.
TEST(FocusRingTest, TheStylesFramesShowOnTheWindowsFirstFocus)
{
    testing::widgetApplication();
    FocusRingStyle style;
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabBar(&window);
    tabs->addTab(QStringLiteral("General"));
    tabs->addTab(QStringLiteral("Recognizers"));
    tabs->setFocusPolicy(Qt::StrongFocus);
    auto* button = new QCheckBox(QStringLiteral("Check box"), &window);
    layout->addWidget(tabs);
    layout->addWidget(button);
    tabs->setStyle(&style);
    button->setStyle(&style);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->hasFocus(); }));
    EXPECT_GT(ringPixels(*tabs), 20);
    EXPECT_EQ(ringPixels(*button), 0);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(button->hasFocus());
    EXPECT_EQ(ringPixels(*button), 0);
    EXPECT_EQ(ringPixels(*tabs), 0);
    tabs->setFocus(Qt::OtherFocusReason);
    EXPECT_GT(ringPixels(*tabs), 20);
    button->setFocus(Qt::OtherFocusReason);
    EXPECT_GT(ringPixels(*button), 20);
    EXPECT_EQ(ringPixels(*tabs), 0);
    tabs->setStyle(nullptr);
    button->setStyle(nullptr);
}

} // namespace
} // namespace bytemere
