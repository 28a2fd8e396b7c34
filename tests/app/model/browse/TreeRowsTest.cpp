/*
 * Tests the pure row building: how treeRows turns a folder's subfolders, its listed or notable
 * files and the aggregate of its smaller files into ordered items, and how flattenRows walks open
 * folders and aggregates into one TreeRows. It also checks that rows can be found by id and size,
 * and measures the common ends of two outlines. It then covers how treeRowPresentation and the
 * badge functions turn folders and files into what a row shows. Folders are TreeFolder records fed
 * into a real session, while listings and notable files come from a FakeRowSource set per folder
 * id, so each case fixes exactly what a folder holds.
 */
#include "app/model/browse/TreeRowPresentation.h"
#include "app/model/browse/TreeRows.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/FolderCategory.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/ByteSizes.h"
#include "tests/support/QtEvents.h"

#include <functional>
#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::FakeRowSource;
using testing::fileAt;
using testing::TreeFolder;

using testing::MiB;

// Copies the rows out by index so cases can iterate over them, slice them and compare them.
std::vector<TreeRowItem> itemsOf(const TreeRows& rows)
{
    std::vector<TreeRowItem> items;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        items.push_back(rows.at(row));
    }
    return items;
}

// One line per row: "folder /r/a 0", "file /r/x 1", "smaller 3 count 100 0".
std::vector<std::string> describe(const std::vector<TreeRowItem>& items)
{
    std::vector<std::string> lines;
    for (const TreeRowItem& item : items) {
        // Aggregate lines carry count, bytes and depth, so a byte sum is asserted along with the
        // order.
        switch (item.kind) {
        case TreeRowItem::Kind::folder:
            lines.push_back("folder " + item.node->path() + " " + std::to_string(item.depth)
                + (item.isScanningHere ? " scanning" : ""));
            break;
        case TreeRowItem::Kind::file:
            lines.push_back("file " + item.file->path + " " + std::to_string(item.depth));
            break;
        case TreeRowItem::Kind::smallerFiles:
            lines.push_back("smaller " + std::to_string(item.folderID) + " count " + std::to_string(item.count) + " "
                + std::to_string(item.bytes) + " " + std::to_string(item.depth));
            break;
        }
    }
    return lines;
}

std::vector<std::string> describe(const TreeRows& rows)
{
    return describe(itemsOf(rows));
}

// Numbering from 10000 keeps name order equal to creation order. The default 1000 bytes stays far
// below the 1 MiB at which a file counts as large.
FileList smallFiles(const std::string& folder, int count, std::int64_t bytes = 1000)
{
    FileList files;
    for (int index = 0; index < count; ++index) {
        files.push_back(fileAt(folder + "/s" + std::to_string(10000 + index), bytes));
    }
    return files;
}

class TreeRowsTest : public ::testing::Test {
protected:
    // The session's own disk holds only /r. The folders each test uses are fed in afterwards, with
    // the ids given in their TreeFolder records.
    TreeRowsTest()
        : session_(HeuristicsDatabase(),
            std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build()), 0)
    {
        testing::qtApplication();
    }

    void feed(const std::vector<TreeFolder>& folders) { testing::feedFolders(session_, folders); }
    [[nodiscard]] const DirNode& node(std::uint32_t id) const { return *session_.nodeForID(id); }

    ScanSessionModel session_;
    FakeRowSource source_;
};

