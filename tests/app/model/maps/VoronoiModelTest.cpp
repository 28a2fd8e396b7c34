/*
 * Tests `VoronoiModel`, which turns a scanned folder's children into a relaxed Voronoi treemap of
 * cells. The fixture feeds folders to a session as scan deltas. `update()` then chooses items with
 * `VoronoiItems`, building or reusing sites keyed by a size signature, and `relax()` turns the map
 * into render cells and fills `VoronoiNestCache` with nested children of large cells. Render cells
 * stay empty until a relax follows an update. `round()` runs update and relax only when the tree
 * version or scan identity changed. `relaxInBackground()` moves the relax step onto a worker pool,
 * and its result is dropped if the map changed meanwhile.
 */
#include "app/model/common/CategoryPalette.h"
#include "app/model/maps/MapCellSafety.h"
#include "app/model/maps/VoronoiItems.h"
#include "app/model/maps/VoronoiMapQueries.h"
#include "app/model/maps/VoronoiModel.h"
#include "app/model/maps/VoronoiNestCache.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/QtEvents.h"
#include "tests/support/WorkGate.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::ruleOf;
using testing::SignalCount;

// A scanned tree built by hand: folders and their totals fed to a session as scan deltas. The root is
// /r with id 0.
class VoronoiModelTest : public ::testing::Test {
protected:
    VoronoiModelTest()
        : heuristics_({ruleOf("caches", SafetyClass::regenerable)})
        , session_(heuristics_,
              std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build()), 0)
    {
        testing::qtApplication();
        // Registers the root /r with id 0 and no bytes, so that children can hang below it.
        folder(0, std::nullopt, "/r", 0);
    }

    // Adds the folder, or sets its totals when it exists.
    void folder(std::uint32_t id, std::optional<std::uint32_t> parent, const std::string& path, std::int64_t bytes,
        NodeFlags flags = {}, std::optional<std::string> ruleID = std::nullopt,
        FileCategory category = FileCategory::documents)
    {
        ScanDelta delta;
        // The name is the text after the last slash, so "/r/c1" becomes "c1".
        delta.newDirectories.push_back({id, parent, path.substr(path.rfind('/') + 1), path, flags});
        DirAggregate aggregate;
        aggregate.id = id;
        aggregate.totalBytes = bytes;
        aggregate.bytesByCategory[static_cast<std::size_t>(category)] = bytes;
        aggregate.ruleID = std::move(ruleID);
        // The measured flag is always added, whatever flags the caller passes.
        aggregate.flags = flags | NodeFlags::measured;
        delta.updatedAggregates.push_back(aggregate);
        session_.applyDelta(delta);
    }

    // Children /r/c1 ... of the given sizes, ids 1, 2, ...
    void children(const std::vector<std::int64_t>& sizes)
    {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            // Ids start at 1 because 0 is the root, and calling this again with the same count
            // updates those folders in place.
            const auto id = static_cast<std::uint32_t>(i + 1);
            folder(id, 0, "/r/c" + std::to_string(id), sizes[i]);
        }
    }

    [[nodiscard]] const DirNode* root() const { return session_.root(); }
    [[nodiscard]] const DirNode* node(std::uint32_t id) const { return session_.nodeForID(id); }

    // Runs update and relax in the order they are needed, since render cells appear only after
    // relaxing.
    void layOut(double width = 800, double height = 600)
    {
        model_.update(root(), heuristics_, width, height);
        model_.relax();
    }

    // Searches the current map's sites linearly by id. The gathering cell uses id -1, and null
    // means no site has the id. The caller must ensure a map exists.
    [[nodiscard]] const VoronoiSite* site(std::int64_t id) const
    {
        for (const VoronoiSite& site : model_.map()->sites) {
            if (site.id == id) {
                return &site;
            }
        }
        return nullptr;
    }

    HeuristicsDatabase heuristics_;
    ScanSessionModel session_;
    VoronoiModel model_;
};

