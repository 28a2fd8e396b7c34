/*
 * Checks the hover card that names a map element: its size text, its path lines shortened against
 * a home folder, its width, the fold of deep paths into lines, and that painting never leaves
 * `paintedRect`. Each card is built from a `HoverCardContent` and the home "/home/u". A path under
 * that home comes back starting with "~". `hoverCardPosition` is checked on its own, as a pure
 * function of pointer, canvas and card size. The last test checks the map legend footer: its hint
 * ends in an ellipsis when the footer is too narrow, its required swatch is hatched, and its
 * removable swatch is an outline.
 */
#include "app/maps/HoverCard.h"
#include "app/maps/MapLegendFooter.h"
#include "app/widgets/ElidingLabel.h"

#include "tests/support/QtWidgets.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSet>

#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class HoverCardTest : public ::testing::Test {
protected:
    // The application is made in the constructor, so it exists before any card, widget or painter
    // in a test body.
    HoverCardTest() { testing::widgetApplication(); }

    static HoverCardContent folderContent()
    {
        // Fields in the order the tests use them: name, bytes, category, safety, path. 3,500,000
        // bytes shows as "3.5 MB", and the path lies under "/home/u", so it comes back as
        // "~/Library/Caches".
        return {"Caches", 3'500'000, FileCategory::developerCache, SafetyClass::regenerable, "/home/u/Library/Caches"};
    }
};

TEST_F(HoverCardTest, SecondRowAndPathFollowTheContent)
{
    const HoverCard full(folderContent(), "/home/u");
    EXPECT_EQ(full.sizeText().toStdString(), "3.5 MB");
    ASSERT_EQ(full.pathLines().size(), 1U);
    EXPECT_EQ(full.pathLines().front().toStdString(), "~/Library/Caches");

    // A gathered element has neither safety nor path. Its card drops the path lines, so it is
    // shorter than the full card and no wider.
    HoverCardContent aggregate = folderContent();
    aggregate.safety.reset();
    aggregate.path.reset();
    const HoverCard gathered(aggregate, "/home/u");
    EXPECT_TRUE(gathered.pathLines().empty());
    EXPECT_LT(gathered.size().height(), full.size().height());
    EXPECT_LE(gathered.size().width(), full.size().width());

    HoverCardContent unreadable = folderContent();
    // An unreadable element with zero bytes shows the "Couldn't be read" text where the size would
    // be.
    unreadable.bytes = 0;
    unreadable.isUnreadable = true;
    EXPECT_EQ(HoverCard(unreadable, "/home/u").sizeText().toStdString(), "Couldn't be read");
}

TEST_F(HoverCardTest, WidthIsNaturalUpToTheCap)
{
    HoverCardContent shortName {"a", 1, FileCategory::other, std::nullopt, std::nullopt};
    const HoverCard small(shortName, "/home/u");
    // A one-letter name with one byte stays under 120 wide, yet is wider than the padding on both
    // sides, so the width follows the content.
    EXPECT_LT(small.size().width(), 120);
    EXPECT_GT(small.size().width(), 2 * HoverCard::horizontalPadding);

    HoverCardContent longName = folderContent();
    // A 400-character name and a 301-character path would be far wider than the cap, so the width
    // is clamped to exactly `maxWidth`.
    longName.name = std::string(400, 'x');
    longName.path = "/" + std::string(300, 'y');
    EXPECT_EQ(HoverCard(longName, "/home/u").size().width(), HoverCard::maxWidth);
}

TEST_F(HoverCardTest, DeepPathsFoldIntoSixLines)
{
    HoverCardContent deep = folderContent();
    // `emplace` leaves an empty path, and the loop appends 40 "/folder-number-N" segments, far
    // more than six lines hold.
    deep.path.emplace();
    for (int i = 0; i < 40; ++i) {
        *deep.path += "/folder-number-" + std::to_string(i);
    }
    const HoverCard card(deep, "/home/u");
    EXPECT_EQ(card.pathLines().size(), 6U);
}