TEST_F(TreeRowsTest, SmallFilesAreFoldedFromTheHundredthOnUnlessTheFolderHoldsNothingElse)
{
    struct Case {
        const char* name;
        bool hasChildFolder;
        int small;
        std::vector<std::int64_t> large;
        std::size_t fileRows;
        std::optional<std::int32_t> aggregateCount;
    };
    // A nullopt aggregateCount means no aggregate row. A folder with anything else to show folds
    // its small files once there are 100 of them, but a folder holding only small files lists them
    // all, even 5000. A file of exactly 1 MiB already counts as large, so 100 small files beside
    // it fold.
    const std::vector<Case> cases {
        {"a child folder and 99 small files", true, 99, {}, 99, std::nullopt},
        {"a child folder and 100 small files", true, 100, {}, 0, 100},
        {"5000 small files and nothing else", false, 5000, {}, 5000, std::nullopt},
        {"150 small files and one of 2 MiB", false, 150, {2 * MiB}, 1, 150},
        {"exactly 1 MiB is large", false, 100, {MiB}, 1, 100},
        {"large files only", true, 0, {3 * MiB, 2 * MiB}, 2, std::nullopt},
    };
    // Ids step by two, so a case's child folder can take id + 1 without clashing with the next
    // case.
    std::uint32_t nextID = 1;
    for (const Case& test : cases) {
        const std::uint32_t id = nextID;
        const std::string path = "/r/case" + std::to_string(id);
        std::vector<TreeFolder> folders {{id, std::nullopt, path, 100 * MiB, 50 * MiB, 10}};
        if (test.hasChildFolder) {
            folders.push_back({id + 1, id, path + "/child", 5, 5, 1});
        }
        nextID += 2;
        feed(folders);
        FileList files;
        for (std::size_t index = 0; index < test.large.size(); ++index) {
            files.push_back(fileAt(path + "/large" + std::to_string(index), test.large[index]));
        }
        for (const CategoryInstance& file : smallFiles(path, test.small)) {
            files.push_back(file);
        }
        source_.setListing(id, files);

        // Counts file rows and finds the aggregate, which must be the last item and hold the small
        // files' bytes, for instance 150 × 1000 = 150000.
        const std::vector<TreeRowItem> items = itemsOf(treeRows::childItems(node(id), 0, source_));
        std::size_t fileRows = 0;
        std::optional<std::int32_t> aggregate;
        for (const TreeRowItem& item : items) {
            fileRows += item.kind == TreeRowItem::Kind::file ? 1 : 0;
            if (item.kind == TreeRowItem::Kind::smallerFiles) {
                aggregate = item.count;
                EXPECT_EQ(&item, &items.back()) << test.name;
                EXPECT_EQ(item.bytes, test.small * 1000) << test.name;
            }
        }
        EXPECT_EQ(fileRows, test.fileRows) << test.name;
        EXPECT_EQ(aggregate, test.aggregateCount) << test.name;
    }
}

TEST_F(TreeRowsTest, ItemsAreSortedLargestFirstStablyWithTheAggregateLast)
{
    constexpr std::int64_t GiB = 1024 * MiB;
    feed({{1, std::nullopt, "/r", 60 * GiB, 50 * GiB, 300}, {2, 1, "/r/tiny", 1024, 1024, 1},
        {3, 1, "/r/same", 5 * MiB, 5 * MiB, 1}, {4, 1, "/r/big", 9 * MiB, 9 * MiB, 1}});
    FileList files {fileAt("/r/b-file", 5 * MiB), fileAt("/r/a-file", 5 * MiB)};
    // Each small file is 250 MiB / 1000 = 262144 bytes, under 1 MiB. The 200 of them sum to
    // 52428800 (50 MiB), more than any other row, yet the aggregate still comes last.
    for (const CategoryInstance& file : smallFiles("/r", 200, 250 * MiB / 1000)) {
        files.push_back(file);
    }
    source_.setListing(1, files);
    const std::vector<std::string> lines = describe(treeRows::childItems(node(1), 0, source_));
    // big (9 MiB) comes first, then the 5 MiB folder same ahead of the two 5 MiB files. The files
    // stay in listing order, b before a, rather than by name; tiny comes last before the
    // aggregate.
    const std::vector<std::string> expected {"folder /r/big 0", "folder /r/same 0", "file /r/b-file 0",
        "file /r/a-file 0", "folder /r/tiny 0",
        "smaller 1 count 200 " + std::to_string(200 * (250 * MiB / 1000)) + " 0"};
    EXPECT_EQ(lines, expected);
}