TEST_F(VoronoiModelTest, StartsEmpty)
{
    EXPECT_TRUE(model_.renderCells().empty());
    EXPECT_FALSE(model_.map());
    EXPECT_TRUE(model_.topCells().empty());
    EXPECT_EQ(model_.size(), (VoronoiModel::MapSize {0, 0}));
    EXPECT_FALSE(model_.scopeID());
    EXPECT_FALSE(model_.haveScope());
    EXPECT_EQ(model_.signature(), "");
    EXPECT_FALSE(model_.dirty());
    EXPECT_TRUE(model_.nestCache().empty());
    EXPECT_FALSE(model_.hitTest(10, 10));
}

TEST_F(VoronoiModelTest, IgnoresACanvasOfFortyPointsOrLess)
{
    children({3000, 2000, 1000});
    // A side of 40 points or less, or a zero canvas, never builds a map, and neither does a null
    // scope.
    for (const auto& [width, height] : std::vector<std::pair<double, double>> {{40, 300}, {300, 40}, {0, 0}}) {
        model_.update(root(), heuristics_, width, height);
        EXPECT_FALSE(model_.map()) << width << " x " << height;
    }
    model_.update(nullptr, heuristics_, 500, 500);
    EXPECT_FALSE(model_.map());

    model_.update(root(), heuristics_, 40.5, 40.5);
    ASSERT_TRUE(model_.map());
    EXPECT_TRUE(model_.haveScope());
    EXPECT_EQ(model_.scopeID(), 0U);
    EXPECT_EQ(model_.size(), (VoronoiModel::MapSize {40.5, 40.5}));
    EXPECT_TRUE(model_.dirty());
    EXPECT_EQ(model_.topCells().size(), 3U);
    EXPECT_TRUE(model_.renderCells().empty()); // not relaxed yet

    // A smaller canvas later keeps what there is.
    model_.relax();
    const std::vector<VoronoiMapCell> cells = model_.renderCells();
    // A canvas that is now too small leaves the earlier cells and the 40.5 size untouched.
    model_.update(root(), heuristics_, 30, 400);
    EXPECT_EQ(model_.renderCells(), cells);
    EXPECT_EQ(model_.size(), (VoronoiModel::MapSize {40.5, 40.5}));
}

TEST_F(VoronoiModelTest, AScopeWhoseChildrenHoldNoBytesClearsTheMap)
{
    children({5000, 4000});
    layOut();
    ASSERT_FALSE(model_.renderCells().empty());

    folder(1, 0, "/r/c1", 0);
    folder(2, 0, "/r/c2", 0);
    layOut();
    EXPECT_FALSE(model_.map());
    EXPECT_TRUE(model_.renderCells().empty());
    EXPECT_TRUE(model_.topCells().empty());
    EXPECT_FALSE(model_.haveScope());
}

TEST_F(VoronoiModelTest, TheFortyThirdFolderAndSmallerAreGatheredIntoOneItem)
{
    std::vector<std::int64_t> sizes;
    // Builds 43 children sized from 43 bytes down to 1 byte, with ids 1 to 43.
    for (std::int64_t bytes = 43; bytes >= 1; --bytes) {
        sizes.push_back(bytes);
    }
    children(sizes);
    model_.update(root(), heuristics_, 800, 600);
    const VoronoiItems::Choice items = VoronoiItems::choose(*root(), VoronoiModel::topM, heuristics_);
    ASSERT_EQ(items.items.size(), 43U);
    EXPECT_EQ(items.heads.size(), 42U);
    EXPECT_EQ(items.items.front(), (VoronoiItem {1, 43}));
    EXPECT_EQ(items.items[41], (VoronoiItem {42, 2}));
    // Forty-two folders become heads of their own. The 43rd, holding 1 byte, goes into the
    // gathering item with id -1.
    EXPECT_EQ(items.items.back(), (VoronoiItem {-1, 1}));
    EXPECT_EQ(items.infos.at(-1),
        (VoronoiMapCellInfo {"\xE2\x80\xA6"
                             "and 1 more",
            FileCategory::other, SafetyClass::unknown, 1, std::nullopt, std::nullopt, true}));
    EXPECT_EQ(items.infos.at(1).path, "/r/c1");
    EXPECT_EQ(model_.topHeadByID().size(), 42U);

    // Forty-two folders with bytes fit without gathering; folders without bytes never count.
    folder(43, 0, "/r/c43", 0);
    folder(44, 0, "/r/c44", 0);
    // Setting c43 from 1 byte to 0 leaves 42 folders with bytes, and c44 adds none, so the last
    // item is folder 42 and nothing is gathered.
    const VoronoiItems::Choice exact = VoronoiItems::choose(*root(), VoronoiModel::topM, heuristics_);
    EXPECT_EQ(exact.items.size(), 42U);
    EXPECT_EQ(exact.items.back(), (VoronoiItem {42, 2}));
}

