#include "app/model/maps/BlockTreemapLayout.h"
#include "app/model/maps/BlockTreemapLayoutStore.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/QtEvents.h"

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::ruleOf;
using CellKind = BlockTreemapCell::Kind;

struct LayoutFolder {
    LayoutFolder(std::uint32_t id, std::optional<std::uint32_t> parent, std::string path, std::int64_t total,
        std::int64_t own = 0, NodeFlags flags = {}, std::optional<std::string> ruleID = std::nullopt,
        FileCategory category = FileCategory::documents)
        : id(id)
        , parent(parent)
        , path(std::move(path))
        , total(total)
        , own(own)
        , flags(flags)
        , ruleID(std::move(ruleID))
        , category(category)
    {
    }

    std::uint32_t id = 0;
    std::optional<std::uint32_t> parent;
    std::string path;
    std::int64_t total = 0;
    std::int64_t own = 0;
    NodeFlags flags {};
    std::optional<std::string> ruleID;
    FileCategory category = FileCategory::documents;
};

// A tree built by hand and fed to a session as one scan delta; the root is /r with id 0.
class BlockTreemapLayoutTest : public ::testing::Test {
protected:
    BlockTreemapLayoutTest()
        : heuristics_({ruleOf("caches", SafetyClass::regenerable)})
        , session_(heuristics_,
              std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build()), 0)
    {
        testing::qtApplication();
    }

    void feed(const std::vector<LayoutFolder>& folders)
    {
        ScanDelta delta;
        for (const LayoutFolder& folder : folders) {
            delta.newDirectories.push_back(
                {folder.id, folder.parent, folder.path.substr(folder.path.rfind('/') + 1), folder.path, folder.flags});
            DirAggregate aggregate;
            aggregate.id = folder.id;
            aggregate.totalBytes = folder.total;
            aggregate.ownBytes = folder.own;
            aggregate.bytesByCategory[static_cast<std::size_t>(folder.category)] = folder.total;
            aggregate.ruleID = folder.ruleID;
            aggregate.flags = folder.flags | NodeFlags::measured;
            delta.updatedAggregates.push_back(aggregate);
        }
        session_.applyDelta(delta);
    }

    // A root of `total` bytes (the remainder its own files) with children /r/c1 ... of these sizes.
    void rootWithChildren(std::int64_t total, const std::vector<std::int64_t>& sizes)
    {
        std::vector<LayoutFolder> folders;
        std::int64_t sum = 0;
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto id = static_cast<std::uint32_t>(i + 1);
            folders.push_back({id, 0, "/r/c" + std::to_string(id), sizes[i]});
            sum += sizes[i];
        }
        folders.insert(folders.begin(), LayoutFolder {0, std::nullopt, "/r", total, total - sum});
        feed(folders);
    }

    [[nodiscard]] std::vector<BlockTreemapCell> layOut(double width, double height, const DirNode* scope = nullptr)
    {
        std::vector<BlockTreemapCell> cells;
        BlockTreemapLayout::layout(
            scope != nullptr ? *scope : *session_.root(), 0, heuristics_, cells, QRectF(0, 0, width, height));
        return cells;
    }

    HeuristicsDatabase heuristics_;
    ScanSessionModel session_;
};

TEST(Squarify, PacksRowsAlongTheShorterSide)
{
    const std::vector<double> areas {10000, 5000, 5000};
    EXPECT_EQ(BlockTreemapLayout::squarify(areas, QRectF(0, 0, 200, 100)),
        (std::vector<QRectF> {{0, 0, 100, 100}, {100, 0, 100, 50}, {100, 50, 100, 50}}));
    // A tall rectangle lays its first row along the top edge; the square rest takes a column.
    EXPECT_EQ(BlockTreemapLayout::squarify(areas, QRectF(10, 20, 100, 200)),
        (std::vector<QRectF> {{10, 20, 100, 100}, {10, 120, 100, 50}, {10, 170, 100, 50}}));
}

