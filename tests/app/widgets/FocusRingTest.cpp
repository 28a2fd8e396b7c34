// The focus ring: its colours against the style's light palette, where it is drawn, and when it shows.
#include "app/model/common/FocusRingColors.h"
#include "app/model/common/LabelContrast.h"
#include "app/widgets/FocusRing.h"

#include "tests/support/QtWidgets.h"

#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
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

} // namespace
} // namespace bytemere
