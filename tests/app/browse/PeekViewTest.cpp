/*
 * Checks PeekView, the widget that shows one PeekItem, together with PeekLoader, which runs a read
 * function on worker threads and hands the resulting PeekFacts back to the view. Each test builds
 * PeekServices around a loader, or around none in demonstration mode. It then calls setItem and
 * waits for the loaded signal before checking the area, preview text and caption. The fixture
 * creates the shared QApplication before any widget exists and owns a temporary folder for the
 * files, FIFOs and links the tests create. Later tests check that a stale result is dropped and
 * that destroying a loader does not block on reads that never finish.
 */
#include "PeekTestSupport.h"
#include "app/browse/FolderPeekView.h"
#include "app/browse/PeekLoader.h"
#include "app/browse/PeekView.h"
#include "app/widgets/WrappingText.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextDocument>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <future>
#include <sys/stat.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The name is the text after the last slash. With no slash, rfind gives npos, and npos + 1 wraps
// to 0, so the whole path becomes the name. The item is never a folder, has no node id and is not
// dataless.
PeekItem fileItem(const std::string& path, std::int64_t bytes = 100)
{
    const auto slash = path.rfind('/');
    return PeekItem {path, path.substr(slash + 1), false, bytes, 1700000000, std::nullopt, false};
}

// Only the loader and the demonstration flag are set; every other service keeps its default.
PeekServices servicesWith(PeekLoader* loader, bool demonstrationMode = false)
{
    PeekServices services;
    services.loader = loader;
    services.demonstrationMode = demonstrationMode;
    return services;
}

PeekFacts readFromDisk(const PeekItem& item)
{
    return loadPeekFacts(item, false, MimeAssociationFolders {});
}

class PeekViewTest : public ::testing::Test {
protected:
    // Creating the application here means it exists before the test body builds any widget.
    PeekViewTest() { testing::peekApplication(); }

    // Shows `item` and waits until its load has been applied.
    void showAndWait(PeekView& view, const PeekItem& item)
    {
        view.setItem(item);
        // If setItem already left the state loaded, the wait is skipped, since a load that
        // finished inside setItem is not awaited a second time.
        if (!view.state().loaded) {
            ASSERT_TRUE(testing::waitForSignal(&view, &PeekView::loaded));
        }
    }

    static QString captionOf(const PeekView& view)
    {
        const auto* caption = view.findChild<QLabel*>(QStringLiteral("peekCaption"));
        // isVisibleTo judges visibility relative to the view, so this works even though the view
        // itself is never shown. A hidden caption reads as an empty string rather than its stale
        // text.
        return caption->isVisibleTo(&view) ? caption->text() : QString();
    }

    testing::TemporaryFolder folder;
};

TEST_F(PeekViewTest, ShowsTextDumpEmptyAndUnreadableFiles)
{
    PeekLoader loader(readFromDisk);
    PeekView view(servicesWith(&loader));

    showAndWait(view, fileItem(folder.write("long.txt", std::string(20000, 'a'))));
    EXPECT_EQ(view.area(), PeekArea::text);
    // The 20000 bytes are cut to 16384 characters, and the caption announces the cut.
    EXPECT_EQ(view.previewText().size(), 16384);
    EXPECT_TRUE(captionOf(view).startsWith(QStringLiteral("Showing the first ")));

    showAndWait(view, fileItem(folder.write("short.txt", "hello")));
    EXPECT_EQ(view.previewText(), QStringLiteral("hello"));
    EXPECT_EQ(captionOf(view), QString());

    // 3000 zero bytes are shown in full as hex, while 5000 exceed the hex limit, so that caption
    // announces a cut instead.
    showAndWait(view, fileItem(folder.write("small.bin", std::string(3000, '\0'))));
    EXPECT_EQ(view.area(), PeekArea::binary);
    EXPECT_EQ(captionOf(view), QStringLiteral("Binary file, shown as hex"));
    showAndWait(view, fileItem(folder.write("large.bin", std::string(5000, '\0'))));
    EXPECT_TRUE(captionOf(view).startsWith(QStringLiteral("Binary file — showing the first ")));

    showAndWait(view, fileItem(folder.write("empty", "")));
    EXPECT_EQ(view.area(), PeekArea::emptyFile);

    const std::string fifo = folder / "fifo";
    // mkfifo returns 0 on success.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    showAndWait(view, fileItem(fifo));
    EXPECT_EQ(view.area(), PeekArea::cannotRead);
    EXPECT_EQ(view.unavailableTitle(), QStringLiteral("Can't read this file"));

    // gone.txt is never written, so the item names nothing on disk, and its reveal button is
    // hidden.
    showAndWait(view, fileItem(folder / "gone.txt"));
    EXPECT_EQ(view.area(), PeekArea::nothingToShow);
    EXPECT_FALSE(view.findChild<QPushButton*>(QStringLiteral("peekReveal"))->isVisibleTo(&view));
}