TEST(Squarify, ThinRectanglesAndZeroAreasGiveEmptyRectangles)
{
    const std::vector<double> areas {30, 20};
    for (const QRectF& rect : BlockTreemapLayout::squarify(areas, QRectF(0, 0, 100, 0.5))) {
        EXPECT_EQ(rect, QRectF(0, 0, 0, 0));
    }
    const std::vector<double> zeros {0, 0};
    for (const QRectF& rect : BlockTreemapLayout::squarify(zeros, QRectF(0, 0, 100, 100))) {
        EXPECT_EQ(rect, QRectF(0, 0, 0, 0));
    }
    EXPECT_TRUE(BlockTreemapLayout::squarify({}, QRectF(0, 0, 10, 10)).empty());
}

TEST_F(BlockTreemapLayoutTest, ChildrenGetExactSquarifiedBoxes)
{
    rootWithChildren(10000, {700, 9000, 100, 200});
    const std::vector<BlockTreemapCell> cells = layOut(100, 100);
    ASSERT_EQ(cells.size(), 4U);
    EXPECT_EQ(cells[0],
        (BlockTreemapCell {QRectF(0, 0, 90, 100), "c2", 9000, FileCategory::documents,
            defaultSafety(FileCategory::documents), 0, 2U, CellKind::directory, false}));
    EXPECT_EQ(cells[1].rect, QRectF(90, 0, 10, 70));
    EXPECT_EQ(cells[1].name, "c1");
    EXPECT_EQ(cells[2].rect, QRectF(90, 70, 10, 20));
    EXPECT_EQ(cells[2].name, "c4");
    EXPECT_EQ(cells[3].rect, QRectF(90, 90, 10, 10));
    EXPECT_EQ(cells[3].name, "c3");
}

TEST_F(BlockTreemapLayoutTest, TheTailBelowThirtySquarePointsIsGathered)
{
    struct Case {
        std::vector<std::int64_t> sizes;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {{9990, 5, 5}, {"c1", "\u20262 more"}},
        {{9990, 10}, {"c1", "\u20261 more"}},
        {{9960, 20, 20}, {"c1", "\u20262 more"}},
        {{9000, 980, 10, 10}, {"c1", "c2", "\u20262 more"}},
    };
    for (const Case& c : cases) {
        session_.reset();
        rootWithChildren(10000, c.sizes);
        std::vector<std::string> names;
        // Scale 1 byte per square point, shaped so that the small boxes stay wider than half a point.
        for (const BlockTreemapCell& cell : layOut(1000, 10)) {
            names.push_back(cell.name);
            if (cell.kind == CellKind::aggregate) {
                EXPECT_FALSE(cell.nodeID);
                EXPECT_EQ(cell.category, FileCategory::other);
                EXPECT_EQ(cell.safety, SafetyClass::unknown);
            }
        }
        EXPECT_EQ(names, c.names) << c.sizes.size();
    }
}

TEST_F(BlockTreemapLayoutTest, AnAggregateLargerThanTheRestSortsInAmongThem)
{
    // At 100 x 100 over 10,000 bytes: 29-byte items fold; together (6 × 29 = 174) they outweigh the
    // 100-byte folder and come before it; the root's own 100 bytes of files come after the folder of
    // the same size.
    rootWithChildren(10000, {9626, 100, 29, 29, 29, 29, 29, 29});
    std::vector<std::string> names;
    for (const BlockTreemapCell& cell : layOut(100, 100)) {
        names.push_back(cell.name);
    }
    EXPECT_EQ(names, (std::vector<std::string> {"c1", "\u20266 more", "c2", "loose files"}));

    session_.reset();
    rootWithChildren(10000, {5000, 2500});
    names.clear();
    for (const BlockTreemapCell& cell : layOut(100, 100)) {
        names.push_back(cell.name);
    }
    EXPECT_EQ(names, (std::vector<std::string> {"c1", "c2", "loose files"}));
}