TEST_F(TreeRowsTest, AFolderThatCannotBeListedShowsItsNotableFilesAndTheRestAsOneUnopenableRow)
{
    feed({{1, std::nullopt, "/r", 20 * MiB, 0, 3}, {2, 1, "/r/locked", 10 * MiB, 10 * MiB, 2},
        {3, 1, "/r/full", 5 * MiB, 5 * MiB, 2}});
    // These folders get notable files but no listing.
    source_.setNotable(2, {fileAt("/r/locked/three", 3 * MiB), fileAt("/r/locked/two", 2 * MiB)});
    source_.setNotable(3, {fileAt("/r/full/five", 5 * MiB)});

    // Without a listing, locked's notable files become rows, and the rest becomes a count-0
    // aggregate holding the bytes nobody listed: 10 MiB − 3 MiB − 2 MiB = 5 MiB. full's single
    // notable file accounts for all 5 MiB, so no aggregate follows it.
    EXPECT_EQ(describe(treeRows::childItems(node(2), 1, source_)),
        (std::vector<std::string> {
            "file /r/locked/three 1", "file /r/locked/two 1", "smaller 2 count 0 " + std::to_string(5 * MiB) + " 1"}));
    EXPECT_EQ(describe(treeRows::childItems(node(3), 1, source_)), (std::vector<std::string> {"file /r/full/five 1"}));

    // An aggregate row of count 0 never opens, whatever the expansion sets say.
    const TreeRows rows = treeRows::flattenRows(node(1), {2}, {2}, std::nullopt, source_);
    EXPECT_EQ(describe(rows),
        (std::vector<std::string> {"folder /r/locked 0", "file /r/locked/three 1", "file /r/locked/two 1",
            "smaller 2 count 0 " + std::to_string(5 * MiB) + " 1", "folder /r/full 0"}));
}

TEST_F(TreeRowsTest, FlatteningFollowsOpenFoldersAndAggregatesButNeverOpensAPackage)
{
    // App.app is flagged as a package, so its Contents child, id 5, must never appear.
    feed({{1, std::nullopt, "/r", 100 * MiB, 0, 400}, {2, 1, "/r/a", 60 * MiB, 1, 300},
        {3, 2, "/r/a/deep", 50 * MiB, 50 * MiB, 1},
        {4, 1, "/r/App.app", 30 * MiB, 30 * MiB, 5, NodeFlags {NodeFlags::package, NodeFlags::measured}},
        {5, 4, "/r/App.app/Contents", 30 * MiB, 30 * MiB, 5}});
    FileList files = smallFiles("/r/a", 100);
    source_.setListing(2, files);
    // /r's listing is empty, so the top level shows only its two folders.
    source_.setListing(1, {});

    const FolderIDSet closed;
    EXPECT_EQ(describe(treeRows::flattenRows(node(1), closed, closed, std::nullopt, source_)),
        (std::vector<std::string> {"folder /r/a 0", "folder /r/App.app 0"}));

    // a and App.app are both in the expanded set and a's aggregate is opened. That gives the 2 top
    // folders, deep, the aggregate and 100 files, 104 rows in all; App.app stays closed.
    const TreeRows open = treeRows::flattenRows(node(1), {2, 4}, {2}, std::nullopt, source_);
    ASSERT_EQ(open.size(), 2U + 1U + 1U + 100U);
    const std::vector<TreeRowItem> items = itemsOf(open);
    EXPECT_EQ(describe({items.begin(), items.begin() + 4}),
        (std::vector<std::string> {
            "folder /r/a 0", "folder /r/a/deep 1", "smaller 2 count 100 100000 1", "file /r/a/s10000 2"}));
    EXPECT_EQ(describe({items.back()}), (std::vector<std::string> {"folder /r/App.app 0"}));
    // Rows run a 0, deep 1, aggregate 2, files 3 to 102, so s10099 is row 102 and App.app the last
    // row.
    EXPECT_EQ(open.find(TreeRowID::file("/r/a/s10099")), 102U);
    EXPECT_EQ(open.find(TreeRowID::smaller(2)), 2U);
    EXPECT_FALSE(open.find(TreeRowID::node(5)));
}

