/*
 * Checks the symbol icons the views draw: every name in usedSymbols must resolve to an icon with
 * visible pixels, the symbol table and categorySymbol must hold nothing outside that list, and
 * symbolPixmap must tint, size, cache and place its picture consistently. The fixture creates one
 * QApplication for the whole suite before any test runs. The helpers hasInk, inkColour and
 * inkBounds each convert a pixmap to ARGB32 and scan it row by row, so the tests judge output by
 * its pixels' alpha and colour.
 */
#include "app/model/common/CategoryPalette.h"
#include "app/platform/SymbolIcon.h"

#include <QApplication>
#include <QImage>

#include <cmath>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Every symbol name the application's views use.
const QStringList usedSymbols {
    // categories
    "hammer",
    "shippingbox",
    "cpu",
    "wrench.and.screwdriver",
    "arrow.triangle.branch",
    "brain",
    "macwindow",
    "cube.box",
    "clock.arrow.circlepath",
    "doc.text",
    "folder.badge.gearshape",
    "app",
    "photo",
    "camera.viewfinder",
    "doc",
    "archivebox",
    "envelope",
    "externaldrive.badge.timemachine",
    "trash",
    "gearshape.2",
    "eye.slash",
    "questionmark.folder",
    // safety classes, staged risks, badges
    "lock.shield",
    "arrow.clockwise",
    "shield.lefthalf.filled",
    "person.crop.circle",
    "questionmark.circle",
    "checkmark.circle.fill",
    "trash.circle.fill",
    "trash.circle",
    "xmark.circle.fill",
    // explanation sources
    "checkmark.seal",
    "magnifyingglass",
    "sparkles",
    "questionmark",
    // inspector, details, multiple selection
    "ellipsis.circle",
    "sidebar.right",
    "folder.fill",
    "doc.fill",
    "checkmark.circle",
    "arrow.up.forward.app",
    "square.stack.fill",
    // welcome window, sidebar, scope bar, footer, unreadable folders
    "house",
    "internaldrive",
    "externaldrive",
    "chevron.right",
    "checklist",
    "arrow.up.left",
    "exclamationmark.triangle.fill",
    "lock.fill",
    // tree rows, peek, instance icon
    "folder",
    "doc.on.doc",
    "hourglass",
    "icloud",
    "lock",
    // recommendations, recognizers, settings
    "arrow.up.right.square",
    "gearshape",
    "text.magnifyingglass",
    "plus",
};

class SymbolIconTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test. argc and argv are static because QApplication keeps
    // referring to them after its constructor returns, so they must outlive it.
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        // Another suite in the same process may already have made the application, and only one
        // may exist, so one is made only when none is there.
        if (QApplication::instance() == nullptr) {
            // Never destroyed: Qt's own globals go first at exit, and a static application would outlive them.
            new QApplication(argc, argv);
        }
    }
};

// True at the first pixel with any nonzero alpha, so even a faint antialiased edge counts; a null
// or fully transparent pixmap gives false. Converting to ARGB32 makes qAlpha read a real alpha
// channel whatever format the pixmap was stored in.
bool hasInk(const QPixmap& pixmap)
{
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                return true;
            }
        }
    }
    return false;
}

TEST_F(SymbolIconTest, EverySymbolTheViewsUseDrawsSomething)
{
    for (const QString& name : usedSymbols) {
        const QIcon icon = symbolIcon(name);
        // ASSERT rather than EXPECT: a null icon ends the test at the first bad name instead of
        // going on to ask it for a pixmap.
        ASSERT_FALSE(icon.isNull()) << name.toStdString();
        EXPECT_TRUE(hasInk(icon.pixmap(16, 16))) << name.toStdString();
    }
}

TEST_F(SymbolIconTest, TheTableHoldsNoUnusedOrUnresolvableName)
{
    // The check the other way round: each name the table knows must appear in the list above and
    // must resolve, so a table entry no view uses fails here.
    for (const QString& name : symbolNames()) {
        EXPECT_TRUE(usedSymbols.contains(name)) << name.toStdString();
        EXPECT_FALSE(symbolIcon(name).isNull()) << name.toStdString();
    }
    // Category symbols come through categorySymbol, so each category is checked on its own and
    // named by caseName on failure.
    for (const FileCategory category : allFileCategories) {
        EXPECT_TRUE(usedSymbols.contains(categorySymbol(category))) << caseName(category);
    }
    EXPECT_TRUE(symbolIcon(QStringLiteral("no.such.symbol")).isNull());
    EXPECT_TRUE(symbolIcon(QString()).isNull());
}

TEST_F(SymbolIconTest, TintedPixmapKeepsTheShapeInOneColour)
{
    const QColor orange(255, 149, 0);
    // Size 16 at ratio 2 asks for 32 by 32 device pixels that still lay out as 16 by 16.
    const QPixmap pixmap = symbolPixmap(QStringLiteral("trash"), 16, orange, 2);
    ASSERT_FALSE(pixmap.isNull());
    EXPECT_EQ(pixmap.size(), QSize(32, 32));
    EXPECT_EQ(pixmap.devicePixelRatio(), 2);
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Only fully opaque pixels are compared, so antialiased edges with partial alpha take
            // no part in the colour check.
            if (qAlpha(pixel) == 255) {
                ++inked;
                EXPECT_EQ(QColor(pixel).rgb(), orange.rgb());
            }
        }
    }
    // Guards against a vacuous pass: a picture with no opaque pixel would satisfy every colour
    // check above.
    EXPECT_GT(inked, 0);
    // An unknown name and a zero size each give a null pixmap; the ratio is left to its default
    // here.
    EXPECT_TRUE(symbolPixmap(QStringLiteral("no.such.symbol"), 16, orange).isNull());
    EXPECT_TRUE(symbolPixmap(QStringLiteral("trash"), 0, orange).isNull());
}

