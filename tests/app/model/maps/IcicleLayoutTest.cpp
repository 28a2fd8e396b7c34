/*
 * Tests the icicle layout, which turns a scanned folder tree into rows of bars. Each fixture test
 * feeds a hand-built tree into a session model whose root is /r with id 0, and lays it out from
 * that root with `layoutIcicle`. It then checks each bar's name, rectangle, kind, depth and node
 * id. The root is the scope and gets no bar, so its children form row 0. Later tests cover
 * `icicleCellAt` hit testing and the `IcicleLayoutStore` cache behind `icicleCells`. A seeded
 * random test ends the file by checking that every bar stays inside its folder's span and its row.
 */
#include "app/model/maps/IcicleLayout.h"
#include "app/model/maps/MapCellSafety.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/QtEvents.h"

#include <algorithm>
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
using testing::TreeFolder;
using IcicleKind = IcicleCell::Kind;

// Builds a per-category byte array that puts all of `bytes` in one category and leaves the rest at
// zero.
std::array<std::int64_t, fileCategoryCount> allIn(FileCategory category, std::int64_t bytes)
{
    std::array<std::int64_t, fileCategoryCount> bytesByCategory {};
    bytesByCategory[static_cast<std::size_t>(category)] = bytes;
    return bytesByCategory;
}

// What a test expects of one bar.
struct Bar {
    std::string name;
    QRectF rect;
    IcicleKind kind = IcicleKind::directory;
    int depth = 0;
    std::optional<std::uint32_t> nodeID;
};

// The heuristics hold one rule, "caches", marked regenerable, which rule-based tests look up by
// id. The session starts from an in-memory file system that holds only /r, and `tree()` then feeds
// folders into it as scan results.
class IcicleLayoutTest : public ::testing::Test {
protected:
    IcicleLayoutTest()
        : heuristics_({ruleOf("caches", SafetyClass::regenerable)})
        , session_(heuristics_,
              std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build()), 0)
    {
        testing::qtApplication();
    }

    void tree(const std::vector<TreeFolder>& folders) { testing::feedFolders(session_, folders); }

    // Own bytes default to zero and flags to measured. The whole total is filed under documents,
    // so a bar's category is documents unless a test overrides `byCategory`.
    static TreeFolder folder(std::uint32_t id, std::optional<std::uint32_t> parent, const std::string& path,
        std::int64_t total, std::int64_t own = 0, NodeFlags flags = NodeFlags::measured)
    {
        TreeFolder result;
        result.id = id;
        result.parentID = parent;
        result.path = path;
        result.totalBytes = total;
        result.ownBytes = own;
        result.flags = flags;
        result.byCategory = allIn(FileCategory::documents, total);
        return result;
    }

    // The session root is passed as the scope, so its own bar never appears and its children sit
    // at depth 0.
    [[nodiscard]] std::vector<IcicleCell> layOut(double width, double height) const
    {
        return layoutIcicle(*session_.root(), heuristics_, width, height);
    }

    // The size check is an ASSERT so that the indexed loop cannot run past the shorter vector.
    // Rectangles are compared exactly, so expected coordinates must come out as exact values.
    static void expectBars(const std::vector<IcicleCell>& cells, const std::vector<Bar>& bars)
    {
        ASSERT_EQ(cells.size(), bars.size());
        for (std::size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE("bar " + std::to_string(i) + " " + bars[i].name);
            EXPECT_EQ(cells[i].name, bars[i].name);
            EXPECT_EQ(cells[i].rect, bars[i].rect);
            EXPECT_EQ(cells[i].kind, bars[i].kind);
            EXPECT_EQ(cells[i].depth, bars[i].depth);
            EXPECT_EQ(cells[i].nodeID, bars[i].nodeID);
        }
    }

    HeuristicsDatabase heuristics_;
    ScanSessionModel session_;
};