TEST_F(TreeRowsTest, FilesOfAListingAreFoundByTheirSizeAndNameAmongThousandsOfTheSameSize)
{
    feed({{1, std::nullopt, "/r", 100 * MiB, 100 * MiB, 20000}});
    // Largest first, then by name, as a listing comes: 3 large files, then 20,000 of two small sizes.
    FileList files {fileAt("/r/big-c", 9 * MiB), fileAt("/r/big-a", 5 * MiB), fileAt("/r/big-b", 5 * MiB)};
    // Two bands of 10000 files each, 8192 bytes then 4096 bytes, follow the large files in listing
    // order.
    for (const std::int64_t bytes : {8192, 4096}) {
        for (int index = 0; index < 10000; ++index) {
            files.push_back(fileAt("/r/" + std::to_string(bytes) + "-" + std::to_string(10000 + index), bytes));
        }
    }
    source_.setListing(1, files);
    // The large files, the aggregate row, opened, and its files.
    const TreeRows rows = treeRows::flattenRows(node(1), {}, {1}, std::nullopt, source_);
    // Every file is a row, plus the aggregate after the three large files. The listing's
    // neighbouring files form a run on each side of the aggregate, which makes three runs.
    ASSERT_EQ(rows.size(), files.size() + 1);
    EXPECT_EQ(rows.runs.size(), 3U) << "a listing's neighbouring files are one run";
    for (const std::size_t position : {0UL, 2UL, 3UL, 7777UL, 10002UL, 10003UL, 20002UL}) {
        const CategoryInstance& file = files[position];
        // Files after the first three shift down one row for the aggregate. Position 10003, the
        // first 4096-byte file, is therefore row 10004.
        const std::size_t row = position < 3 ? position : position + 1;
        EXPECT_EQ(rows.find(TreeRowID::file(file.path), file.bytes), row) << file.path;
        EXPECT_EQ(rows.find(TreeRowID::file(file.path)), row) << file.path;
        EXPECT_EQ(rows.at(row).file->path, file.path);
    }
    // A lookup that gives a size misses a present path when that size is wrong.
    EXPECT_FALSE(rows.find(TreeRowID::file("/r/4096-10000"), 1234)) << "a size it doesn't have";
    EXPECT_FALSE(rows.find(TreeRowID::file("/r/4096-99999"), 4096));
    EXPECT_FALSE(rows.find(TreeRowID::file("/elsewhere/4096-10000"), 4096));
}