// The colour of the symbol's fully covered pixels; invalid when there is none.
QColor inkColour(const QPixmap& pixmap)
{
    // Scans from the top left, row by row, and returns the first pixel with alpha 255; the default
    // QColor returned otherwise is invalid.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) == 255) {
                return QColor(image.pixel(x, y));
            }
        }
    }
    return {};
}

TEST_F(SymbolIconTest, TheCachedPictureFollowsColourRatioAndSize)
{
    const QColor orange(255, 149, 0);
    const QColor green(52, 199, 89);
    const QPixmap first = symbolPixmap(QStringLiteral("trash"), 16, orange, 1);
    // Asked again the same way, the same picture comes back rather than a new rendering.
    EXPECT_EQ(symbolPixmap(QStringLiteral("trash"), 16, orange, 1).cacheKey(), first.cacheKey());

    const QPixmap recoloured = symbolPixmap(QStringLiteral("trash"), 16, green, 1);
    EXPECT_EQ(inkColour(first).rgb(), orange.rgb());
    EXPECT_EQ(inkColour(recoloured).rgb(), green.rgb());
    QColor faded = orange;
    faded.setAlphaF(0.5F);
    // Only the alpha differs from orange here, and the key must still differ, so the colour's
    // alpha is part of what the cache tells apart.
    EXPECT_NE(symbolPixmap(QStringLiteral("trash"), 16, faded, 1).cacheKey(), first.cacheKey());

    const QPixmap sharp = symbolPixmap(QStringLiteral("trash"), 16, orange, 2);
    EXPECT_EQ(sharp.size(), QSize(32, 32));
    EXPECT_EQ(sharp.devicePixelRatio(), 2);
    // Device size is the logical size times the ratio: 16 × 1.5 gives 24 by 24, while 20 at ratio
    // 1 stays 20 by 20.
    EXPECT_EQ(symbolPixmap(QStringLiteral("trash"), 16, orange, 1.5).size(), QSize(24, 24));
    EXPECT_EQ(symbolPixmap(QStringLiteral("trash"), 20, orange, 1).size(), QSize(20, 20));
    EXPECT_EQ(symbolPixmap(QStringLiteral("trash"), 16, orange, 1).size(), QSize(16, 16));
}

// The bounds of the symbol's ink, in device pixels.
QRect inkBounds(const QPixmap& pixmap)
{
    // Unites one-pixel rectangles over every pixel with any alpha; the default QRect is null and
    // uniting with it yields the other rectangle, so the first ink pixel starts the bounds.
    // Nothing inked gives an empty rectangle.
    const QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// At every ratio, whatever the application's own (ctest runs this at 200% too, app_platform_at_200),
// a symbol fills the same part of its square: not a quarter of it, nor a corner.
TEST_F(SymbolIconTest, ASymbolFillsItsSquareAtEveryPixelRatio)
{
    const QColor ink(0, 0, 0);
    for (const QString& name : {QStringLiteral("folder"), QStringLiteral("house"), QStringLiteral("hourglass")}) {
        const QRect plain = inkBounds(symbolPixmap(name, 16, ink, 1));
        ASSERT_FALSE(plain.isEmpty()) << name.toStdString();
        for (const qreal ratio : {1.0, 2.0, 3.0}) {
            const QPixmap pixmap = symbolPixmap(name, 16, ink, ratio);
            const int side = qRound(16 * ratio);
            EXPECT_EQ(pixmap.size(), QSize(side, side)) << name.toStdString() << " at " << ratio;
            EXPECT_EQ(pixmap.devicePixelRatio(), ratio) << name.toStdString();
            EXPECT_EQ(pixmap.deviceIndependentSize(), QSizeF(16, 16)) << name.toStdString();
            const QRect bounds = inkBounds(pixmap);
            // The ratio-1 ink box scaled by the ratio: plain bounds at (2, 1) sized 12 by 14
            // become (4, 2) sized 24 by 28 at ratio 2, centred at (16, 16).
            const QRectF expected(plain.x() * ratio, plain.y() * ratio, plain.width() * ratio, plain.height() * ratio);
            // Centres may drift by at most ratio + 1 device pixels, 3 at ratio 2, which covers
            // rounding and antialiasing; a symbol drawn into a quarter or a corner misses by far
            // more.
            EXPECT_LE(std::abs(bounds.center().x() - expected.center().x()), ratio + 1)
                << name.toStdString() << " at " << ratio;
            EXPECT_LE(std::abs(bounds.center().y() - expected.center().y()), ratio + 1)
                << name.toStdString() << " at " << ratio;
            // The ink may lose at most one logical pixel per side, 2 × ratio in all: at ratio 2 a
            // box expected 24 wide must measure at least 20.
            EXPECT_GE(bounds.width(), expected.width() - 2 * ratio) << name.toStdString() << " at " << ratio;
            EXPECT_GE(bounds.height(), expected.height() - 2 * ratio) << name.toStdString() << " at " << ratio;
        }
    }
}

} // namespace
} // namespace bytemere