TEST_F(IcicleLayoutTest, BarsHangBelowTheirFolderInPreOrderWithTheLooseFilesLast)
{
    tree({folder(0, std::nullopt, "/r", 1000, 100), folder(1, 0, "/r/a", 500), folder(2, 0, "/r/b", 300, 300),
        folder(3, 0, "/r/c", 100, 100), folder(4, 1, "/r/a/x", 100), folder(5, 1, "/r/a/y", 400)});

    // The root holds 1000 bytes on 1000 points, so one point stands for one byte. Children are
    // sorted by size, which puts y (400) before x (100). Row 1 starts at y 45, one point below the
    // 44-point bar. The root's own 100 bytes become the loose-files bar at x 900, carrying the
    // root's id 0.
    expectBars(layOut(1000, 100),
        {
            {"a", {0, 0, 500, 44}, IcicleKind::directory, 0, 1},
            {"y", {0, 45, 400, 44}, IcicleKind::directory, 1, 5},
            {"x", {400, 45, 100, 44}, IcicleKind::directory, 1, 4},
            {"b", {500, 0, 300, 44}, IcicleKind::directory, 0, 2},
            {"c", {800, 0, 100, 44}, IcicleKind::directory, 0, 3},
            {"loose files", {900, 0, 100, 44}, IcicleKind::files, 0, 0},
        });
}