TEST_F(TreeRowsTest, TwoOutlinesShareTheirEndsRowByRowWhateverListsTheirFilesComeFrom)
{
    // /r: a/ (150 small files), b/ (one 2 MiB file and 150 small files), each file a row once opened.
    feed({{1, std::nullopt, "/r", 100 * MiB, 0, 400}, {2, 1, "/r/a", 60 * MiB, 60 * MiB, 150},
        {3, 1, "/r/b", 30 * MiB, 30 * MiB, 151}});
    const FileList aFiles = smallFiles("/r/a", 150);
    FileList bFiles {fileAt("/r/b/large", 2 * MiB)};
    for (const CategoryInstance& file : smallFiles("/r/b", 150)) {
        bFiles.push_back(file);
    }
    source_.setListing(1, {});
    source_.setListing(2, aFiles);
    source_.setListing(3, bFiles);
    const FolderIDSet open {2, 3};
    const TreeRows before = treeRows::flattenRows(node(1), open, {3}, std::nullopt, source_);
    // a holds only small files, so all 150 are rows. b shows its large file, its opened aggregate
    // and 150 files: 1 + 150 + 1 + 1 + 1 + 150 = 304 rows.
    ASSERT_EQ(before.size(), 1U + 150U + 1U + 1U + 1U + 150U);

    struct Case {
        const char* name;
        std::function<void()> change;
        FolderIDSet expanded;
        FolderIDSet expandedSmaller;
        std::size_t prefix;
        std::size_t suffix;
    };
    FileList aWithoutOne = aFiles;
    // Drops a's file at position 70, which is row 71 of the outline.
    aWithoutOne.erase(aWithoutOne.begin() + 70);
    // With file 70 gone, rows 0 to 70 (a plus files 0–69) still match, and the suffix is
    // everything after the removed row: 304 − 72. Closing a keeps just a's row in front and b's
    // 153 rows at the end, 304 − 151. Closing b's aggregate keeps 154 leading rows, the aggregate
    // row among them.
    const std::vector<Case> cases {
        {"nothing changed", [] {}, open, {3}, before.size(), 0},
        // A listing read again holds equal files in another list: they are matched by path.
        {"a listing read again", [&] { source_.setListing(2, aFiles); }, open, {3}, before.size(), 0},
        {"one file gone", [&] { source_.setListing(2, aWithoutOne); }, open, {3}, 71, before.size() - 72},
        {"a folder closed", [] {}, {3}, {3}, 1, before.size() - 151},
        {"an aggregate closed", [] {}, open, {}, 1 + 150 + 1 + 1 + 1, 0},
    };
    for (const Case& test : cases) {
        // One case replaces a's listing, so each case starts from the original list.
        source_.setListing(2, aFiles);
        test.change();
        const TreeRows after
            = treeRows::flattenRows(node(1), test.expanded, test.expandedSmaller, std::nullopt, source_);
        EXPECT_EQ(treeRows::commonRows(before, after), (CommonRows {test.prefix, test.suffix})) << test.name;
        // What lies between goes: the rest is the same rows.
        const TreeRows kept = after.without(test.prefix, after.size() - test.prefix - test.suffix);
        ASSERT_EQ(kept.size(), test.prefix + test.suffix) << test.name;
        for (std::size_t row = 0; row < kept.size(); ++row) {
            // A suffix row maps to the same distance from the end of before.
            const std::size_t old = row < test.prefix ? row : before.size() - kept.size() + row;
            ASSERT_TRUE(kept.at(row).sameRow(before.at(old))) << test.name << " row " << row;
        }
    }
    // Different lists are compared for at most so many paths; the rest counts as changed.
    source_.setListing(2, aFiles);
    // With at most 10 paths compared between distinct lists, the prefix is a's row plus 10 files,
    // 11, even though every path matches.
    EXPECT_EQ(
        treeRows::commonRows(before, treeRows::flattenRows(node(1), open, {3}, std::nullopt, source_), 10).prefix, 11U);
}

TEST_F(TreeRowsTest, TheScanMarkerStandsOnAClosedFolderAboveTheScanOrOnTheFolderItself)
{
    feed({{1, std::nullopt, "/a", 10, 0, 3}, {2, 1, "/a/b", 10, 0, 2}, {3, 2, "/a/b/c", 10, 10, 1},
        {4, 1, "/a/bc", 0, 0, 0}});
    source_.setListing(1, {});
    source_.setListing(2, {});
    // Collects the paths of the folder rows that carry the scan marker.
    const auto marks = [&](const FolderIDSet& expanded, const std::string& position) {
        std::vector<std::string> marked;
        for (const TreeRowItem& item : itemsOf(treeRows::flattenRows(node(1), expanded, {}, position, source_))) {
            if (item.isScanningHere) {
                marked.push_back(item.node->path());
            }
        }
        return marked;
    };
    // /a/bcd starts with the text /a/bc but is not inside that folder, so nothing is marked. With
    // b closed the mark climbs to b; with b open it stands on c. A position deeper than any shown
    // folder marks the deepest folder that contains it, c.
    EXPECT_EQ(marks({}, "/a/bc"), std::vector<std::string> {"/a/bc"});
    EXPECT_EQ(marks({}, "/a/bcd"), std::vector<std::string> {});
    EXPECT_EQ(marks({}, "/a/b/c"), std::vector<std::string> {"/a/b"});
    EXPECT_EQ(marks({2}, "/a/b/c"), std::vector<std::string> {"/a/b/c"});
    EXPECT_EQ(marks({2}, "/a/b/c/d/e"), std::vector<std::string> {"/a/b/c"});
    // Without a scan position no folder is scanning.
    EXPECT_FALSE(treeRows::isScanningHere(node(2), std::nullopt, false));
}