TEST_F(VoronoiModelTest, ItemsAreOrderedBySizeKeepingTheOrderOfEqualSizes)
{
    children({100, 300, 100, 200});
    const VoronoiItems::Choice items = VoronoiItems::choose(*root(), VoronoiModel::topM, heuristics_);
    ASSERT_EQ(items.items.size(), 4U);
    // The sizes 100, 300, 100 and 200 sort to ids 2 and 4, then 1 before 3 because equal sizes
    // keep their order.
    EXPECT_EQ(items.items[0].id, 2);
    EXPECT_EQ(items.items[1].id, 4);
    EXPECT_EQ(items.items[2].id, 1);
    EXPECT_EQ(items.items[3].id, 3);
}

TEST_F(VoronoiModelTest, CellsShowTheRuleSafetyOrTheCategoryDefault)
{
    folder(1, 0, "/r/cache", 9000, {}, "caches", FileCategory::documents);
    // The rule id here is not in the heuristics, so safety falls back to the default for the
    // folder's category.
    folder(2, 0, "/r/gone", 8000, {}, "deleted-rule", FileCategory::logs);
    folder(3, 0, "/r/plain", 7000, {}, std::nullopt, FileCategory::developerCache);
    model_.update(root(), heuristics_, 800, 600);
    EXPECT_EQ(model_.topInfo().at(1).safety, SafetyClass::regenerable);
    EXPECT_EQ(model_.topInfo().at(1).category, FileCategory::documents);
    EXPECT_EQ(model_.topInfo().at(2).safety, defaultSafety(FileCategory::logs));
    EXPECT_EQ(model_.topInfo().at(3).safety, defaultSafety(FileCategory::developerCache));
    EXPECT_EQ(model_.topInfo().at(3),
        (VoronoiMapCellInfo {"plain", FileCategory::developerCache, defaultSafety(FileCategory::developerCache), 7000,
            3, "/r/plain", false}));
}

TEST_F(VoronoiModelTest, Signatures)
{
    EXPECT_EQ(VoronoiItems::itemsSignature({}), "");
    // Each item is written as id and bytes divided by 4096, rounded down: 4095 gives 0, 4096 gives
    // 1, and 1e6 gives 244.
    EXPECT_EQ(VoronoiItems::itemsSignature({{7, 4095}, {3, 4096}, {-1, 1e6}}), "7:0,3:1,-1:244");
    EXPECT_EQ(VoronoiItems::polygonSignature({}), "");
    // Coordinates are divided by 4 and cut toward zero: 3.99 gives 0, 4 gives 1, -5 gives -1 and
    // 101.9 gives 25.
    EXPECT_EQ(VoronoiItems::polygonSignature({{0, 0}, {3.99, 4}, {-5, 101.9}}), "0,0;0,1;-1,25");
}

TEST_F(VoronoiModelTest, GrowthWithinOneStepOfFourKibibytesLeavesTheSitesAlone)
{
    children({40960, 20480, 10240});
    layOut();
    const VoronoiTreemap before = *model_.map();
    const std::string signature = model_.signature();
    SignalCount cellsChanged(&model_, &VoronoiModel::renderCellsChanged);

    // 20480 is 5 × 4096, and adding 4095 keeps the byte count in the same 4096 step, so the
    // signature and the sites stay unchanged.
    folder(2, 0, "/r/c2", 20480 + 4095);
    layOut();
    EXPECT_EQ(model_.signature(), signature);
    EXPECT_FALSE(model_.dirty());
    EXPECT_EQ(model_.map()->sites, before.sites); // not even the mass is updated
    EXPECT_EQ(cellsChanged.count(), 0);

    // Crossing a multiple of 4096 reseeds: every site keeps its place and power, the mass follows.
    folder(2, 0, "/r/c2", 20480 + 4096);
    model_.update(root(), heuristics_, 800, 600);
    EXPECT_NE(model_.signature(), signature);
    EXPECT_TRUE(model_.dirty());
    ASSERT_EQ(model_.map()->sites.size(), 3U);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model_.map()->sites[i].position, before.sites[i].position);
        EXPECT_EQ(model_.map()->sites[i].power, before.sites[i].power);
    }
    // c2 still holds index 1 because it remains second by size. Only its mass follows the new byte
    // count.
    EXPECT_EQ(model_.map()->sites[1].mass, 20480 + 4096);
    model_.relax();
    EXPECT_FALSE(model_.dirty());
    EXPECT_EQ(cellsChanged.count(), 1);
}

