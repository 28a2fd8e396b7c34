/*
 * Checks the functions that decide what the peek pane shows for a selected item: which area, the
 * message when there is no preview, the fact rows, the caption, the action buttons and the icon
 * names. It also checks how FolderPeek ranks entries and sizes their bars. Builders make a
 * 4096-byte file and a 1 MiB folder under /data with a fixed time. onDisk wraps an item in a
 * PeekState marked as on disk, with an optional content peek and a loaded flag. Each test then
 * flips one field (demonstration mode, off disk, placeholder) and compares the output with fixed
 * values.
 */
#include "app/model/browse/FolderPeek.h"
#include "app/model/browse/PeekPresentation.h"
#include "core/platform/LocaleFormat.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

PeekItem file(const std::string& name = "notes.txt")
{
    // A regular 4096-byte file. Tests make it a placeholder by setting isDataless.
    return PeekItem {"/data/" + name, name, false, 4096, 1700000000, std::nullopt, false};
}

PeekItem folder()
{
    // 1 << 20 is 1048576 bytes, and 7U fills the slot that a file leaves empty.
    return PeekItem {"/data/src", "src", true, 1 << 20, 1700000000, 7U, false};
}

// loaded defaults to true; passing false means the facts have not come in yet.
PeekState onDisk(PeekItem item, std::optional<ContentPeek> peek = std::nullopt, bool loaded = true)
{
    PeekState state;
    state.item = std::move(item);
    state.facts.onDisk = true;
    state.facts.peek = std::move(peek);
    state.loaded = loaded;
    return state;
}

QString size(std::int64_t bytes)
{
    // Expected sizes use the same formatter as the code under test, so the tests do not depend on
    // the locale.
    return QString::fromStdString(platform::fileSizeText(bytes));
}

TEST(PeekPresentationTest, AreaFollowsTheFirstRuleThatApplies)
{
    PeekState demo = onDisk(file(), ContentPeek::text("x", false));
    demo.demonstrationMode = true;
    PeekState gone = onDisk(file());
    gone.facts.onDisk = false;
    PeekItem placeholder = file();
    placeholder.isDataless = true;
    PeekState demoFolder = onDisk(folder());
    demoFolder.demonstrationMode = true;
    PeekState notYetLoaded = onDisk(file(), std::nullopt, false);
    notYetLoaded.facts.onDisk = false;

    // Each case hits the first rule that applies. A folder gives the folder area even in
    // demonstration mode. A file that is not loaded shows loading even when it is marked off disk.
    // Demonstration mode, being off disk and being a placeholder each give nothing to show, even
    // over a text peek. Loaded with no peek gives cannotRead.
    const std::vector<std::pair<PeekState, PeekArea>> cases {
        {onDisk(folder()), PeekArea::folder},
        {demoFolder, PeekArea::folder},
        {onDisk(file(), ContentPeek::text("hi", false)), PeekArea::text},
        {onDisk(file(), ContentPeek::binary("00000000  00", false)), PeekArea::binary},
        {onDisk(file(), ContentPeek::empty()), PeekArea::emptyFile},
        {onDisk(file(), std::nullopt, false), PeekArea::loading},
        {notYetLoaded, PeekArea::loading},
        {onDisk(file(), std::nullopt, true), PeekArea::cannotRead},
        {demo, PeekArea::nothingToShow},
        {gone, PeekArea::nothingToShow},
        // Even a peek that somehow arrived is never shown for a placeholder.
        {onDisk(placeholder, ContentPeek::text("x", false)), PeekArea::nothingToShow},
    };
    for (const auto& [state, area] : cases) {
        // Prints the item's name with a failing case.
        EXPECT_EQ(peekArea(state), area) << state.item.name;
    }
}