TEST_F(PeekViewTest, ALinkToATextFileShowsItsTextAndOtherLinksAreRefusedAtOnce)
{
    PeekLoader loader(readFromDisk);
    PeekView view(servicesWith(&loader));
    const std::string text = folder.write("notes.txt", "linked text");
    std::filesystem::create_symlink(text, folder / "notes-link");
    showAndWait(view, fileItem(folder / "notes-link"));
    EXPECT_EQ(view.area(), PeekArea::text);
    EXPECT_EQ(view.previewText(), QStringLiteral("linked text"));

    // No writer ever opens the FIFO: a blocking open would hang this test.
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink(fifo, folder / "fifo-link");
    // The link points at a device that yields zero bytes without end; it must be refused as
    // unreadable, not shown as binary.
    std::filesystem::create_symlink("/dev/zero", folder / "zero-link");
    std::filesystem::create_symlink(folder / "missing", folder / "dangling-link");
    for (const char* name : {"fifo-link", "zero-link", "dangling-link"}) {
        showAndWait(view, fileItem(folder / name));
        EXPECT_EQ(view.area(), PeekArea::cannotRead) << name;
    }
}

TEST_F(PeekViewTest, ALongNameIsCutAtTwoLinesWithAnEllipsis)
{
    // There is no loader and the data is demonstration data, so only the name layout is exercised.
    PeekView view(servicesWith(nullptr, true));
    view.resize(PeekView::minimumContentSize);
    view.show();
    const std::string name
        = "a name of many words that goes on and on " + std::string(200, 'n') + " well past two lines";
    view.setItem(fileItem("/demo/" + name));
    const auto* shown = view.findChild<WrappingText*>(QStringLiteral("peekName"));
    ASSERT_NE(shown, nullptr);
    // Eliding happens after layout, so the test polls until the shown text ends with an ellipsis
    // (U+2026).
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->shownText().endsWith(QChar(0x2026)); }));
    // The document height divided by the line spacing, rounded, must come to two lines.
    EXPECT_EQ(std::lround(shown->document()->size().height() / shown->fontMetrics().lineSpacing()), 2);
    // With its ellipsis removed, the shown text must be a prefix of the full name.
    EXPECT_TRUE(QString::fromStdString(name).startsWith(shown->shownText().chopped(1)));
    EXPECT_EQ(shown->text(), QString::fromStdString(name));

    // A short name replaces the elided one and is shown whole, without an ellipsis.
    view.setItem(fileItem("/demo/short"));
    EXPECT_EQ(shown->shownText(), QStringLiteral("short"));
}