TEST_F(VoronoiModelTest, ANewFolderStartsOnACircleAroundTheCentre)
{
    children({50000, 40000, 30000});
    layOut(800, 600);
    // At 45 000 bytes, c4 sorts between c1 and c2, so it takes index 1 among the sites.
    folder(4, 0, "/r/c4", 45000); // second in size order
    model_.update(root(), heuristics_, 800, 600);
    const std::vector<VoronoiSite>& sites = model_.map()->sites;
    ASSERT_EQ(sites.size(), 4U);
    EXPECT_EQ(sites[1].id, 4);
    EXPECT_EQ(sites[1].power, 1.0);
    // A new site starts at the centre (400, 300), 24 points out at the angle the test gives, with
    // power 1.
    EXPECT_DOUBLE_EQ(sites[1].position.x, 400 + 24 * std::cos(2.399963));
    EXPECT_DOUBLE_EQ(sites[1].position.y, 300 + 24 * std::sin(2.399963));
    EXPECT_NEAR(std::hypot(sites[1].position.x - 400, sites[1].position.y - 300), 24, 1e-9);

    // A folder that leaves the items loses its site; the gathering cell keeps id -1.
    std::vector<std::int64_t> many(45, 1000);
    many[0] = 90000;
    // Forty-five children exceed the 42 heads, which creates a gathering cell with id -1. The
    // first child is made largest so that it stays first.
    children(many);
    model_.update(root(), heuristics_, 800, 600);
    model_.relax();
    ASSERT_TRUE(site(-1));
    const VoronoiSite gathering = *site(-1);
    // Emptying c2 removes its site, yet the gathering cell keeps its old position.
    folder(2, 0, "/r/c2", 0);
    model_.update(root(), heuristics_, 800, 600);
    EXPECT_FALSE(site(2));
    ASSERT_TRUE(site(-1));
    EXPECT_EQ(site(-1)->position, gathering.position);
}

TEST_F(VoronoiModelTest, AResizeRescalesSitesAndForgetsNestedLayouts)
{
    children({50000, 30000});
    folder(10, 1, "/r/c1/a", 30000);
    folder(11, 1, "/r/c1/b", 20000);
    layOut(800, 600);
    ASSERT_FALSE(model_.nestCache().empty());
    const VoronoiTreemap before = *model_.map();

    // Half a point or less changes nothing.
    model_.update(root(), heuristics_, 800.5, 599.5);
    EXPECT_FALSE(model_.dirty());
    EXPECT_EQ(*model_.map(), before);
    EXPECT_EQ(model_.size(), (VoronoiModel::MapSize {800, 600}));

    // Going from 800 × 600 to 1200 × 300 scales x by 1.5 and y by 0.5. Power scales by their
    // product, 0.75, and the nest cache is cleared.
    model_.update(root(), heuristics_, 1200, 300);
    EXPECT_TRUE(model_.dirty());
    EXPECT_EQ(model_.size(), (VoronoiModel::MapSize {1200, 300}));
    EXPECT_EQ(model_.map()->boundary, rectanglePolygon(1200, 300));
    EXPECT_TRUE(model_.nestCache().empty());
    for (std::size_t i = 0; i < before.sites.size(); ++i) {
        EXPECT_DOUBLE_EQ(model_.map()->sites[i].position.x, before.sites[i].position.x * 1.5);
        EXPECT_DOUBLE_EQ(model_.map()->sites[i].position.y, before.sites[i].position.y * 0.5);
        EXPECT_DOUBLE_EQ(model_.map()->sites[i].power, before.sites[i].power * 0.75);
    }
}