TEST_F(BlockTreemapLayoutTest, WholeRectangleCases)
{
    // Only the folder's own files: one box over everything, carrying the folder's id.
    feed({{0, std::nullopt, "/r", 500, 500, {}, {}, FileCategory::media}});
    std::vector<BlockTreemapCell> cells = layOut(100, 50);
    ASSERT_EQ(cells.size(), 1U);
    EXPECT_EQ(cells[0],
        (BlockTreemapCell {QRectF(0, 0, 100, 50), "loose files", 500, FileCategory::media,
            defaultSafety(FileCategory::media), 0, 0U, CellKind::files, false}));

    // Every item below the fold area: one aggregate over everything.
    session_.reset();
    rootWithChildren(100, {25, 25, 25, 25});
    cells = layOut(10, 10);
    ASSERT_EQ(cells.size(), 1U);
    EXPECT_EQ(cells[0].name, "\u20264 more");
    EXPECT_EQ(cells[0].rect, QRectF(0, 0, 10, 10));

    // Nothing to show: a scope of zero bytes, or boxes too thin to draw.
    session_.reset();
    rootWithChildren(0, {0, 0});
    EXPECT_TRUE(layOut(100, 100).empty());
    session_.reset();
    rootWithChildren(10000, {6000, 4000});
    EXPECT_TRUE(layOut(10000, 0.4).empty());
}

TEST_F(BlockTreemapLayoutTest, SubdivisionInsetAndThresholds)
{
    // /r/a holds /r/a/b (and an empty /r/a/z, which gets no box but still makes /r/a a parent).
    auto tree = [&](NodeFlags flags) {
        session_.reset();
        feed({{0, std::nullopt, "/r", 1000}, {1, 0, "/r/a", 1000, 0, flags}, {2, 1, "/r/a/b", 1000},
            {3, 2, "/r/a/b/c", 1000}, {4, 1, "/r/a/z", 0}});
    };
    tree({});
    std::vector<BlockTreemapCell> cells = layOut(29, 29);
    ASSERT_EQ(cells.size(), 3U);
    EXPECT_TRUE(cells[0].subdivided);
    // Depth 0 leaves 1.5 points around its children; deeper boxes fill their parent.
    EXPECT_EQ(cells[1].rect, QRectF(1.5, 1.5, 26, 26));
    EXPECT_EQ(cells[1].depth, 1);
    EXPECT_TRUE(cells[1].subdivided);
    EXPECT_EQ(cells[2].rect, QRectF(1.5, 1.5, 26, 26));
    EXPECT_EQ(cells[2].depth, 2);
    EXPECT_FALSE(cells[2].subdivided); // c has no child folders

    // A child area of 25.9 points is not divided.
    cells = layOut(28.9, 29);
    ASSERT_EQ(cells.size(), 1U);
    EXPECT_FALSE(cells[0].subdivided);

    // A package never is.
    tree(NodeFlags::package);
    cells = layOut(400, 400);
    ASSERT_EQ(cells.size(), 1U);
    EXPECT_FALSE(cells[0].subdivided);
}

TEST_F(BlockTreemapLayoutTest, OrderCategoryAndSafety)
{
    feed({{0, std::nullopt, "/r", 4000}, {1, 0, "/r/first", 1000}, {2, 0, "/r/second", 1000},
        {3, 0, "/r/cache", 1000, 0, {}, "caches"},
        {4, 0, "/r/gone", 1000, 0, {}, "deleted-rule", FileCategory::media}});
    const std::vector<BlockTreemapCell> cells = layOut(200, 200);
    ASSERT_EQ(cells.size(), 4U);
    // Equal sizes keep the order the folders arrived in.
    EXPECT_EQ(cells[0].name, "first");
    EXPECT_EQ(cells[1].name, "second");
    EXPECT_EQ(cells[2].safety, SafetyClass::regenerable);
    // A rule the database no longer holds: the default of the folder's category.
    EXPECT_EQ(cells[3].category, FileCategory::media);
    EXPECT_EQ(cells[3].safety, defaultSafety(FileCategory::media));
}