TEST_F(TreeRowsTest, ContentDominantCategoryAndIdentities)
{
    std::array<std::int64_t, fileCategoryCount> tie {};
    // Two categories tie at 7 bytes. The test expects developerTools for that tie and
    // buildArtifacts for a folder with no bytes.
    tie[3] = 7;
    tie[5] = 7;
    feed({{1, std::nullopt, "/r", 14, 0, 1, NodeFlags::measured, tie}, {2, 1, "/r/empty", 0, 0, 0},
        {3, 1, "/r/zero-size-files", 0, 0, 4}});
    EXPECT_EQ(dominantCategory(node(1)), FileCategory::developerTools);
    EXPECT_EQ(dominantCategory(node(2)), FileCategory::buildArtifacts);
    EXPECT_TRUE(treeRows::hasContent(node(1)));
    EXPECT_FALSE(treeRows::hasContent(node(2)));
    // A folder of zero bytes still opens when it holds files, here 4.
    EXPECT_TRUE(treeRows::isExpandable(node(3)));

    // A folder row and its aggregate share the number 5 but differ in both equality and hash, so
    // they can sit in one set.
    EXPECT_NE(TreeRowID::node(5), TreeRowID::smaller(5));
    EXPECT_NE(std::hash<TreeRowID> {}(TreeRowID::node(5)), std::hash<TreeRowID> {}(TreeRowID::smaller(5)));
    const std::unordered_set<TreeRowID> ids {TreeRowID::node(5), TreeRowID::smaller(5), TreeRowID::file("/r/x")};
    EXPECT_EQ(ids.size(), 3U);
    EXPECT_TRUE(ids.contains(TreeRowID::file("/r/x")));

    const auto lookup = [this](std::uint32_t id) { return session_.nodeForID(id); };
    // Only folder and file rows have paths: a folder's comes from the lookup and is nullopt when
    // the node is unknown, while an aggregate has none.
    EXPECT_EQ(treeRows::rowPath(TreeRowID::node(2), lookup), "/r/empty");
    EXPECT_EQ(treeRows::rowPath(TreeRowID::node(99), lookup), std::nullopt);
    EXPECT_EQ(treeRows::rowPath(TreeRowID::file("/r/x"), lookup), "/r/x");
    EXPECT_EQ(treeRows::rowPath(TreeRowID::smaller(2), lookup), std::nullopt);

    const auto target = [](const std::string& path, bool isDirectory, std::optional<std::uint32_t> nodeID) {
        InspectorTarget made;
        made.path = path;
        made.isDirectory = isDirectory;
        made.nodeID = nodeID;
        return made;
    };
    // A folder target maps to its node row and a file target to its path row. A folder target
    // without a node id, or no target at all, maps to no row.
    EXPECT_EQ(treeRows::targetRowID(target("/r/empty", true, 2)), TreeRowID::node(2));
    EXPECT_EQ(treeRows::targetRowID(target("/elsewhere", true, std::nullopt)), std::nullopt);
    EXPECT_EQ(treeRows::targetRowID(target("/r/x", false, std::nullopt)), TreeRowID::file("/r/x"));
    EXPECT_EQ(treeRows::targetRowID(std::nullopt), std::nullopt);
}

// --- What the rows show