TEST_F(VoronoiModelTest, ANewScopeStartsAFreshMap)
{
    children({50000, 30000});
    folder(10, 1, "/r/c1/a", 30000);
    folder(11, 1, "/r/c1/b", 20000);
    layOut();
    model_.update(node(1), heuristics_, 800, 600);
    EXPECT_EQ(model_.scopeID(), 1U);
    // The fresh map holds the scope's children with their bytes inside the canvas rectangle, with
    // nothing carried over from the old scope.
    EXPECT_EQ(*model_.map(), VoronoiTreemap({{10, 30000}, {11, 20000}}, rectanglePolygon(800, 600)));
    EXPECT_TRUE(model_.nestCache().empty());
    EXPECT_TRUE(model_.dirty());
}

TEST_F(VoronoiModelTest, LargeCellsShowTheirFoldersChildrenNestedOneLevelDeep)
{
    children({60000, 30000, 20000});
    folder(10, 1, "/r/c1/a", 30000);
    folder(11, 1, "/r/c1/b", 20000);
    folder(20, 10, "/r/c1/a/x", 20000);
    folder(21, 10, "/r/c1/a/y", 10000);
    folder(12, 2, "/r/c2/only", 30000); // one child with bytes: no nesting
    // c1 has two children with bytes and gets nested cells. c2 has one child, and c3 has none.
    layOut(900, 700);

    const std::vector<VoronoiMapCell>& cells = model_.renderCells();
    ASSERT_FALSE(cells.empty());
    std::vector<std::int64_t> order;
    for (const VoronoiMapCell& cell : cells) {
        EXPECT_TRUE(cell.depth == 0 || cell.depth == 1);
        EXPECT_GE(cell.polygon.size(), 3U);
        order.push_back(cell.info.nodeID ? static_cast<std::int64_t>(*cell.info.nodeID) : -1);
        if (cell.depth == 0) {
            EXPECT_EQ(cell.drawPolygon, cell.polygon);
            EXPECT_EQ(cell.fill, nodeColor(cell.info.category, cell.info.nodeID));
        } else {
            EXPECT_FALSE(cell.hasNested);
        }
    }
    // Each top-level cell is followed by its nested cells.
    EXPECT_EQ(order, (std::vector<std::int64_t> {1, 10, 11, 2, 3}));
    EXPECT_TRUE(cells[0].hasNested);
    EXPECT_FALSE(cells[3].hasNested);
    // The nest cache is keyed by folder id and stores the parent polygon's signature, so a changed
    // parent polygon can be told apart.
    ASSERT_TRUE(model_.nestCache().entries().contains(1));
    const VoronoiNestCache::Entry& entry = model_.nestCache().entries().at(1);
    EXPECT_EQ(entry.polySig, VoronoiItems::polygonSignature(cells[0].polygon));
    EXPECT_EQ(entry.cells, std::vector<VoronoiMapCell>(cells.begin() + 1, cells.begin() + 3));
}

TEST_F(VoronoiModelTest, NestingNeedsAreaDepthAndAFolderThatIsNoPackage)
{
    children({60000});
    folder(10, 1, "/r/c1/a", 30000);
    folder(11, 1, "/r/c1/b", 20000);
    folder(2, 0, "/r/App.app", 50000, NodeFlags::package);
    folder(12, 2, "/r/App.app/a", 30000);
    folder(13, 2, "/r/App.app/b", 20000);
    // Returns nothing for a null folder, a package, or a folder without children.
    const auto source = [this](const DirNode* folder) {
        return VoronoiItems::nestSource(folder, VoronoiModel::nestTopM, heuristics_);
    };
    ASSERT_TRUE(source(node(1)));
    EXPECT_FALSE(source(node(2))); // a package
    EXPECT_FALSE(source(nullptr));
    EXPECT_FALSE(source(node(10))); // no children

    VoronoiNestCache cache;
    const Polygon square = rectanglePolygon(100, 100);
    // The last two arguments are depth and area. An area of 6999.9 gives no nested cells, while
    // 7000 gives two at depth 1.
    EXPECT_TRUE(cache.cells(*source(node(1)), square, 1, 6999.9).empty());
    const std::vector<VoronoiMapCell> nested = cache.cells(*source(node(1)), square, 1, 7000);
    ASSERT_EQ(nested.size(), 2U);
    EXPECT_EQ(nested[0].depth, 1);
    // Depth 2 gives nothing even with a large area, so nesting stays one level deep.
    EXPECT_TRUE(cache.cells(*source(node(1)), square, 2, 10000).empty());
    // The same parent polygon and items come from the cache.
    EXPECT_EQ(cache.entries().size(), 1U);
    EXPECT_EQ(cache.cells(*source(node(1)), square, 1, 7000), nested);
}

