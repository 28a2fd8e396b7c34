// Staged entries and their risk groups, the confirmation's texts, the report's lines, the staging menu
// items and the staged outline's rows, over a session fed with a small tree.
#include "app/model/app/RemovalRequest.h"
#include "app/model/app/StagedEntry.h"
#include "app/model/app/StagingMenuItems.h"
#include "app/model/staging/StagedOutline.h"
#include "app/model/staging/StagedSummary.h"
#include "core/platform/Trash.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/session/SessionTestSupport.h"
#include "tests/support/ByteSizes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::aggregate;
using testing::dirRecord;
using testing::fileRecord;

using testing::MiB;
// Decimal gigabyte, so sizes built with it come out round in the texts, as the "2 GB" and "4 GB"
// titles below; MiB is binary, so 100 MiB shows as 104.9 MB.
constexpr std::int64_t GB = 1000LL * 1000 * 1000;
// Home of the session, the virtual file system and every entry's sources, so "~/..." item paths
// expand to "/home/u/...".
const std::string entryHome = "/home/u";

// Holds one rule, "deps", whose title gives ruleTitle to entries staged with that rule's ID; an ID
// it lacks, such as "gone", leaves ruleTitle empty.
HeuristicsDatabase entryRules()
{
    HeuristicRule deps = testing::rule("deps", FileCategory::buildArtifacts, SafetyClass::regenerable);
    deps.title = "Dependencies";
    return HeuristicsDatabase({deps});
}