TEST_F(TreeRowsTest, FolderRowsShowTheirStateInIndicatorSymbolToneAndSize)
{
    struct Case {
        const char* name;
        NodeFlags flags;
        std::int64_t bytes;
        bool scanning;
        RowIndicator indicator;
        QString symbol;
        RowTone nameTone;
        QString sizeText;
        RowTone sizeTone;
    };
    const QString measuredSize = sizeText(MiB);
    const std::vector<Case> cases {
        {"unmeasured and empty", NodeFlags {}, 0, false, RowIndicator::pending, "folder", RowTone::primary,
            QStringLiteral("\u2026"), RowTone::tertiary},
        {"measured and empty", NodeFlags::measured, 0, false, RowIndicator::category, "folder", RowTone::primary,
            sizeText(0), RowTone::secondary},
        {"unmeasured with bytes", NodeFlags {}, MiB, false, RowIndicator::category, "folder", RowTone::primary,
            measuredSize, RowTone::tertiary},
        {"being scanned", NodeFlags {}, 0, true, RowIndicator::scanning, "folder", RowTone::primary,
            QStringLiteral("\u2026"), RowTone::tertiary},
        {"package and placeholder", NodeFlags {NodeFlags::package, NodeFlags::dataless, NodeFlags::measured}, MiB,
            false, RowIndicator::category, "icloud", RowTone::secondary, measuredSize, RowTone::secondary},
        {"reached again", NodeFlags {NodeFlags::alreadyCounted, NodeFlags::measured}, MiB, false,
            RowIndicator::category, "arrow.triangle.branch", RowTone::secondary, measuredSize, RowTone::secondary},
        {"package", NodeFlags {NodeFlags::package, NodeFlags::measured}, MiB, false, RowIndicator::category,
            "shippingbox", RowTone::primary, measuredSize, RowTone::secondary},
        // An unreadable folder's size would claim knowledge of contents nobody could see.
        {"unreadable", NodeFlags {NodeFlags::inaccessible, NodeFlags::measured}, MiB, false, RowIndicator::category,
            "folder", RowTone::secondary, QStringLiteral("Unreadable"), RowTone::tertiary},
    };
    std::uint32_t id = 1;
    for (const Case& test : cases) {
        // Each case gets a fresh id and its own root folder, so earlier cases' nodes never
        // interfere.
        feed({{id, std::nullopt, "/case/" + std::to_string(id), test.bytes, test.bytes, 1, test.flags}});
        const TreeRowPresentation row = treeRowPresentation::folder(
            node(id), 0, 10 * MiB, ReviewState::notReviewed, StagedState::notStaged, false, test.scanning);
        EXPECT_EQ(row.indicator, test.indicator) << test.name;
        EXPECT_EQ(row.symbol, test.symbol) << test.name;
        // The symbol tone is one step fainter than the name tone: secondary names get tertiary
        // symbols, and every other name tone gets secondary.
        EXPECT_EQ(row.symbolTone, test.nameTone == RowTone::secondary ? RowTone::tertiary : RowTone::secondary)
            << test.name;
        EXPECT_EQ(row.nameTone, test.nameTone) << test.name;
        EXPECT_EQ(row.sizeText, test.sizeText) << test.name;
        EXPECT_EQ(row.sizeTone, test.sizeTone) << test.name;
        // The bar is filled once the folder has at least one byte.
        EXPECT_EQ(row.barHasFill, test.bytes >= 1) << test.name;
        // Only inaccessible folders get the unreadable help text.
        EXPECT_EQ(
            row.sizeHelp.startsWith(QStringLiteral("Couldn't be read. Linux didn't let Bytemere open this folder")),
            test.flags.contains(NodeFlags::inaccessible))
            << test.name;
        ++id;
    }
}