TEST_F(VoronoiModelTest, TheScannedFolderIsTheDeepestCellThatHoldsIt)
{
    folder(1, 0, "/r/a", 0);
    folder(2, 1, "/r/a/b", 60000);
    folder(3, 2, "/r/a/b/c", 40000);
    folder(4, 2, "/r/a/b/d", 20000);
    folder(5, 1, "/r/a/bc", 30000);
    // The scope is /r/a, whose own 0 bytes do not matter, since its children fill the map.
    model_.update(node(1), heuristics_, 800, 600);
    model_.relax();

    const std::optional<VoronoiMapCell> deep = model_.cellForScanPath("/r/a/b/c");
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->info.path, "/r/a/b/c");
    EXPECT_EQ(deep->depth, 1);
    EXPECT_EQ(model_.cellForScanPath("/r/a/b/c/deeper/still")->info.path, "/r/a/b/c");
    EXPECT_EQ(model_.cellForScanPath("/r/a/b/e")->info.path, "/r/a/b");
    EXPECT_EQ(model_.cellForScanPath("/r/a/bc")->info.path, "/r/a/bc");
    // The match must end at a path component, so /r/a/bcd does not fall under /r/a/bc.
    EXPECT_FALSE(model_.cellForScanPath("/r/a/bcd"));
    // The scope itself has no cell, so its own path finds nothing.
    EXPECT_FALSE(model_.cellForScanPath("/r/a"));
}

TEST_F(VoronoiModelTest, HitTestFindsTheDeepestCellByItsUninsetPolygon)
{
    folder(1, 0, "/r/a", 60000);
    folder(2, 1, "/r/a/x", 40000);
    folder(3, 1, "/r/a/y", 20000);
    folder(4, 0, "/r/b", 30000);
    layOut();
    const std::vector<VoronoiMapCell>& cells = model_.renderCells();
    const auto nested
        = std::find_if(cells.begin(), cells.end(), [](const VoronoiMapCell& cell) { return cell.depth == 1; });
    ASSERT_NE(nested, cells.end());
    // A point inside the polygon but outside the inset drawing: half a point in from a vertex, toward
    // the centroid; the inset moved that vertex at least 2.4 points along the same line.
    const Point vertex = nested->polygon[0];
    ASSERT_NE(vertex, nested->drawPolygon[0]);
    const double distance = std::hypot(nested->centroid.x - vertex.x, nested->centroid.y - vertex.y);
    const Point towardCentre {vertex.x + (nested->centroid.x - vertex.x) * 0.5 / distance,
        vertex.y + (nested->centroid.y - vertex.y) * 0.5 / distance};
    ASSERT_TRUE(polygonContains(nested->polygon, towardCentre));
    ASSERT_FALSE(polygonContains(nested->drawPolygon, towardCentre));
    // The hit test checks the full polygon, not the inset drawing, and returns the nested cell
    // rather than its parent.
    const std::optional<VoronoiMapCell> hit = model_.hitTest(towardCentre.x, towardCentre.y);
    ASSERT_TRUE(hit);
    EXPECT_EQ(*hit, *nested);

    EXPECT_FALSE(model_.hitTest(-5, -5));
    // A point outside the canvas hits nothing. The last cell's centroid hits that cell.
    EXPECT_EQ(model_.hitTest(cells.back().centroid.x, cells.back().centroid.y)->info, cells.back().info);
}

