#include "app/maps/BlockTreemapPainting.h"

#include "tests/support/QtWidgets.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QSet>

#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using Kind = BlockTreemapCell::Kind;

BlockTreemapCell cell(QRectF rect, Kind kind = Kind::directory, SafetyClass safety = SafetyClass::userData,
    int depth = 0, bool subdivided = false)
{
    return BlockTreemapCell {rect, "Projects", 123'000'000, FileCategory::documents, safety, depth,
        kind == Kind::aggregate ? std::nullopt : std::optional<std::uint32_t>(7), kind, subdivided};
}

QImage painted(const std::function<void(QPainter&)>& paint)
{
    QImage image(200, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    paint(painter);
    return image;
}

int coloursIn(const QImage& image, const QRect& area)
{
    QSet<QRgb> colours;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            colours.insert(image.pixel(x, y));
        }
    }
    return static_cast<int>(colours.size());
}

class BlockTreemapPaintingTest : public ::testing::Test {
protected:
    BlockTreemapPaintingTest() { testing::widgetApplication(); }
};

TEST_F(BlockTreemapPaintingTest, SubdividedBoxesAreNotFilledAndRequiredOnesAreHatched)
{
    const BlockTreemapCell outer = cell(QRectF(10, 10, 180, 100), Kind::directory, SafetyClass::userData, 1, true);
    const QImage subdivided = painted([&](QPainter& p) { BlockTreemapPainting::paintCells(p, std::span(&outer, 1)); });
    // Not reclaimable, deeper than the top level, divided: no fill, no gloss, no outline.
    EXPECT_EQ(coloursIn(subdivided, QRect(0, 0, 200, 120)), 1);

    // Across one row inside, a plain box changes only with its gloss; a required box's hatch adds
    // lines that come back every few points.
    auto rowColours = [](const QImage& image) {
        QSet<QRgb> colours;
        for (int x = 20; x < 60; ++x) {
            colours.insert(image.pixel(x, 60));
        }
        return colours.size();
    };
    const BlockTreemapCell plain = cell(QRectF(10, 10, 180, 100));
    const BlockTreemapCell required = cell(QRectF(10, 10, 180, 100), Kind::directory, SafetyClass::required);
    const int plainColours
        = rowColours(painted([&](QPainter& p) { BlockTreemapPainting::paintCells(p, std::span(&plain, 1)); }));
    const int hatchedColours
        = rowColours(painted([&](QPainter& p) { BlockTreemapPainting::paintCells(p, std::span(&required, 1)); }));
    EXPECT_GT(hatchedColours, plainColours);
}

TEST_F(BlockTreemapPaintingTest, LabelsOnlyOnBoxesLargeEnough)
{
    struct Case {
        QRectF rect;
        bool subdivided;
        bool labelled;
    };
    const Case cases[] = {
        {QRectF(20, 20, 44, 18), false, true},
        {QRectF(20, 20, 43.9, 40), false, false},
        {QRectF(20, 20, 80, 17.9), false, false},
        // A divided box deeper than the top level leaves its name to its children.
        {QRectF(20, 20, 120, 60), true, false},
    };
    for (const Case& c : cases) {
        const BlockTreemapCell labelled = cell(c.rect, Kind::directory, SafetyClass::userData, 1, c.subdivided);
        const QImage image = painted([&](QPainter& p) {
            BlockTreemapPainting::paintLabels(p, std::span(&labelled, 1), QApplication::palette());
        });
        EXPECT_EQ(coloursIn(image, QRect(0, 0, 200, 120)) > 1, c.labelled) << c.rect.width() << "x" << c.rect.height();
    }
}

// A divided top-level box is named on a tab at its top left corner; a child whose label would touch the
// tab gives way, the others keep theirs, and a box too narrow for a label has no tab.
TEST_F(BlockTreemapPaintingTest, DividedTopLevelBoxesAreNamedOnATabTheirChildrenKeepClearOf)
{
    const std::vector<BlockTreemapCell> cells {
        cell(QRectF(0, 0, 300, 200), Kind::directory, SafetyClass::userData, 0, true),
        cell(QRectF(1.5, 1.5, 200, 40), Kind::directory, SafetyClass::userData, 1), // under the tab
        cell(QRectF(1.5, 41.5, 200, 157), Kind::directory, SafetyClass::userData, 1),
        cell(QRectF(201.5, 1.5, 97, 197), Kind::files, SafetyClass::userData, 1),
        cell(QRectF(300, 0, 43.9, 200), Kind::directory, SafetyClass::userData, 0, true), // too narrow
        cell(QRectF(300, 0, 43.9, 100), Kind::directory, SafetyClass::userData, 1),
    };
    const std::vector<BlockTreemapPainting::BoxLabel> labels = BlockTreemapPainting::placeLabels(cells);
    std::vector<std::size_t> named;
    for (const BlockTreemapPainting::BoxLabel& label : labels) {
        named.push_back(label.cell);
    }
    EXPECT_EQ(named, (std::vector<std::size_t> {0, 2, 3}));
    const BlockTreemapPainting::BoxLabel& title = labels.front();
    EXPECT_TRUE(title.isTitle);
    EXPECT_EQ(title.rect.topLeft(), QPointF(1.5, 1.5));
    EXPECT_LT(title.rect.width(), 200);
    EXPECT_GT(title.rect.height(), 10);
    for (std::size_t k = 1; k < labels.size(); ++k) {
        EXPECT_FALSE(labels[k].isTitle);
        EXPECT_FALSE(labels[k].rect.intersects(title.rect)) << labels[k].cell;
        EXPECT_TRUE(cells[labels[k].cell].rect.contains(labels[k].rect)) << labels[k].cell;
    }

    // The tab is painted: the divided box alone shows its name's ink on its own colour.
    const BlockTreemapCell divided = cells.front();
    const QImage image = painted(
        [&](QPainter& p) { BlockTreemapPainting::paintLabels(p, std::span(&divided, 1), QApplication::palette()); });
    EXPECT_GT(coloursIn(image, title.rect.toAlignedRect()), 2);
    EXPECT_EQ(coloursIn(image, QRect(20, 60, 150, 50)), 1);
}

TEST_F(BlockTreemapPaintingTest, TheHoverOutlineStaysInsideItsArea)
{
    const BlockTreemapCell hovered = cell(QRectF(30.5, 20.25, 100, 60));
    const QImage image = painted([&](QPainter& p) { BlockTreemapPainting::paintHoverOutline(p, hovered); });
    // White on white leaves nothing to see: paint over black instead.
    QImage dark(200, 120, QImage::Format_ARGB32_Premultiplied);
    dark.fill(Qt::black);
    {
        QPainter painter(&dark);
        BlockTreemapPainting::paintHoverOutline(painter, hovered);
    }
    const QRect allowed = BlockTreemapPainting::hoverOutlineRect(hovered).toAlignedRect();
    int touched = 0;
    for (int y = 0; y < dark.height(); ++y) {
        for (int x = 0; x < dark.width(); ++x) {
            if (dark.pixel(x, y) != qRgb(0, 0, 0)) {
                ++touched;
                ASSERT_TRUE(allowed.contains(x, y)) << x << "," << y;
            }
        }
    }
    EXPECT_GT(touched, 300);
    EXPECT_EQ(coloursIn(image, QRect(0, 0, 200, 120)), 1);
}

} // namespace
} // namespace bytemere