TEST_F(TreeRowsTest, BarsAreClampedAndTheReviewMarkFadesOnlyFolderRows)
{
    // The fraction is bytes over total: 1 / 10^12 gives 1e-12. A zero total gives 0 instead of
    // dividing, and results are clamped to [0, 1], so 30/10 gives 1 and −3/10 gives 0.
    EXPECT_DOUBLE_EQ(treeRowPresentation::barFraction(1, 1'000'000'000'000), 1e-12);
    EXPECT_DOUBLE_EQ(treeRowPresentation::barFraction(5, 0), 0);
    EXPECT_DOUBLE_EQ(treeRowPresentation::barFraction(30, 10), 1);
    EXPECT_DOUBLE_EQ(treeRowPresentation::barFraction(-3, 10), 0);

    // A root record with an empty path, to show what a nameless root displays.
    feed({{1, std::nullopt, "", 10, 10, 1}});
    const TreeRowPresentation reviewed
        = treeRowPresentation::folder(node(1), 2, 10, ReviewState::reviewed, StagedState::staged, true, false);
    EXPECT_DOUBLE_EQ(reviewed.contentOpacity, treeRowPresentation::reviewedOpacity);
    EXPECT_EQ(reviewed.name, QString()) << "a root without a name shows its path, here empty";
    EXPECT_TRUE(reviewed.reviewBadge);
    EXPECT_TRUE(reviewed.stagedBadge);
    EXPECT_EQ(reviewed.depth, 2);
    EXPECT_TRUE(reviewed.isExpanded);

    // A file keeps full opacity and has no chevron or review badge. 5 of 10 bytes gives a bar of
    // 0.5, and being covered by a staged ancestor shows the outlined trash badge.
    const TreeRowPresentation file
        = treeRowPresentation::file(fileAt("/r/f", 5, FileCategory::logs), 1, 10, StagedState::coveredByAncestor);
    EXPECT_DOUBLE_EQ(file.contentOpacity, 1);
    EXPECT_FALSE(file.hasChevron);
    EXPECT_FALSE(file.reviewBadge);
    EXPECT_EQ(file.stagedBadge->symbol, "trash.circle");
    EXPECT_EQ(file.symbol, "doc");
    EXPECT_DOUBLE_EQ(file.barFraction, 0.5);

    // An aggregate with count 0 gets the bare title and no chevron, since it cannot open. With a
    // count, the title states it.
    const TreeRowPresentation failed = treeRowPresentation::smallerFiles(0, 0, 5, 10, HsbColor {}, false, false);
    EXPECT_EQ(failed.name, "Smaller files");
    EXPECT_FALSE(failed.hasChevron);
    EXPECT_EQ(treeRowPresentation::smallerFilesTitle(250), "250 smaller files");
}

TEST(TreeBadges, NeutralStatesDrawNothingAndTheOthersDifferInSymbolOpacityAndHelp)
{
    // The neutral states return no badge at all. Staged and covered-by-ancestor differ in symbol,
    // opacity (1 against 0.7) and help text, while sharing the orange tint.
    EXPECT_FALSE(reviewBadge(ReviewState::notReviewed));
    EXPECT_FALSE(stagedBadge(StagedState::notStaged));
    const BadgeGlyph reviewed = *reviewBadge(ReviewState::reviewed);
    EXPECT_EQ(reviewed.symbol, "checkmark.circle.fill");
    EXPECT_EQ(reviewed.tint, BadgeTint::green);
    EXPECT_TRUE(reviewed.helpText.contains(QChar(0x2014)));
    EXPECT_EQ(reviewed.helpText, QString::fromUtf8("Reviewed \u2014 stays quiet until you remove the mark"));
    const BadgeGlyph staged = *stagedBadge(StagedState::staged);
    const BadgeGlyph covered = *stagedBadge(StagedState::coveredByAncestor);
    EXPECT_EQ(staged, (BadgeGlyph {"trash.circle.fill", BadgeTint::orange, 1, "Staged for deletion"}));
    EXPECT_EQ(covered, (BadgeGlyph {"trash.circle", BadgeTint::orange, 0.7, "Inside a folder staged for deletion"}));
}

} // namespace
} // namespace bytemere