TEST_F(VoronoiModelTest, RelaxDoesNothingUnlessTheMapChanged)
{
    children({5000, 3000});
    layOut();
    SignalCount cells(&model_, &VoronoiModel::renderCellsChanged);
    SignalCount top(&model_, &VoronoiModel::topCellsChanged);
    SignalCount dirty(&model_, &VoronoiModel::dirtyChanged);
    SignalCount size(&model_, &VoronoiModel::sizeChanged);
    SignalCount signature(&model_, &VoronoiModel::signatureChanged);
    SignalCount scope(&model_, &VoronoiModel::scopeIDChanged);
    SignalCount haveScope(&model_, &VoronoiModel::haveScopeChanged);
    const std::vector<VoronoiMapCell> before = model_.renderCells();
    model_.relax();
    // Update with an unchanged tree and size, then relax, emits no signal and leaves the cells as
    // they were.
    model_.update(root(), heuristics_, 800, 600);
    model_.relax();
    EXPECT_EQ(model_.renderCells(), before);
    for (const SignalCount* count : {&cells, &top, &dirty, &size, &signature, &scope, &haveScope}) {
        EXPECT_EQ(count->count(), 0);
    }
}

TEST_F(VoronoiModelTest, ARoundIsSkippedWhenNothingItReadsChanged)
{
    children({5000, 3000});
    model_.round(root(), heuristics_, 800, 600, session_.version(), session_.scanIdentity());
    ASSERT_EQ(model_.renderCells().size(), 2U);

    // The tree grows without a new version: the round does not look.
    folder(3, 0, "/r/c3", 9000);
    model_.round(root(), heuristics_, 800, 600, session_.version(), session_.scanIdentity());
    EXPECT_EQ(model_.renderCells().size(), 2U);
    // A higher version makes the round read the tree again, and c3 then appears.
    model_.round(root(), heuristics_, 800, 600, session_.version() + 1, session_.scanIdentity());
    EXPECT_EQ(model_.renderCells().size(), 3U);

    // Forgetting the last round makes the next one look again.
    folder(4, 0, "/r/c4", 9000);
    model_.invalidateRound();
    model_.round(root(), heuristics_, 800, 600, session_.version() + 1, session_.scanIdentity());
    EXPECT_EQ(model_.renderCells().size(), 4U);
}

TEST_F(VoronoiModelTest, ANewScanClearsEverythingOfTheOldOne)
{
    children({5000, 3000});
    folder(10, 1, "/r/c1/a", 3000);
    folder(11, 1, "/r/c1/b", 2000);
    model_.round(root(), heuristics_, 800, 600, session_.version(), session_.scanIdentity());
    ASSERT_FALSE(model_.renderCells().empty());
    const std::uint64_t oldScan = session_.scanIdentity();

    // Resetting the session gives it a new scan identity. The next round drops every map, info,
    // cache and scope from the old scan.
    session_.reset();
    ASSERT_NE(session_.scanIdentity(), oldScan);
    model_.round(session_.root(), heuristics_, 800, 600, session_.version(), session_.scanIdentity());
    EXPECT_TRUE(model_.renderCells().empty());
    EXPECT_FALSE(model_.map());
    EXPECT_TRUE(model_.topInfo().empty());
    EXPECT_TRUE(model_.topHeadByID().empty());
    EXPECT_TRUE(model_.nestCache().empty());
    EXPECT_FALSE(model_.scopeID());
}

TEST_F(VoronoiModelTest, ACellLeadsToItsFolderOnlyWhileTheFolderHasItsPath)
{
    children({5000, 3000});
    layOut();
    const VoronoiMapCell cell = *model_.hitTest(model_.renderCells()[0].centroid.x, model_.renderCells()[0].centroid.y);
    // A cell leads back to its node only while the node id exists, the id is present, and the
    // node's path still matches the cell's path.
    EXPECT_EQ(VoronoiMapQueries::nodeForCell(cell, session_), node(*cell.info.nodeID));

    VoronoiMapCell moved = cell;
    moved.info.path = "/r/elsewhere";
    EXPECT_EQ(VoronoiMapQueries::nodeForCell(moved, session_), nullptr);
    VoronoiMapCell gathering = cell;
    // Gathering info carries no node id, so it never leads to a folder.
    gathering.info = VoronoiItems::tailInfo(3, 100);
    EXPECT_EQ(VoronoiMapQueries::nodeForCell(gathering, session_), nullptr);
    VoronoiMapCell missing = cell;
    missing.info.nodeID = 999;
    EXPECT_EQ(VoronoiMapQueries::nodeForCell(missing, session_), nullptr);
}