TEST_F(PeekViewTest, DemonstrationDataAndPlaceholdersAreNeverRead)
{
    // The read function runs on loader threads, so the counter is atomic.
    std::atomic<int> reads = 0;
    PeekLoader loader([&](const PeekItem& item) {
        ++reads;
        return readFromDisk(item);
    });
    const std::string path = folder.write("real.txt", "on disk");

    PeekView demo(servicesWith(&loader, true));
    // Demonstration data settles inside setItem as nothingToShow, and the loader is never called.
    demo.setItem(fileItem(path));
    EXPECT_TRUE(demo.state().loaded);
    EXPECT_EQ(demo.area(), PeekArea::nothingToShow);

    PeekView view(servicesWith(&loader));
    PeekItem placeholder = fileItem(path);
    // Setting isDataless turns the item into a placeholder.
    placeholder.isDataless = true;
    showAndWait(view, placeholder);
    EXPECT_EQ(view.area(), PeekArea::nothingToShow);
    EXPECT_FALSE(view.state().facts.peek.has_value());
    EXPECT_EQ(reads, 1); // the placeholder's presence and kind, never its bytes
}

TEST_F(PeekViewTest, ALateResultForAnEarlierItemIsDropped)
{
    // One thread: the second load runs after the first, so its result arrives after the first one's.
    std::promise<void> releaseFirst;
    // The first read blocks on this future until the second item has been set.
    std::shared_future<void> firstReleased = releaseFirst.get_future().share();
    const std::string first = folder.write("first.txt", "first");
    const std::string second = folder.write("second.txt", "second");
    PeekLoader loader(
        [&](const PeekItem& item) {
            if (item.path == first) {
                firstReleased.wait();
            }
            return readFromDisk(item);
        },
        1);
    PeekView view(servicesWith(&loader));
    int loads = 0;
    QObject::connect(&view, &PeekView::loaded, [&] { ++loads; });

    view.setItem(fileItem(first));
    // While the first read is blocked, the view shows its loading area.
    EXPECT_EQ(view.area(), PeekArea::loading);
    view.setItem(fileItem(second));
    // Once released, the first read finishes for an item that is no longer current. Only the
    // second item's load is applied, so loaded fires once.
    releaseFirst.set_value();
    ASSERT_TRUE(testing::waitForSignal(&view, &PeekView::loaded));
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(view.previewText(), QStringLiteral("second"));
}

TEST_F(PeekViewTest, FolderShowsItsScannedEntries)
{
    std::vector<FolderPeekEntry> entries;
    PeekServices services;
    services.demonstrationMode = true;
    // The callback captures entries by reference, so refreshFolder picks up the new contents.
    services.folderEntries = [&](const PeekItem&) { return entries; };
    PeekView view(services);
    const PeekItem item {"/demo/src", "src", true, 300, 0, 1U, false};
    view.setItem(item);
    auto* folderView = view.findChild<FolderPeekView*>();
    EXPECT_EQ(view.area(), PeekArea::folder);
    // With no entries, the folder view reports that it has no contents.
    EXPECT_TRUE(folderView->showsNoContents());

    entries
        = {FolderPeekEntry {"/demo/src/a", "a", 200, true}, FolderPeekEntry {"/demo/src/b.bin", "b.bin", 100, false}};
    view.refreshFolder();
    EXPECT_FALSE(folderView->showsNoContents());
    EXPECT_EQ(folderView->entries(), entries);
}

TEST_F(PeekViewTest, DestroyingTheLoaderNeverWaitsForAStalledRead)
{
    testing::WorkGate stalledMount;
    bool delivered = false;
    {
        // Two reads stall, a third waits its turn: the loader goes while all are in flight.
        PeekLoader loader([pass = stalledMount.pass()](const PeekItem& item) {
            pass.wait();
            return scannedPeekFacts(item);
        });
        QObject receiver;
        for (int i = 0; i < 3; ++i) {
            loader.load(fileItem("/stalled/mount/file" + std::to_string(i)), &receiver,
                [&delivered](PeekFacts) { delivered = true; });
        }
        // Two reads must be at the gate before the loader goes out of scope. The test fails if
        // destroying the loader waits for them.
        ASSERT_TRUE(stalledMount.waitUntilReached(2));
    }
    // Opening the gate releases the stalled reads after the loader is gone.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
    // Processing events delivers nothing, since the loader and receiver no longer exist.
    EXPECT_FALSE(delivered);
}

} // namespace
} // namespace bytemere