TEST_F(BlockTreemapLayoutTest, TheInnermostBoxIsHit)
{
    feed({{0, std::nullopt, "/r", 1000}, {1, 0, "/r/a", 1000}, {2, 1, "/r/a/b", 600}, {3, 1, "/r/a/c", 400}});
    const std::vector<BlockTreemapCell> cells = layOut(200, 100);
    ASSERT_EQ(cells.size(), 3U);
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {10, 10}), 1U);
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {190, 50}), 2U);
    // The inset margin belongs to the parent's box alone.
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {0.5, 0.5}), 0U);
    // Right and bottom edges lie outside.
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {200, 50}), std::nullopt);
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {50, 100}), std::nullopt);
}

TEST_F(BlockTreemapLayoutTest, AChainOfTenThousandSingleChildFoldersIsLaidOutWithoutRecursion)
{
    constexpr std::uint32_t levels = 10000;
    std::vector<LayoutFolder> folders {{0, std::nullopt, "/r", 1 << 20}};
    for (std::uint32_t id = 1; id <= levels; ++id) {
        // Flat paths keep the test small; the chain is made by the parent ids.
        folders.push_back({id, id - 1, "/r/n" + std::to_string(id), 1 << 20});
    }
    feed(folders);
    const std::vector<BlockTreemapCell> cells = layOut(800, 600);
    ASSERT_EQ(cells.size(), levels);
    EXPECT_EQ(cells.back().depth, static_cast<int>(levels) - 1);
    EXPECT_EQ(cells.back().nodeID, levels);
    EXPECT_EQ(BlockTreemapLayout::hitTest(cells, {400, 300}), levels - 1);
}