TEST_F(HoverCardTest, PaintingStaysInsideThePaintedRect)
{
    // The full folder card and a minimal one (zero bytes, no safety, no path), so the bound is
    // checked for both a tall card and a short one.
    for (const HoverCardContent& content : {folderContent(), HoverCardContent {"x", 0, FileCategory::other, {}, {}}}) {
        const HoverCard card(content, "/home/u");
        QImage image(600, 400, QImage::Format_ARGB32_Premultiplied);
        // A transparent start means any pixel with non-zero alpha afterwards was painted by the
        // card.
        image.fill(Qt::transparent);
        // The origin is moved off the image corner, so drawing to the left of it or above it would
        // land on pixels the check can see.
        const QPointF topLeft(40, 30);
        {
            // The painter lives in its own scope so that it ends, and painting is finished, before
            // the pixels are read.
            QPainter painter(&image);
            card.paint(painter, topLeft, QPalette());
        }
        // `toAlignedRect` rounds outward, so an antialiased edge that covers part of a boundary
        // pixel still counts as inside.
        const QRect allowed = card.paintedRect(topLeft).toAlignedRect();
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (qAlpha(image.pixel(x, y)) != 0) {
                    ++painted;
                    ASSERT_TRUE(allowed.contains(x, y)) << x << "," << y;
                }
            }
        }
        // More than 90% of the card's area must be painted, so a card that paints nothing cannot
        // pass the bound check.
        EXPECT_GT(painted, card.size().width() * card.size().height() * 0.9);
    }
}

TEST(HoverCardPosition, StaysInsideTheCanvasByTheCardsRealSize)
{
    struct Case {
        QPointF pointer;
        QSizeF canvas;
        QSizeF card;
        QPointF expected;
    };
    // `m` is the gap the card keeps from the right and bottom edges when it has to move.
    const double m = HoverCard::edgeMargin;
    // Where the card fits, it sits 14 px right of and below the pointer: pointer (100, 100) gives
    // (114, 114). On a 500×400 canvas with a 200×80 card at pointer (480, 390), x = 500 − 200 − m.
    const Case cases[] = {
        {{100, 100}, {500, 400}, {200, 80}, {114, 114}},
        // Near the right and bottom edges the card moves left and up by its own size.
        {{480, 390}, {500, 400}, {200, 80}, {500 - 200 - m, 400 - 80 - m}},
        {{480, 390}, {500, 400}, {320, 150}, {500 - 320 - m, 400 - 150 - m}},
        // A canvas smaller than the card: the left and top edges win.
        {{50, 50}, {100, 60}, {200, 80}, {0, 0}},
        {{-30, -30}, {500, 400}, {200, 80}, {0, 0}},
    };
    for (const Case& c : cases) {
        // The streamed pointer tells which case failed.
        EXPECT_EQ(hoverCardPosition(c.pointer, c.canvas, c.card), c.expected) << c.pointer.x() << "," << c.pointer.y();
    }
}

TEST(MapLegendFooter, HoldsTheHintAndDrawsTheRequiredSwatchHatched)
{
    // A plain `TEST` has no fixture, so it makes the application itself.
    testing::widgetApplication();
    const MapLegendFooter legend(QStringLiteral("Boxes nest by folder · double-click to zoom in"));
    EXPECT_EQ(legend.hint(), QStringLiteral("Boxes nest by folder · double-click to zoom in"));
    {
        // Too narrow for the whole hint: it ends in "…" inside the footer instead of running past it.
        MapLegendFooter narrow(legend.hint());
        // 300 px wide at the hinted height, too narrow for the whole hint.
        narrow.resize(300, narrow.sizeHint().height());
        narrow.show();
        // Processing events lets the shown footer lay out and elide its label before it is read.
        QCoreApplication::processEvents();
        const auto* shown = narrow.findChild<ElidingLabel*>();
        ASSERT_NE(shown, nullptr);
        // U+2026 is the horizontal ellipsis "…".
        EXPECT_TRUE(shown->text().endsWith(QChar(0x2026))) << shown->text().toStdString();
        EXPECT_LE(shown->geometry().right(), narrow.rect().right());
        // `hint()` still returns the full text, not the elided one.
        EXPECT_EQ(narrow.hint(), legend.hint());
    }

    auto coloursOf = [](LegendSwatch swatch) {
        QImage image(MapLegendFooter::swatchWidth, MapLegendFooter::swatchHeight, QImage::Format_ARGB32_Premultiplied);
        // A black background, so the swatch's own colours differ from it.
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            paintLegendSwatch(painter, QRectF(image.rect()), swatch);
        }
        QSet<QRgb> colours;
        const int y = image.height() / 2;
        // Two pixels at each end are left out, where an outline's sides would fall, so an outline
        // swatch leaves only the background colour in the row.
        for (int x = 2; x < image.width() - 2; ++x) {
            colours.insert(image.pixel(x, y));
        }
        return colours.size();
    };
    // Across the middle row, a plain fill would be one colour; the hatch's lines cross it.
    EXPECT_GT(coloursOf(LegendSwatch::required), 2);
    // The removable swatch is an outline: its inside stays the background.
    EXPECT_EQ(coloursOf(LegendSwatch::removable), 1);
}

} // namespace
} // namespace bytemere