TEST_F(VoronoiModelTest, ARelaxationOnAWorkerGivesWhatRelaxingHereGives)
{
    children({60000, 30000, 20000, 9000});
    folder(10, 1, "/r/c1/a", 30000);
    folder(11, 1, "/r/c1/b", 20000);
    VoronoiModel here;
    here.update(root(), heuristics_, 900, 700);
    here.relax();

    model_.update(root(), heuristics_, 900, 700);
    // Until the worker finishes, the model reports relaxing and has no render cells. The dirty
    // change marks the result's arrival.
    model_.relaxInBackground();
    EXPECT_TRUE(model_.isRelaxing());
    EXPECT_TRUE(model_.renderCells().empty());
    // The worker's cells, top cells, map and nest cache must equal those from relaxing the same
    // update on the calling thread.
    ASSERT_TRUE(testing::waitForSignal(&model_, &VoronoiModel::dirtyChanged));
    EXPECT_FALSE(model_.isRelaxing());
    EXPECT_FALSE(model_.dirty());
    EXPECT_EQ(model_.renderCells(), here.renderCells());
    EXPECT_EQ(model_.topCells(), here.topCells());
    EXPECT_EQ(*model_.map(), *here.map());
    EXPECT_EQ(model_.nestCache(), here.nestCache());
}

TEST_F(VoronoiModelTest, AWorkerResultForAMapThatChangedMeanwhileIsDroppedAndTheWorkDoneAgain)
{
    children({60000, 30000});
    model_.update(root(), heuristics_, 900, 700);
    model_.relaxInBackground();
    // The map changes while the first relaxation runs. Starting a second relaxation drops the
    // first, so only one renderCellsChanged arrives, holding three cells with c3 second by size.
    folder(3, 0, "/r/c3", 45000);
    model_.update(root(), heuristics_, 900, 700);
    model_.relaxInBackground(); // the relaxation under way gives up; this one starts
    SignalCount cellsChanged(&model_, &VoronoiModel::renderCellsChanged);
    ASSERT_TRUE(testing::waitForSignal(&model_, &VoronoiModel::dirtyChanged));
    EXPECT_FALSE(model_.dirty());
    EXPECT_EQ(cellsChanged.count(), 1);
    ASSERT_EQ(model_.renderCells().size(), 3U);
    EXPECT_EQ(model_.map()->sites.size(), 3U);
    EXPECT_EQ(model_.renderCells()[1].info.path, "/r/c3");
}

TEST_F(VoronoiModelTest, ARoundCanRelaxOnAWorker)
{
    children({60000, 30000});
    // With this switch set, `round()` relaxes in the background instead of on the calling thread.
    model_.setRelaxOnWorker(true);
    model_.round(root(), heuristics_, 900, 700, session_.version(), session_.scanIdentity());
    EXPECT_TRUE(model_.isRelaxing());
    ASSERT_TRUE(testing::waitForSignal(&model_, &VoronoiModel::renderCellsChanged));
    EXPECT_EQ(model_.renderCells().size(), 2U);
    EXPECT_FALSE(model_.dirty());
}

TEST_F(VoronoiModelTest, AModelGoingAwayNeverWaitsForItsRelaxation)
{
    children({60000, 30000, 20000});
    // A pool with one thread whose teardown leaves work in flight. The gate task occupies that
    // thread.
    WorkerPool relaxations(QStringLiteral("test relax"), 1, WorkerPool::Teardown::leaveWorkInFlight);
    // The pool's only thread is busy, so the relaxation waits its turn behind the gate.
    testing::WorkGate busy;
    relaxations.start([pass = busy.pass()] { pass.wait(); });
    ASSERT_TRUE(busy.waitUntilReached());
    {
        // The model is built on the busy pool and destroyed while its relaxation is still queued.
        // Leaving the scope must not block on that work.
        VoronoiModel leaving(relaxations);
        leaving.update(root(), heuristics_, 900, 700);
        leaving.relaxInBackground();
        ASSERT_TRUE(leaving.isRelaxing());
    }
    // Opening the gate lets the queued relaxation run after the model is gone. The pool then
    // drains, and pending events are processed.
    EXPECT_TRUE(busy.openAndWaitUntilReleased());
    relaxations.waitForDone();
    QCoreApplication::processEvents(); // nothing comes back to the model that is gone
}

} // namespace
} // namespace bytemere