// Generated trees: every box is finite and drawable, lies inside the area its parent gives its
// children, does not overlap its siblings, and the boxes of a fully drawn folder share its area in
// proportion to their bytes.
TEST_F(BlockTreemapLayoutTest, GeneratedTreesKeepTheInvariants)
{
    std::mt19937 random(20261215);
    for (int round = 0; round < 30; ++round) {
        session_.reset();
        std::vector<LayoutFolder> folders {{0, std::nullopt, "/r", 0}};
        std::uniform_int_distribution<int> fanout(0, 12);
        std::uniform_int_distribution<int> magnitude(0, 9);
        // Breadth first, three levels, sizes spanning nine orders of magnitude (and zeros).
        std::vector<std::size_t> frontier {0};
        for (int level = 0; level < 3; ++level) {
            std::vector<std::size_t> next;
            for (std::size_t parent : frontier) {
                const int count = fanout(random);
                for (int k = 0; k < count; ++k) {
                    const auto id = static_cast<std::uint32_t>(folders.size());
                    const std::int64_t own
                        = magnitude(random) == 0 ? 0 : static_cast<std::int64_t>(std::pow(10, magnitude(random)));
                    folders.push_back(
                        {id, folders[parent].id, folders[parent].path + "/d" + std::to_string(id), own, own});
                    next.push_back(folders.size() - 1);
                }
            }
            frontier = std::move(next);
        }
        // Totals bottom up.
        for (std::size_t k = folders.size(); k-- > 1;) {
            folders[*folders[k].parent].total += folders[k].total;
        }
        folders[0].own = folders[0].total == 0 ? 0 : 1000;
        folders[0].total += folders[0].own;
        feed(folders);

        const double width = 300 + 50 * (round % 7);
        const double height = 200 + 40 * (round % 5);
        const std::vector<BlockTreemapCell> cells = layOut(width, height);
        // Parents by pre-order: the enclosing box of each cell is the nearest earlier one a level up.
        std::vector<std::size_t> open;
        std::map<std::optional<std::size_t>, std::vector<std::size_t>> childrenOf;
        for (std::size_t k = 0; k < cells.size(); ++k) {
            const BlockTreemapCell& cell = cells[k];
            ASSERT_TRUE(std::isfinite(cell.rect.x()) && std::isfinite(cell.rect.y()));
            ASSERT_GT(cell.rect.width(), 0.5);
            ASSERT_GT(cell.rect.height(), 0.5);
            ASSERT_GE(cell.bytes, 1);
            open.resize(static_cast<std::size_t>(cell.depth));
            QRectF area(0, 0, width, height);
            std::optional<std::size_t> parent;
            if (cell.depth > 0) {
                parent = open.back();
                const BlockTreemapCell& enclosing = cells[*parent];
                ASSERT_TRUE(enclosing.subdivided);
                area = enclosing.depth == 0 ? enclosing.rect.adjusted(1.5, 1.5, -1.5, -1.5) : enclosing.rect;
            }
            constexpr double slack = 1e-6;
            EXPECT_GE(cell.rect.left(), area.left() - slack);
            EXPECT_GE(cell.rect.top(), area.top() - slack);
            EXPECT_LE(cell.rect.right(), area.right() + slack);
            EXPECT_LE(cell.rect.bottom(), area.bottom() + slack);
            childrenOf[parent].push_back(k);
            open.push_back(k);
        }
        for (const auto& [parent, members] : childrenOf) {
            const QRectF area = !parent     ? QRectF(0, 0, width, height)
                : cells[*parent].depth == 0 ? cells[*parent].rect.adjusted(1.5, 1.5, -1.5, -1.5)
                                            : cells[*parent].rect;
            double bytes = 0;
            double covered = 0;
            for (std::size_t a = 0; a < members.size(); ++a) {
                bytes += static_cast<double>(cells[members[a]].bytes);
                covered += cells[members[a]].rect.width() * cells[members[a]].rect.height();
                for (std::size_t b = a + 1; b < members.size(); ++b) {
                    const QRectF overlap = cells[members[a]].rect.intersected(cells[members[b]].rect);
                    EXPECT_LT(overlap.width() * overlap.height(), 1e-6);
                }
            }
            const double total = area.width() * area.height();
            EXPECT_LE(covered, total * (1 + 1e-9));
            if (std::abs(covered - total) < total * 1e-9) {
                // Nothing was dropped: each box's share of the area is its share of the bytes.
                for (std::size_t member : members) {
                    const BlockTreemapCell& cell = cells[member];
                    EXPECT_NEAR(
                        cell.rect.width() * cell.rect.height() / total, static_cast<double>(cell.bytes) / bytes, 1e-9);
                }
            }
        }
    }
}

TEST_F(BlockTreemapLayoutTest, TheStoreLaysOutAgainOnlyForAnotherScanScopeVersionOrSize)
{
    rootWithChildren(10000, {6000, 3000});
    BlockTreemapLayoutStore store;
    const DirNode& root = *session_.root();
    const QSizeF size(300, 200);
    const std::vector<BlockTreemapCell> first = store.cells(root, 7, 1, size, heuristics_);
    EXPECT_EQ(store.layoutCount(), 1U);
    EXPECT_EQ(store.cells(root, 7, 1, size, heuristics_), first);
    EXPECT_EQ(store.layoutCount(), 1U);

    struct Change {
        quint64 scan;
        qint64 version;
        QSizeF size;
    };
    const Change changes[] = {{8, 1, size}, {8, 2, size}, {8, 2, QSizeF(300, 200.0000001)}};
    std::uint64_t expected = 1;
    for (const Change& change : changes) {
        (void)store.cells(root, change.scan, change.version, change.size, heuristics_);
        EXPECT_EQ(store.layoutCount(), ++expected);
    }
    (void)store.cells(*session_.nodeForID(1), 8, 2, QSizeF(300, 200.0000001), heuristics_);
    EXPECT_EQ(store.layoutCount(), ++expected);
    EXPECT_EQ(store.scopeID(), 1U);
}

} // namespace
} // namespace bytemere