TEST_F(IcicleLayoutTest, AsManyRowsAsFitTheHeightAndAlwaysOne)
{
    tree({folder(0, std::nullopt, "/r", 1000), folder(1, 0, "/r/a", 1000), folder(2, 1, "/r/a/b", 1000),
        folder(3, 2, "/r/a/b/c", 1000), folder(4, 3, "/r/a/b/c/d", 1000)});
    // The row count is the height divided by the row pitch of 45, with at least one row: 44 gives
    // 1, 89.9 gives 1, 90 gives 2 and 135 gives 3. A height of 10 000 gives only 4, because the
    // chain under the root holds just four folders.
    const std::vector<std::pair<double, std::size_t>> rowsByHeight {
        {44, 1}, {89.9, 1}, {90, 2}, {130, 2}, {135, 3}, {10'000, 4}};
    for (const auto& [height, rows] : rowsByHeight) {
        SCOPED_TRACE(height);
        const std::vector<IcicleCell> cells = layOut(500, height);
        EXPECT_EQ(cells.size(), rows);
        EXPECT_EQ(cells.back().depth, static_cast<int>(rows) - 1);
    }
}

TEST_F(IcicleLayoutTest, ThinFoldersAreGatheredIntoOneBarAfterTheWideOnes)
{
    // At 100 points for 1000 bytes, 3 and 4 bytes are under 2.5 points; together they make 1 point.
    tree({folder(0, std::nullopt, "/r", 1000), folder(1, 0, "/r/s1", 3), folder(2, 0, "/r/big", 990),
        folder(3, 0, "/r/s2", 3), folder(4, 0, "/r/s3", 4)});

    // The gathered bar has no node id. It holds 3 + 3 + 4 = 10 bytes, gets the category other with
    // unknown safety, and its name counts the three folders it stands for.
    const std::vector<IcicleCell> cells = layOut(100, 44);
    expectBars(cells,
        {
            {"big", {0, 0, 99, 44}, IcicleKind::directory, 0, 2},
            {"\xE2\x80\xA6"
             "3 more",
                {99, 0, 1, 44}, IcicleKind::aggregate, 0, std::nullopt},
        });
    EXPECT_EQ(cells[1].bytes, 10);
    EXPECT_EQ(cells[1].category, FileCategory::other);
    EXPECT_EQ(cells[1].safety, SafetyClass::unknown);
}

TEST_F(IcicleLayoutTest, AGatheredBarUnderOnePointIsLeftOutButStillTakesItsRoom)
{
    tree({folder(0, std::nullopt, "/r", 10'000, 920), folder(1, 0, "/r/big", 9000), folder(2, 0, "/r/s1", 40),
        folder(3, 0, "/r/s2", 40)});

    // At 0.01 points per byte, big is 90 points wide. s1 and s2 are 0.4 points each and together
    // make 0.8, under one point, so no bar is emitted. The loose files still start at 90.8 rather
    // than 90, and the root's 920 own bytes give them 9.2 points.
    expectBars(layOut(100, 44),
        {
            {"big", {0, 0, 90, 44}, IcicleKind::directory, 0, 1},
            {"loose files", {90.8, 0, 9.2, 44}, IcicleKind::files, 0, 0},
        });
}

TEST_F(IcicleLayoutTest, WhatGetsNothingBelowItsBar)
{
    // Collects the ids of bars below row 0 in layout order. The value 999 would stand out for a
    // nested bar that had no node id.
    const auto nestedIDs = [](const std::vector<IcicleCell>& cells) {
        std::vector<std::uint32_t> ids;
        for (const IcicleCell& cell : cells) {
            if (cell.depth > 0) {
                ids.push_back(cell.nodeID.value_or(999));
            }
        }
        return ids;
    };
    tree({folder(0, std::nullopt, "/r", 10'000),
        // Its own files only: nothing below, not even "loose files".
        folder(1, 0, "/r/files", 2000, 2000),
        // Subfolders, all empty: the same.
        folder(2, 0, "/r/empties", 2000, 2000), folder(3, 2, "/r/empties/e", 0),
        // A package is a bar without contents.
        folder(4, 0, "/r/app.app", 2000, 1000, NodeFlags::measured | NodeFlags::package),
        folder(5, 4, "/r/app.app/Contents", 1000),
        // 9.9 points wide at 500 points for 10 000 bytes: too narrow to descend.
        folder(6, 0, "/r/narrow", 198), folder(7, 6, "/r/narrow/n", 198),
        // 10 points: descends.
        folder(8, 0, "/r/wide", 200), folder(9, 8, "/r/wide/w", 200),
        // One non-empty subfolder: its own files show after it.
        folder(10, 0, "/r/mixed", 3602, 1801), folder(11, 10, "/r/mixed/m", 1801)});

    // A height of 90 gives two rows. Only mixed and wide get anything below them: m (11), then
    // mixed's own files shown as loose files with id 10, then w (9). Mixed comes first because it
    // is the largest folder at 3602 bytes.
    EXPECT_EQ(nestedIDs(layOut(500, 90)), (std::vector<std::uint32_t> {11, 10, 9}));
}

TEST_F(IcicleLayoutTest, AnEmptyOrPackageScopeHasNoBars)
{
    // A scope whose total is zero produces no bars, even though it has a child.
    tree({folder(0, std::nullopt, "/r", 0), folder(1, 0, "/r/a", 0)});
    EXPECT_TRUE(layOut(500, 500).empty());

    // The same ids are rewritten in place. A package scope produces nothing even with 100 bytes in
    // it.
    testing::updateFolders(session_,
        {folder(0, std::nullopt, "/r", 100, 0, NodeFlags::measured | NodeFlags::package), folder(1, 0, "/r/a", 100)});
    EXPECT_TRUE(layOut(500, 500).empty());
}

TEST_F(IcicleLayoutTest, FolderBarsCarryTheRuleSafetyAndLooseFilesTheCategoryDefault)
{
    TreeFolder cache = folder(1, 0, "/r/cache", 500);
    cache.byCategory = allIn(FileCategory::logs, 500);
    TreeFolder root = folder(0, std::nullopt, "/r", 1000, 500);
    root.byCategory = allIn(FileCategory::developerCache, 1000);
    testing::feedFolders(session_, {root, cache});
    // The rule reaches the folder through a later delta whose aggregate names "caches". The
    // fixture heuristics map that rule to regenerable.
    ScanDelta delta;
    DirAggregate aggregate = testing::aggregateOf(cache);
    aggregate.ruleID = "caches";
    delta.updatedAggregates.push_back(aggregate);
    session_.applyDelta(delta);

    const std::vector<IcicleCell> cells = layOut(100, 44);
    ASSERT_EQ(cells.size(), 2U);
    EXPECT_EQ(cells[0].category, FileCategory::logs);
    EXPECT_EQ(cells[0].safety, SafetyClass::regenerable);
    EXPECT_EQ(cells[0].bytes, 500);
    EXPECT_EQ(cells[1].kind, IcicleKind::files);
    EXPECT_EQ(cells[1].category, FileCategory::developerCache);
    // Loose files carry no rule, so their safety is the default for the root's category,
    // developerCache.
    EXPECT_EQ(cells[1].safety, defaultSafety(FileCategory::developerCache));
    EXPECT_EQ(cells[1].bytes, 500);
}

TEST_F(IcicleLayoutTest, EqualFoldersKeepTheirOrder)
{
    tree({folder(0, std::nullopt, "/r", 300), folder(1, 0, "/r/one", 100), folder(2, 0, "/r/two", 100),
        folder(3, 0, "/r/big", 100), folder(4, 0, "/r/empty", 0)});
    std::vector<std::string> names;
    for (const IcicleCell& cell : layOut(300, 44)) {
        names.push_back(cell.name);
    }
    // The empty folder gets no bar. The three equal folders keep the order in which they were fed.
    EXPECT_EQ(names, (std::vector<std::string> {"one", "two", "big"}));
}

TEST_F(IcicleLayoutTest, ChildrenStayInsideAParentWhoseTotalTrailsThem)
{
    // Mid-scan the parent's total can lag behind its children's.
    tree({folder(0, std::nullopt, "/r", 100), folder(1, 0, "/r/a", 150), folder(2, 0, "/r/b", 50)});
    // The bars are scaled against the children's 200 bytes rather than the parent's 100, so
    // together they fill exactly the 200-point width.
    expectBars(layOut(200, 44),
        {
            {"a", {0, 0, 150, 44}, IcicleKind::directory, 0, 1},
            {"b", {150, 0, 50, 44}, IcicleKind::directory, 0, 2},
        });
}

TEST_F(IcicleLayoutTest, ADeepChainOnATallCanvasIsLaidOutWithoutRecursion)
{
    constexpr std::uint32_t levels = 100'000;
    std::vector<TreeFolder> chain;
    chain.reserve(levels);
    chain.push_back(folder(0, std::nullopt, "/r", 1000));
    for (std::uint32_t id = 1; id < levels; ++id) {
        chain.push_back(folder(id, id - 1, "/r/" + std::to_string(id), 1000));
    }
    tree(chain);

    // The canvas is tall enough for 100 000 rows, so every folder below the root gets a bar. That
    // makes 99 999 bars, the deepest at depth 99 998. A chain this deep would need about as many
    // nested calls if the layout recursed.
    const std::vector<IcicleCell> cells = layOut(300, icicle::rowPitch * levels);
    ASSERT_EQ(cells.size(), levels - 1);
    EXPECT_EQ(cells.back().depth, static_cast<int>(levels) - 2);
    EXPECT_EQ(cells.back().rect, QRectF(0, icicle::rowPitch * (levels - 2), 300, 44));
}

TEST_F(IcicleLayoutTest, HitTestFindsTheOneBarUnderThePoint)
{
    tree({folder(0, std::nullopt, "/r", 1000, 100), folder(1, 0, "/r/a", 900), folder(2, 1, "/r/a/b", 900)});
    // At one point per byte, a spans x from 0 to 900, the root's loose files span 900 to 1000, and
    // b lies under a in the second row.
    const std::vector<IcicleCell> cells = layOut(1000, 90);
    ASSERT_EQ(cells.size(), 3U);

    const auto nameAt = [&cells](double x, double y) -> std::string {
        const IcicleCell* cell = icicleCellAt(cells, x, y);
        return cell != nullptr ? cell->name : "none";
    };
    EXPECT_EQ(nameAt(0, 0), "a");
    EXPECT_EQ(nameAt(899.9, 43.9), "a");
    EXPECT_EQ(nameAt(900, 10), "loose files");
    EXPECT_EQ(nameAt(100, 44.5), "none"); // the gap between rows
    EXPECT_EQ(nameAt(100, 45), "b");
    EXPECT_EQ(nameAt(950, 60), "none"); // nothing below the loose files
    // x 1000 is the right edge of the last bar and counts as outside it, so right edges are
    // exclusive.
    EXPECT_EQ(nameAt(1000, 10), "none");
}

TEST_F(IcicleLayoutTest, TheStoreLaysOutAgainOnlyForAnotherScopeVersionSizeOrScan)
{
    tree({folder(0, std::nullopt, "/r", 1000), folder(1, 0, "/r/a", 600), folder(2, 0, "/r/b", 400),
        folder(3, 1, "/r/a/c", 600)});
    IcicleLayoutStore store;
    const DirNode* root = session_.root();
    const DirNode* a = session_.nodeForID(1);

    // The arguments are the store, scope, heuristics, canvas size, tree version and scan identity.
    // A null scope, or a side of 40 or less, returns an empty list without filling the store, so
    // its version stays -1.
    EXPECT_TRUE(icicleCells(store, nullptr, heuristics_, {500, 500}, 1, 7).empty());
    EXPECT_TRUE(icicleCells(store, root, heuristics_, {40, 500}, 1, 7).empty());
    EXPECT_TRUE(icicleCells(store, root, heuristics_, {500, 40}, 1, 7).empty());
    EXPECT_EQ(store.version, -1);

    // A height of 40.5 is less than one row pitch but still gives one row, holding a and b.
    ASSERT_EQ(icicleCells(store, root, heuristics_, {40.5, 40.5}, 1, 7).size(), 2U);
    EXPECT_EQ(store.scopeID, 0U);
    EXPECT_EQ(store.version, 1);
    EXPECT_EQ(store.scanIdentity, 7U);

    // A cached list is returned as it is, even when the tree changed without a new version.
    store.cached.front().name = "cached";
    EXPECT_EQ(icicleCells(store, root, heuristics_, {40.5, 40.5}, 1, 7).front().name, "cached");

    struct Miss {
        const DirNode* scope;
        QSizeF size;
        std::int64_t version;
        std::uint64_t scan;
    };
    // Each miss changes one key field from the call before it: first the version, then the scan
    // identity, then the height, then the scope. So any single changed field forces a fresh layout
    // that overwrites the planted name.
    for (const Miss& miss : {Miss {root, {40.5, 40.5}, 2, 7}, Miss {root, {40.5, 40.5}, 2, 8},
             Miss {root, {40.5, 40.6}, 2, 8}, Miss {a, {40.5, 40.6}, 2, 8}}) {
        store.cached.front().name = "cached";
        EXPECT_NE(
            icicleCells(store, miss.scope, heuristics_, miss.size, miss.version, miss.scan).front().name, "cached");
    }
}

// Generated trees: sizes add up as a scan reports them, with empty folders and packages mixed in.
TEST_F(IcicleLayoutTest, GeneratedTreesKeepEveryBarInsideItsFolderAndItsRow)
{
    // The fixed seed makes every round reproducible when it fails.
    std::mt19937 random(20261215);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ScanSessionModel session(heuristics_,
            std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/g", 1).directory("/g").build()), 0);

        // Shape first, then sizes from the leaves up.
        const int count = std::uniform_int_distribution<int>(1, 400)(random);
        std::vector<int> parent(static_cast<std::size_t>(count), -1);
        std::vector<std::int64_t> own(static_cast<std::size_t>(count));
        std::vector<NodeFlags> flags(static_cast<std::size_t>(count), NodeFlags::measured);
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                // Lean toward recent folders, so some chains run deep.
                const int low = std::max(0, i - 6);
                parent[static_cast<std::size_t>(i)] = std::uniform_int_distribution<int>(low, i - 1)(random);
            }
            // Shapes 0 to 2 give a folder no own bytes, 3 to 7 give up to 5000 bytes, and 8 and 9
            // give up to 2^40 bytes. Shape 9 also marks the folder a package.
            const int shape = std::uniform_int_distribution<int>(0, 9)(random);
            own[static_cast<std::size_t>(i)] = shape < 3 ? 0
                : shape < 8                              ? std::uniform_int_distribution<std::int64_t>(1, 5000)(random)
                            : std::uniform_int_distribution<std::int64_t>(1, 1LL << 40)(random);
            if (shape == 9) {
                flags[static_cast<std::size_t>(i)] = NodeFlags::measured | NodeFlags::package;
            }
        }
        std::vector<std::int64_t> total = own;
        // A parent's index is always lower than its child's. Walking down from the last folder
        // therefore adds each finished total into its parent before that parent's own total is
        // passed on.
        for (int i = count - 1; i > 0; --i) {
            total[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])] += total[static_cast<std::size_t>(i)];
        }
        std::vector<TreeFolder> folders;
        for (int i = 0; i < count; ++i) {
            const auto index = static_cast<std::size_t>(i);
            TreeFolder node = folder(static_cast<std::uint32_t>(i),
                i == 0 ? std::nullopt : std::optional<std::uint32_t>(parent[index]), "/g/" + std::to_string(i),
                total[index], own[index], flags[index]);
            node.flags = flags[index];
            folders.push_back(node);
        }
        testing::feedFolders(session, folders);

        const double width = std::uniform_real_distribution<double>(41, 3000)(random);
        const double height = std::uniform_real_distribution<double>(41, 2000)(random);
        const int rows = std::max(1, static_cast<int>(std::floor(height / icicle::rowPitch)));
        const std::vector<IcicleCell> cells = layoutIcicle(*session.root(), heuristics_, width, height);

        // The span of each folder's bar (the scope spans the canvas), and the row below it.
        std::map<std::uint32_t, std::pair<QRectF, int>> folderBars {{0U, {QRectF(0, -45, width, 44), -1}}};
        std::map<int, double> rowEnd;
        for (const IcicleCell& cell : cells) {
            const QRectF& rect = cell.rect;
            ASSERT_TRUE(std::isfinite(rect.x()) && std::isfinite(rect.width()));
            ASSERT_GE(cell.depth, 0);
            ASSERT_LT(cell.depth, rows);
            EXPECT_EQ(rect.y(), cell.depth * icicle::rowPitch);
            EXPECT_EQ(rect.height(), icicle::barHeight);
            // Folder and loose-files bars are at least 2.5 points wide. Gathered bars are at least
            // 1 point wide, since narrower ones are dropped.
            EXPECT_GE(rect.width(), cell.kind == IcicleKind::aggregate ? 1.0 : 2.5);
            // Bars of one row never overlap: pre-order visits each row left to right.
            EXPECT_GE(rect.left(), rowEnd[cell.depth] - 1e-6);
            rowEnd[cell.depth] = rect.right();

            // The folder whose row holds the bar: the bar's own folder's parent, or for loose files the
            // folder itself.
            std::optional<std::uint32_t> holder;
            if (cell.kind == IcicleKind::directory) {
                const DirNode* node = session.nodeForID(*cell.nodeID);
                ASSERT_NE(node, nullptr);
                ASSERT_NE(node->parent(), nullptr);
                holder = node->parent()->id();
                EXPECT_GE(cell.bytes, 1);
            } else if (cell.kind == IcicleKind::files) {
                holder = cell.nodeID;
            }
            if (holder) {
                const auto found = folderBars.find(*holder);
                ASSERT_NE(found, folderBars.end()) << "a bar below a folder that has none";
                const QRectF& span = found->second.first;
                EXPECT_EQ(found->second.second + 1, cell.depth);
                EXPECT_FALSE(session.nodeForID(*holder)->flags().contains(NodeFlags::package));
                // Only a folder whose bar is at least 10 points wide has bars below it. The root
                // is exempt because it has no bar.
                EXPECT_GE(span.width(), *holder == 0 ? 0.0 : 10.0);
                EXPECT_GE(rect.left(), span.left() - 1e-6);
                // The right-edge tolerance grows with the span's width, allowing rounding in wide
                // spans that hold very large byte counts.
                EXPECT_LE(rect.right(), span.right() + 1e-6 * span.width());
            }
            if (cell.kind == IcicleKind::directory) {
                folderBars[*cell.nodeID] = {rect, cell.depth};
            }
        }
    }
}

} // namespace
} // namespace bytemere