TEST(PeekPresentationTest, MessageExplainsWhyThereIsNoPreview)
{
    PeekItem placeholder = file();
    placeholder.isDataless = true;
    PeekState demo = onDisk(file());
    demo.demonstrationMode = true;
    PeekState gone = onDisk(folder());
    gone.facts.onDisk = false;

    EXPECT_EQ(peekUnavailableMessage(onDisk(placeholder)),
        QStringLiteral("Stored in cloud storage and not downloaded. Bytemere won't download it just to preview it."));
    // A folder has no message because its area is the folder view.
    EXPECT_EQ(peekUnavailableMessage(onDisk(folder())), std::nullopt);
    EXPECT_EQ(
        peekUnavailableMessage(onDisk(file())), QStringLiteral("There's no system preview for this kind of file."));
    EXPECT_EQ(peekUnavailableMessage(demo), QStringLiteral("Sample data: there's no file on disk to preview."));
    EXPECT_EQ(peekUnavailableMessage(gone), QStringLiteral("This item is no longer on disk."));
    gone.loaded = false;
    // An off-disk item gets its message only once it is loaded, so nothing is said while its area
    // is still loading.
    EXPECT_EQ(peekUnavailableMessage(gone), std::nullopt);
}

TEST(PeekPresentationTest, RowsShowKindSizeDateAndOpener)
{
    PeekState state = onDisk(file());
    state.facts.kind = "plain text document";
    state.facts.opener = DefaultApplication {"org.example.Editor.desktop", "Editor", "/usr/share/applications/x"};
    const auto rows = peekRows(state);
    // Four rows in this order: Kind, Size, Modified, Opens with. The opener row shows the
    // application's name, not its desktop file.
    ASSERT_EQ(rows.size(), 4U);
    EXPECT_EQ(rows[0], (PeekRow {QStringLiteral("Kind"), QStringLiteral("plain text document")}));
    EXPECT_EQ(rows[1], (PeekRow {QStringLiteral("Size"), size(4096)}));
    EXPECT_EQ(rows[2].label, QStringLiteral("Modified"));
    EXPECT_EQ(rows[3], (PeekRow {QStringLiteral("Opens with"), QStringLiteral("Editor")}));

    PeekState unknownFolder = onDisk(folder());
    // A time of 0 drops the date row, leaving two rows, and a folder with no kind reads "Folder".
    unknownFolder.item.modifiedSec = 0;
    const auto folderRows = peekRows(unknownFolder);
    ASSERT_EQ(folderRows.size(), 2U);
    EXPECT_EQ(folderRows[0].value, QStringLiteral("Folder"));

    PeekState dated = onDisk(folder());
    // A dated folder's date row sits at index 2 and reads "Newest file". A file with no kind reads
    // "Document".
    EXPECT_EQ(peekRows(dated)[2].label, QStringLiteral("Newest file"));
    EXPECT_EQ(peekRows(onDisk(file()))[0].value, QStringLiteral("Document"));
}

TEST(PeekPresentationTest, CaptionsNameTheLimits)
{
    EXPECT_EQ(peekCaption(ContentPeek::text("a", false)), std::nullopt);
    // Truncated text names a 16384-byte limit, and truncated binary names a 4096-byte one.
    EXPECT_EQ(peekCaption(ContentPeek::text("a", true)), QStringLiteral("Showing the first ") + size(16384));
    EXPECT_EQ(peekCaption(ContentPeek::binary("d", false)), QStringLiteral("Binary file, shown as hex"));
    EXPECT_EQ(peekCaption(ContentPeek::binary("d", true)),
        QStringLiteral("Binary file — showing the first ") + size(4096) + QStringLiteral(" as hex"));
}