// The bytes given here are the size recorded at staging; for a folder the scan holds, the entry
// takes the scan's total instead. The defaults give a folder of 5 GB with no rule.
StagedItem item(std::string path, SafetyClass safety, bool isDirectory = true, std::int64_t bytes = 5 * GB,
    std::optional<std::string> ruleID = std::nullopt)
{
    return StagedItem {std::move(path), 1'700'000'000, bytes, isDirectory, std::move(ruleID), safety};
}

// /home/u (0) holds web (1) with deps (2, a rule's folder) and deps/inner (3), blank (4, nothing counted
// yet), mixed (5, equal media and documents), App.app (6, a package) and ties (7).
class StagedEntryTest : public ::testing::Test {
protected:
    StagedEntryTest()
    {
        testing::qtApplication();
        ScanDelta delta;
        // The package flag is set on both the directory record and its aggregate.
        DirRecord package = dirRecord(6, 0, entryHome + "/App.app");
        package.flags = NodeFlags::package;
        delta.newDirectories = {dirRecord(0, std::nullopt, entryHome), dirRecord(1, 0, entryHome + "/web"),
            dirRecord(2, 1, entryHome + "/web/deps"), dirRecord(3, 2, entryHome + "/web/deps/inner"),
            dirRecord(4, 0, entryHome + "/blank"), dirRecord(5, 0, entryHome + "/mixed"), package};
        // deps totals 3 GB, 5 MiB of it its own, for pack.bin; inner holds the other 3 GB - 5 MiB.
        // Its count is 4.
        DirAggregate deps = aggregate(2, 3 * GB, 4, "deps", FileCategory::buildArtifacts);
        deps.ownBytes = 5 * MiB;
        DirAggregate inner = aggregate(3, 3 * GB - 5 * MiB, 2, std::nullopt, FileCategory::buildArtifacts);
        // Zero bytes and zero count: the folder the risk test treats as having nothing counted.
        DirAggregate blank = aggregate(4, 0, 0);
        DirAggregate mixed = aggregate(5, 20 * MiB, 2, std::nullopt, FileCategory::media);
        // Documents and media get equal totals, so the folder's category comes from the tie rule,
        // which picks media.
        mixed.bytesByCategory[static_cast<std::size_t>(FileCategory::documents)] = 10 * MiB;
        mixed.bytesByCategory[static_cast<std::size_t>(FileCategory::media)] = 10 * MiB;
        DirAggregate app = aggregate(6, 50 * MiB, 3, std::nullopt, FileCategory::applications);
        app.flags = NodeFlags::package;
        DirAggregate web = aggregate(1, 3 * GB, 6, std::nullopt, FileCategory::buildArtifacts);
        DirAggregate root = aggregate(0, 4 * GB, 20, std::nullopt, FileCategory::buildArtifacts);
        delta.updatedAggregates = {root, web, deps, inner, blank, mixed, app};
        // pack.bin is known only as a notable file of deps. It appears in the outline before any
        // listing is read, and it never supplies an entry's size.
        delta.notableFiles
            = {fileRecord(11, 2, entryHome + "/web/deps/pack.bin", 5 * MiB, FileCategory::buildArtifacts, "deps")};
        session.applyDelta(delta);
        session.handleEvent(ScanSummary {0, root.totalBytes, root.totalCount, 7, false});
    }

    // Passes the session so folder entries can take their node, size and category from the scanned
    // tree. Passes the rules so rule IDs resolve to titles.
    StagedEntry entry(const StagedItem& staged) const
    {
        return makeStagedEntry(staged, StagedEntrySources {entryHome, trash, &session, rules});
    }

    // Holds only the two files the tree accounts for. Listings read after settleListings find a.o
    // under inner from here.
    std::shared_ptr<const InMemoryFileSystem> fileSystem
        = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(entryHome, 1)
                                                         .file(entryHome + "/web/deps/pack.bin", 5 * MiB)
                                                         .file(entryHome + "/web/deps/inner/a.o", 3 * GB - 5 * MiB)
                                                         .build());
    HeuristicsDatabase rules = entryRules();
    testing::FakeClock clock;
    // Declared after fileSystem, rules and clock because members initialize in declaration order
    // and the session is built from all three.
    ScanSessionModel session {rules, fileSystem, 1'800'000'000, clock.function()};
    // Its Trash folder sits inside entryHome, so "~/.local/share/Trash/files/..." paths fall
    // inside it.
    platform::Trash trash {entryHome + "/.local/share/Trash", 1000};
};

TEST(StagedRisk, PresentsEachRiskAndConvertsRawValues)
{
    EXPECT_EQ(title(StagedRisk::lossless), "Can be regenerated");
    EXPECT_EQ(symbolName(StagedRisk::usuallySafe), "shield.lefthalf.filled");
    EXPECT_EQ(color(StagedRisk::yours), RiskTint::yellow);
    EXPECT_EQ(color(StagedRisk::inTrash), RiskTint::secondary);
    EXPECT_EQ(explanation(StagedRisk::unrecognized),
        QStringLiteral("Bytemere doesn\u2019t know what these are. Check before removing."));
    // Raw values 0 through 4 each map to a risk and back unchanged; 5 and -1 map to none.
    for (std::int64_t raw = 0; raw < 5; ++raw) {
        ASSERT_TRUE(stagedRiskFromRaw(raw).has_value());
        EXPECT_EQ(rawValue(*stagedRiskFromRaw(raw)), raw);
    }
    EXPECT_FALSE(stagedRiskFromRaw(5));
    EXPECT_FALSE(stagedRiskFromRaw(-1));
    // required and userData both land on yours; disposable and regenerable both land on lossless.
    EXPECT_EQ(riskForSafety(SafetyClass::required), StagedRisk::yours);
    EXPECT_EQ(riskForSafety(SafetyClass::disposable), StagedRisk::lossless);
    EXPECT_EQ(riskForSafety(SafetyClass::unknown), StagedRisk::unrecognized);
}

TEST_F(StagedEntryTest, TheTrashRiskFollowsTheTrashFoldersOnly)
{
    const std::string homeTrash = entryHome + "/.local/share/Trash";
    EXPECT_EQ(
        entry(item("~/.local/share/Trash/files/old.zip", SafetyClass::regenerable, false)).risk, StagedRisk::inTrash);
    // The Trash folder itself, another platform's folder name and another user's Trash are not inside it.
    EXPECT_EQ(entry(item("~/.local/share/Trash", SafetyClass::regenerable)).risk, StagedRisk::lossless);
    EXPECT_EQ(entry(item("~/.Trash/old.zip", SafetyClass::regenerable, false)).risk, StagedRisk::lossless);
    // Outside the home Trash, the risk follows the item's safety class, here userData giving
    // yours.
    EXPECT_EQ(
        entry(item("/home/other/.local/share/Trash/files/x", SafetyClass::userData, false)).risk, StagedRisk::yours);
}

TEST_F(StagedEntryTest, SizesComeFromTheScanForFoldersItHolds)
{
    // Staged at 5 GB, but the scan's aggregate for deps says 3 GB, and that wins.
    const StagedEntry scanned = entry(item("~/web/deps", SafetyClass::regenerable, true, 5 * GB, "deps"));
    EXPECT_EQ(scanned.path, entryHome + "/web/deps");
    EXPECT_EQ(scanned.bytes, 3 * GB);
    ASSERT_NE(scanned.node, nullptr);
    EXPECT_EQ(scanned.ruleTitle, "Dependencies");
    EXPECT_EQ(scanned.category, FileCategory::buildArtifacts);

    // A path outside the tree keeps its staged size, has no node and falls back to the other
    // category.
    const StagedEntry outside = entry(item("/srv/data", SafetyClass::userData, true, 5 * GB));
    EXPECT_EQ(outside.bytes, 5 * GB);
    EXPECT_EQ(outside.node, nullptr);
    EXPECT_EQ(outside.category, FileCategory::other);

    // A file never has a node, even at a path the tree holds as a folder.
    const StagedEntry file = entry(item("~/web/deps", SafetyClass::regenerable, false, 7));
    EXPECT_EQ(file.node, nullptr);
    // The file still takes its size from the scan's folder at that path. pack.bin is no folder of
    // the tree, so it keeps its staged 7 bytes rather than the notable record's 5 MiB.
    EXPECT_EQ(file.bytes, 3 * GB);
    const StagedEntry looseFile = entry(item("~/web/deps/pack.bin", SafetyClass::regenerable, false, 7));
    EXPECT_EQ(looseFile.bytes, 7);
}

TEST_F(StagedEntryTest, AMissingRuleFallsBackToTheFolderOrOther)
{
    // The rule "gone" is not in the database, so the category falls back to the folder's largest
    // category.
    const StagedEntry folder = entry(item("~/mixed", SafetyClass::userData, true, 1, "gone"));
    EXPECT_FALSE(folder.ruleTitle);
    EXPECT_EQ(folder.category, FileCategory::media); // equal totals: the lower index
    EXPECT_EQ(folder.risk, StagedRisk::yours);
    // A file has no folder to fall back to, so its category is other.
    const StagedEntry file = entry(item("~/mixed/a.txt", SafetyClass::required, false, 1, "gone"));
    EXPECT_EQ(file.category, FileCategory::other);
    EXPECT_EQ(file.risk, StagedRisk::yours);
}

TEST_F(StagedEntryTest, AFolderWithNothingCountedHasUnknownRisk)
{
    // regenerable safety alone does not make this lossless: a folder whose aggregate counts
    // nothing is unrecognized.
    const StagedEntry blank = entry(item("~/blank", SafetyClass::regenerable));
    EXPECT_EQ(blank.category, FileCategory::buildArtifacts);
    EXPECT_EQ(blank.risk, StagedRisk::unrecognized);
    // A recognizer still speaks for its own folder.
    HeuristicsDatabase withBlankRule({testing::rule("blank", FileCategory::appCaches, SafetyClass::regenerable)});
    // With a rule whose ID matches the item's, the same empty folder takes its risk from the
    // safety class.
    const StagedEntry ruled = makeStagedEntry(item("~/blank", SafetyClass::regenerable, true, 1, "blank"),
        StagedEntrySources {entryHome, trash, &session, withBlankRule});
    EXPECT_EQ(ruled.risk, StagedRisk::lossless);
}

TEST_F(StagedEntryTest, EntriesSortAndGroupByRisk)
{
    std::vector<StagedEntry> entries {entry(item("/a", SafetyClass::userData, false, 2 * GB)),
        entry(item("/b", SafetyClass::regenerable, false, 5 * GB)),
        entry(item("/c", SafetyClass::disposable, false, 2 * GB))};
    std::vector<std::string> order;
    // Largest first: /b at 5 GB leads. Of the two 2 GB entries, /a comes before /c.
    for (const StagedEntry& sorted : sortEntries(entries)) {
        order.push_back(sorted.path);
    }
    EXPECT_THAT(order, ::testing::ElementsAre("/b", "/a", "/c"));
    // /b and /c combine into one lossless group of 7 GB and 2 items; /a alone is yours. The
    // lossless group comes first.
    EXPECT_THAT(riskGroups(entries),
        ::testing::ElementsAre(
            StagedRiskGroup {StagedRisk::lossless, 7 * GB, 2}, StagedRiskGroup {StagedRisk::yours, 2 * GB, 1}));
    EXPECT_EQ(
        groupCaption(riskGroups(entries).front()), QStringLiteral("2 items. Apps and tools recreate these as needed."));
    EXPECT_EQ(stagedCountLine(0), "Nothing left to act on");
    EXPECT_EQ(stagedCountLine(1234), "1234 items");

    // With two groups over 302 the widths sum to 300. A lone group takes the whole 200. With a
    // total of zero, every group gets 3.0.
    const std::vector<double> widths = compositionWidths(riskGroups(entries), 9 * GB, 302);
    EXPECT_NEAR(widths[0] + widths[1], 300, 1e-9);
    EXPECT_THAT(compositionWidths(riskGroups(entries), 0, 302), ::testing::Each(3.0));
    EXPECT_THAT(
        compositionWidths({StagedRiskGroup {StagedRisk::lossless, 3, 3}}, 3, 200), ::testing::ElementsAre(200.0));
}

TEST_F(StagedEntryTest, TheConfirmationNamesWhatGoesAndWhatIsRisky)
{
    const StagedEntry caches = entry(item("~/Library/Caches", SafetyClass::regenerable, true, 2 * GB));
    // Not in the scan, so the title uses the staged 2 GB and the item's last path component.
    const auto one = makePendingRemoval({caches}, RemovalMethod::moveToTrash);
    EXPECT_EQ(one.title, QStringLiteral("Move \u201CCaches\u201D (2 GB) to the Trash?"));
    EXPECT_EQ(one.message, "You can put items back from the Trash until you empty it.");
    EXPECT_EQ(one.paths, std::vector<std::string> {entryHome + "/Library/Caches"});

    const StagedEntry trashed = entry(item("~/.local/share/Trash/files/x", SafetyClass::regenerable, false, 1 * GB));
    const StagedEntry yours = entry(item("/srv/photos", SafetyClass::userData, false, 1 * GB));
    const StagedEntry unknown = entry(item("/srv/blob", SafetyClass::unknown, false, 1 * GB));
    // 2 + 1 + 1 GB makes the 4 GB in the title. The message adds one sentence for the item already
    // in the Trash and one for the yours entry.
    const auto three = makePendingRemoval({caches, trashed, yours}, RemovalMethod::moveToTrash);
    EXPECT_EQ(three.title, "Move 3 items (4 GB) to the Trash?");
    EXPECT_EQ(three.message,
        "You can put items back from the Trash until you empty it. 1 item already in the "
        "Trash will be deleted permanently. Some of these look like your own files.");
    // When both yours and unrecognized entries are present, only the own-files sentence is added.
    EXPECT_EQ(makePendingRemoval({yours, unknown}, RemovalMethod::moveToTrash).message,
        "You can put items back from the Trash until you empty it. Some of these look like your own files.");
    // With no yours entry, an unrecognized one adds the sentence that Bytemere doesn't recognize
    // some items.
    EXPECT_EQ(makePendingRemoval({unknown, caches}, RemovalMethod::moveToTrash).message,
        QStringLiteral("You can put items back from the Trash until you empty it. Bytemere doesn\u2019t "
                       "recognize some of these."));

    // Deleting permanently changes title and message whatever the risks. The Trash and own-files
    // sentences are gone.
    const auto permanent = makePendingRemoval({caches, trashed, yours}, RemovalMethod::deletePermanently);
    EXPECT_EQ(permanent.title, "Delete 3 items (4 GB) permanently?");
    EXPECT_EQ(permanent.message, QStringLiteral("This can\u2019t be undone. Nothing goes to the Trash."));
    EXPECT_EQ(permanent.method, RemovalMethod::deletePermanently);
}

TEST(RemovalProgress, CountsTheItemUnderWayNeverPastTheTotal)
{
    // The text counts the item under way, completed + 1, but stops at the total: {3, 3} still
    // reads 3 of 3.
    EXPECT_EQ(removalProgressText({0, 3}), QStringLiteral("Removing 1 of 3\u2026"));
    EXPECT_EQ(removalProgressText({1, 3}), QStringLiteral("Removing 2 of 3\u2026"));
    EXPECT_EQ(removalProgressText({3, 3}), QStringLiteral("Removing 3 of 3\u2026"));
    EXPECT_DOUBLE_EQ(removalProgressFraction({1, 4}), 0.25);
    // A total of zero gives a fraction of 0, not a division by zero.
    EXPECT_DOUBLE_EQ(removalProgressFraction({0, 0}), 0);
}

TEST(RemovalReport, SaysWhatWentWhereAndWhatStayed)
{
    using Report = StagingModel::Report;
    // Builds a report with 1.5 GB removed and the given counts, adding one failure per failed
    // item; only the counts and method vary.
    const auto lines = [](RemovalMethod method, std::int64_t removed, std::int64_t fromTrash, std::size_t failed) {
        Report report {QUuid::createUuid(), method, removed, 1500000000, fromTrash, {}};
        report.failures.resize(failed, StagingModel::ReportFailure {"/x", QStringLiteral("no")});
        return reportLines(report);
    };
    // One of the two came from the Trash, yet the line still says Moved, and the trash note stays.
    const RemovalReportLines moved = lines(RemovalMethod::moveToTrash, 2, 1, 0);
    EXPECT_EQ(moved.success, "Moved 2 items (1.5 GB) to the Trash.");
    EXPECT_EQ(moved.trashNote, "The space comes back when you empty the Trash.");
    EXPECT_FALSE(moved.failure);
    // When every removed item came from the Trash, the line says Deleted from the Trash and the
    // note is dropped, since no space waits in the Trash.
    const RemovalReportLines emptied = lines(RemovalMethod::moveToTrash, 2, 2, 0);
    EXPECT_EQ(emptied.success, "Deleted 2 items (1.5 GB) from the Trash.");
    EXPECT_FALSE(emptied.trashNote);
    const RemovalReportLines deleted = lines(RemovalMethod::deletePermanently, 1, 0, 2);
    EXPECT_EQ(deleted.success, "Deleted 1 item (1.5 GB).");
    EXPECT_FALSE(deleted.trashNote);
    EXPECT_EQ(deleted.failure, QStringLiteral("2 items couldn\u2019t be removed and are still staged."));
    // With nothing removed there is no success line. The failure line uses the singular "is" for
    // one item.
    const RemovalReportLines failed = lines(RemovalMethod::moveToTrash, 0, 0, 1);
    EXPECT_FALSE(failed.success);
    EXPECT_EQ(failed.failure, QStringLiteral("1 item couldn\u2019t be removed and is still staged."));
}

TEST(StagingMenuItemsTest, SplitsInstancesByTheirStagingState)
{
    const auto instance = [](std::string path) {
        return CategoryInstance {path, path, 1, FileCategory::other, SafetyClass::unknown, std::nullopt, false};
    };
    // ~/staged is a staged folder, so paths below it are covered. ~/file is staged itself.
    const StagingIndex index(
        {item("~/staged", SafetyClass::unknown), item("~/file", SafetyClass::unknown, false)}, entryHome);

    // An empty selection yields default items: no titles and no divider.
    EXPECT_EQ(stagingMenuItems(index, {}), StagingMenuItems {});
    const StagingMenuItems one = stagingMenuItems(index, {instance(entryHome + "/a")});
    EXPECT_EQ(one.stageTitle, "Stage for Deletion");
    EXPECT_TRUE(one.unstageTitle.isEmpty());
    EXPECT_TRUE(one.hasDivider);

    // a and b can be staged, counted as 2. file is staged and offers Unstage. staged/inside is
    // covered and counts toward neither.
    const StagingMenuItems mixed = stagingMenuItems(index,
        {instance(entryHome + "/a"), instance(entryHome + "/file"), instance(entryHome + "/b"),
            instance(entryHome + "/staged/inside")});
    EXPECT_EQ(mixed.stageTitle, "Stage 2 Items for Deletion");
    EXPECT_EQ(mixed.toStage.size(), 2U);
    EXPECT_EQ(mixed.unstageTitle, "Unstage");
    // A selection made only of covered paths offers neither action, yet the divider stays.
    const StagingMenuItems covered = stagingMenuItems(index, {instance(entryHome + "/staged/inside")});
    EXPECT_TRUE(covered.stageTitle.isEmpty());
    EXPECT_TRUE(covered.unstageTitle.isEmpty());
    EXPECT_TRUE(covered.hasDivider);
    EXPECT_EQ(stagingMenuItems(index, {instance(entryHome + "/staged"), instance(entryHome + "/file")}).unstageTitle,
        "Unstage 2 Items");
}

TEST_F(StagedEntryTest, TheOutlineListsEntriesLargestFirstAndOpenFoldersBelowThem)
{
    const std::vector<StagedEntry> entries {entry(item("~/App.app", SafetyClass::unknown)),
        entry(item("~/blank", SafetyClass::unknown)),
        entry(item("~/web/deps", SafetyClass::regenerable, true, 1, "deps"))};
    const auto ids = [](const std::vector<StagedOutlineItem>& rows) {
        std::vector<std::pair<std::string, std::int32_t>> result;
        for (const StagedOutlineItem& row : rows) {
            result.emplace_back(row.id(), row.depth);
        }
        return result;
    };
    // Rows are ordered by entry size, largest first: deps at 3 GB, App.app at 50 MiB, blank at 0,
    // all at depth 0.
    const std::vector<StagedOutlineItem> closed = flattenStagedRows(entries, {}, &session);
    EXPECT_THAT(ids(closed),
        ::testing::ElementsAre(::testing::Pair(entryHome + "/web/deps", 0), ::testing::Pair(entryHome + "/App.app", 0),
            ::testing::Pair(entryHome + "/blank", 0)));
    EXPECT_TRUE(closed[0].isExpandable);
    EXPECT_FALSE(closed[1].isExpandable); // a package never opens
    EXPECT_EQ(closed[1].symbol(), "shippingbox");
    EXPECT_FALSE(closed[2].isExpandable); // nothing in it

    // The first outline asks for the open folders' listings and shows their notable files meanwhile.
    const PathSet opened {entryHome + "/web/deps", entryHome + "/web/deps/inner"};
    // Before listings are read: deps, inner and deps' notable pack.bin, plus the two closed
    // entries. inner's own contents are not known yet.
    EXPECT_EQ(flattenStagedRows(entries, opened, &session).size(), 5U);
    // Runs the listings the previous outline requested, after which a.o appears at depth 2 under
    // inner.
    ASSERT_TRUE(testing::settleListings(session));
    const std::vector<StagedOutlineItem> open = flattenStagedRows(entries, opened, &session);
    EXPECT_THAT(ids(open),
        ::testing::ElementsAre(::testing::Pair(entryHome + "/web/deps", 0),
            ::testing::Pair(entryHome + "/web/deps/inner", 1), ::testing::Pair(entryHome + "/web/deps/inner/a.o", 2),
            ::testing::Pair(entryHome + "/web/deps/pack.bin", 1), ::testing::Pair(entryHome + "/App.app", 0),
            ::testing::Pair(entryHome + "/blank", 0)));
    EXPECT_EQ(open[1].symbol(), "folder");
    EXPECT_EQ(open[2].symbol(), "doc");
}

TEST_F(StagedEntryTest, ARowShowsWhereTheItemLivesAndHowItChanged)
{
    // Every row here is presented against a total of 10 GB.
    const auto row = [this](const StagedItem& staged) {
        StagedOutlineItem outline;
        outline.entry = entry(staged);
        return stagedRowPresentation(outline, 10 * GB, false, std::nullopt, entryHome);
    };
    const StagedRowPresentation inHome = row(item("~/web", SafetyClass::regenerable, true, 3 * GB));
    // An item directly in the home shows "~/" as its parent.
    EXPECT_EQ(inHome.parentText, "~/");
    EXPECT_EQ(inHome.nameText, "web");
    EXPECT_FALSE(inHome.earlierSize);
    EXPECT_EQ(row(item("/top", SafetyClass::unknown, false)).parentText, "/");
    EXPECT_EQ(row(item("/home/user2/x", SafetyClass::unknown, false)).parentText, "/home/user2/");
    // /home/uu only shares a prefix with /home/u, so it is not abbreviated as home.
    EXPECT_EQ(row(item("/home/uu/x", SafetyClass::unknown, false)).parentText, "/home/uu/");

    // 100 MiB staged: 105 MiB now is no change worth showing, 111 MiB is.
    StagedOutlineItem grown;
    grown.entry = entry(item("/srv/x", SafetyClass::unknown, false, 100 * MiB));
    grown.entry->bytes = 105 * MiB;
    EXPECT_FALSE(stagedRowPresentation(grown, 1, false, std::nullopt, entryHome).earlierSize);
    grown.entry->bytes = 111 * MiB;
    // 100 MiB is 104,857,600 bytes, shown in decimal units as 104.9 MB.
    EXPECT_EQ(stagedRowPresentation(grown, 1, false, std::nullopt, entryHome).earlierSize, "was 104.9 MB");

    const StagedRowPresentation ruled = row(item("~/web/deps", SafetyClass::regenerable, true, 1, "deps"));
    // The tooltip is the abbreviated path with the rule's title on the next line.
    EXPECT_EQ(ruled.toolTip, "~/web/deps\nDependencies");
    EXPECT_EQ(ruled.riskSymbol, "arrow.clockwise");
    EXPECT_TRUE(ruled.hasUnstageButton);
    EXPECT_EQ(ruled.unstageLabel, "Unstage deps");

    StagedOutlineItem empty;
    empty.entry = entry(item("/srv/empty", SafetyClass::unknown, false, 0));
    // A zero-byte entry against a zero total draws no fill.
    EXPECT_FALSE(stagedRowPresentation(empty, 0, false, std::nullopt, entryHome).barHasFill);
    // A total of zero gives 0 rather than dividing; 5 of 10 gives 0.5.
    EXPECT_DOUBLE_EQ(stagedBarFraction(5, 0), 0);
    EXPECT_DOUBLE_EQ(stagedBarFraction(5, 10), 0.5);
}

} // namespace
} // namespace bytemere