TEST(PeekPresentationTest, ActionBarOffersOnlyWhatCanWork)
{
    const DefaultApplication editor {"e.desktop", "Editor", "/x/e.desktop"};
    PeekState withOpener = onDisk(file());
    withOpener.facts.opener = editor;
    // The second field follows the argument for a file with an opener. The label comes from the
    // opener's name.
    EXPECT_EQ(peekButtons(withOpener, false), (PeekButtons {true, false, QStringLiteral("Open with Editor")}));
    EXPECT_EQ(peekButtons(withOpener, true), (PeekButtons {true, true, QStringLiteral("Open with Editor")}));
    // A folder keeps the second field false and gets no label, even when the argument is true.
    EXPECT_EQ(peekButtons(onDisk(folder()), true), (PeekButtons {true, false, std::nullopt}));

    PeekState placeholder = withOpener;
    placeholder.item.isDataless = true;
    // A placeholder loses the second field and the label even though it has an opener.
    EXPECT_EQ(peekButtons(placeholder, true), (PeekButtons {true, false, std::nullopt}));

    PeekState demo = withOpener;
    demo.demonstrationMode = true;
    // Demonstration mode and off-disk items get every field at its default.
    EXPECT_EQ(peekButtons(demo, true), PeekButtons {});
    PeekState gone = withOpener;
    gone.facts.onDisk = false;
    EXPECT_EQ(peekButtons(gone, true), PeekButtons {});
}

TEST(PeekPresentationTest, IconIsTheTypeIconOnlyForItemsOnDisk)
{
    PeekState state = onDisk(file());
    state.facts.iconName = "text-plain";
    state.facts.genericIconName = "text-x-generic";
    // Three names for an item on disk: the type icon, then the generic name twice.
    EXPECT_EQ(peekIconNames(state), (QStringList {"text-plain", "text-x-generic", "text-x-generic"}));
    state.demonstrationMode = true;
    // Demonstration mode leaves only the generic name, and an off-disk folder gets "folder".
    EXPECT_EQ(peekIconNames(state), QStringList {"text-x-generic"});
    PeekState demoFolder = onDisk(folder());
    demoFolder.facts.onDisk = false;
    EXPECT_EQ(peekIconNames(demoFolder), QStringList {"folder"});
}

FolderPeekEntry entry(const std::string& name, std::int64_t bytes, bool isDirectory)
{
    // Every entry's path is "/r/" plus its name.
    return FolderPeekEntry {"/r/" + name, name, bytes, isDirectory};
}

TEST(FolderPeekTest, RanksLargestFirstKeepingFoldersAheadOfEqualFiles)
{
    // Folders and files are merged largest first. At 50 bytes each, the folder "tie" stays ahead
    // of the file "tie.bin".
    const auto ranked = FolderPeek::rank(
        {entry("small", 1, true), entry("tie", 50, true)}, {entry("big.bin", 90, false), entry("tie.bin", 50, false)});
    EXPECT_EQ(ranked,
        (std::vector<FolderPeekEntry> {entry("big.bin", 90, false), entry("tie", 50, true), entry("tie.bin", 50, false),
            entry("small", 1, true)}));
}

TEST(FolderPeekTest, KeepsTheFortyLargest)
{
    std::vector<FolderPeekEntry> folders;
    std::vector<FolderPeekEntry> files;
    for (int i = 0; i < 30; ++i) {
        folders.push_back(entry("d" + std::to_string(i), i, true));
        files.push_back(entry("f" + std::to_string(i), 100 + i, false));
    }
    // Folders are 0 to 29 bytes and files 100 to 129. The 40 largest are all 30 files plus folders
    // 29 down to 20, so f29 comes first and d20 last.
    const auto ranked = FolderPeek::rank(folders, files);
    ASSERT_EQ(ranked.size(), 40U);
    EXPECT_EQ(ranked.front().name, "f29");
    EXPECT_EQ(ranked.back().name, "d20");
}

TEST(FolderPeekTest, BarsScaleToTheLargestEntry)
{
    // Widths scale linearly to 60 for the largest entry, so 100 of 200 gives 30. A largest size of
    // 0 gives 0 rather than dividing by zero.
    EXPECT_DOUBLE_EQ(FolderPeek::barWidth(200, 200), 60);
    EXPECT_DOUBLE_EQ(FolderPeek::barWidth(100, 200), 30);
    EXPECT_DOUBLE_EQ(FolderPeek::barWidth(0, 0), 0);
}

} // namespace
} // namespace bytemere
