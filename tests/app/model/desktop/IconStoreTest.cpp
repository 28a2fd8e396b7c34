/*
 * Tests IconStore, which answers icon requests for paths without blocking. The first request
 * returns an invalid value and queues a look-up for the worker threads. A look-up finds an
 * IconSource, either through iconSource or through a finder passed to the constructor, then reads
 * and makes the icon through the IconLoading. The result is posted back, so later requests return
 * it and iconChanged fires once. RecordingLoading counts the reads, and settle must run between a
 * request and any check of its outcome. The free functions desktopEntryIcon and iconSource, which
 * parse entries and choose a folder's icon, are tested on their own.
 */
#include "app/model/desktop/IconStore.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <QCoreApplication>

#include <atomic>
#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Hands back the source's text as the "icon", and counts how often the disk side ran.
class RecordingLoading final : public IconLoading {
public:
    // Mutable and atomic because read is const and runs on worker threads; the tests compare it
    // only after settle.
    mutable std::atomic<int> reads = 0;

    QVariant read(const IconSource& source) const override
    {
        ++reads;
        // An empty QVariant stands for an icon that cannot be read; the Broken folder below relies
        // on it.
        if (source.value == "unreadable") {
            return {};
        }
        return QVariant(QString::fromStdString(source.value));
    }
    // Appending "!" tells a made icon ("alpha!") apart from the raw value read from the source.
    QVariant make(const IconSource&, const QVariant& read) const override { return QVariant(read.toString() + "!"); }
};

class IconStoreTest : public ::testing::Test {
protected:
    // Runs before each test so that an application object is there for processEvents and for the
    // store's queued deliveries.
    void SetUp() override { testing::qtApplication(); }

    // Lets the workers finish, then delivers what they queued for the interface thread.
    static void settle(IconStore& store)
    {
        // Waiting comes first so that every result the workers post is already queued; the
        // processEvents call after it then delivers all of them.
        store.waitForWorkers();
        QCoreApplication::processEvents();
    }

    // A fresh loading for each test, so reads starts from zero.
    std::shared_ptr<RecordingLoading> loading = std::make_shared<RecordingLoading>();
    testing::TemporaryFolder folder;
};

TEST_F(IconStoreTest, FolderWithAnApplicationEntryGetsItsIconAfterTheLookUp)
{
    // zeta is written before alpha, yet the test expects "alpha!", so the order in which entries
    // are written does not decide which one is chosen.
    folder.write("Tools/zeta.desktop", "[Desktop Entry]\nType=Application\nIcon=zeta\n");
    folder.write("Tools/alpha.desktop", "[Desktop Entry]\nType=Application\nIcon=alpha\n");
    IconStore store(loading);
    std::vector<QByteArray> changed;
    QObject::connect(&store, &IconStore::iconChanged, [&](const QByteArray& path) { changed.push_back(path); });

    const std::string tools = folder / "Tools";
    EXPECT_FALSE(store.icon(tools, true).isValid());
    // The second request still finds the look-up under way and queues nothing new; reads == 1
    // below confirms it.
    EXPECT_FALSE(store.icon(tools, true).isValid()); // still under way: no second look-up
    settle(store);

    EXPECT_EQ(store.icon(tools, true).toString(), "alpha!");
    // One iconChanged for the folder, carrying its path as bytes.
    EXPECT_EQ(changed, std::vector<QByteArray> {QByteArray::fromStdString(tools)});
    EXPECT_EQ(loading->reads, 1);
}

TEST_F(IconStoreTest, ItemsWithoutAnIconAreLookedUpOnce)
{
    folder.write("Plain/readme.txt", "hello");
    folder.write("Broken/app.desktop", "[Desktop Entry]\nIcon=unreadable\n");
    std::atomic<int> finds = 0;
    // Wraps the real iconSource only to count how many look-ups start.
    IconStore store(loading, [&](const std::string& path, bool isDirectory) {
        ++finds;
        return iconSource(path, isDirectory);
    });

    // Three kinds of miss: a folder with no entry, an entry whose icon cannot be read, and a path
    // that does not exist. Each is asked twice with a settle in between.
    for (const auto& [path, isDirectory] : std::vector<std::pair<std::string, bool>> {
             {folder / "Plain", true}, {folder / "Broken", true}, {folder / "Missing.desktop", false}}) {
        EXPECT_FALSE(store.icon(path, isDirectory).isValid()) << path;
        settle(store);
        EXPECT_FALSE(store.icon(path, isDirectory).isValid()) << path;
        settle(store);
    }
    // Three finds for six requests: a failed look-up is remembered as well and never repeated.
    EXPECT_EQ(finds, 3);
    EXPECT_EQ(store.rememberedCount(), 3u);
}

TEST_F(IconStoreTest, PlainFilesNeverStartALookUp)
{
    folder.write("notes.txt", "x");
    folder.write("App.DESKTOP", "[Desktop Entry]\nIcon=upper\n");
    std::atomic<int> finds = 0;
    IconStore store(loading, [&](const std::string&, bool) {
        ++finds;
        return std::optional<IconSource>();
    });
    // Only folders and names ending in lower-case ".desktop" with something before the suffix
    // reach the finder. A text file, an upper-case suffix and a bare ".desktop" are refused before
    // any look-up, and none of them is remembered.
    EXPECT_FALSE(store.icon(folder / "notes.txt", false).isValid());
    EXPECT_FALSE(store.icon(folder / "App.DESKTOP", false).isValid());
    EXPECT_FALSE(store.icon(".desktop", false).isValid());
    settle(store);
    EXPECT_EQ(finds, 0);
    EXPECT_EQ(store.rememberedCount(), 0u);
}

TEST_F(IconStoreTest, WhatWasResolvedIsKeptHoweverManyPathsAreAsked)
{
    std::atomic<int> finds = 0;
    IconStore store(loading, [&](const std::string& path, bool) {
        ++finds;
        // Every tenth folder carries an icon; the others have none.
        return path.ends_with('0') ? std::optional<IconSource>(IconSource {IconSource::Kind::themeName, path})
                                   : std::nullopt;
    });
    // With 6000 paths, every answer is still held at the end (rememberedCount equals count).
    constexpr int count = 6000;
    const auto path = [](int index) { return "/f" + std::to_string(index); };
    for (int index = 0; index < count; ++index) {
        (void)store.icon(path(index), true);
    }
    settle(store);
    EXPECT_EQ(finds, count);
    EXPECT_EQ(store.rememberedCount(), static_cast<std::size_t>(count));
    // The first ones asked, with or without an icon, are answered without a second look-up.
    EXPECT_EQ(store.icon(path(0), true).toString(), "/f0!");
    EXPECT_FALSE(store.icon(path(1), true).isValid());
    EXPECT_EQ(store.icon(path(10), true).toString(), "/f10!");
    settle(store);
    EXPECT_EQ(finds, count);
}

TEST_F(IconStoreTest, AStoreDestroyedDuringLookUpsNeitherWaitsNorReceivesAnything)
{
    // Each finder blocks in pass.wait until the gate is opened.
    testing::WorkGate stalledMount;
    {
        IconStore store(loading, [pass = stalledMount.pass()](const std::string& path, bool) {
            pass.wait();
            return std::optional<IconSource>(IconSource {IconSource::Kind::themeName, path});
        });
        for (int i = 0; i < 8; ++i) {
            (void)store.icon("/stalled/F" + std::to_string(i), true);
        }
        // Both workers are stuck; the store goes with six look-ups still queued.
        ASSERT_TRUE(stalledMount.waitUntilReached(2));
    }
    // The gate opens only after the destructor has returned, which shows that the store did not
    // wait for the stuck finders.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents(); // nothing was posted for the destroyed store
    // The two released look-ups still read through the shared loading. The six that were only
    // queued are dropped.
    EXPECT_EQ(loading->reads, 2); // the queued look-ups never ran
}

struct IconEntryCase {
    const char* name;
    const char* text;
    std::optional<IconSource> expected;
};

TEST(DesktopEntryIcon, ReadsTheUntranslatedIconOfTheEntryGroup)
{
    using Kind = IconSource::Kind;
    // Each case names what it checks and gives the source expected, or nullopt.
    const IconEntryCase cases[] = {
        {"theme name", "[Desktop Entry]\nName=A\nIcon=firefox\n", IconSource {Kind::themeName, "firefox"}},
        {"blanks and comments", "# c\n\n[Desktop Entry]\n# Icon=no\n  Icon = spaced  \r\n",
            IconSource {Kind::themeName, "spaced"}},
        {"image suffix dropped", "[Desktop Entry]\nIcon=app.png\n", IconSource {Kind::themeName, "app"}},
        {"absolute image", "[Desktop Entry]\nIcon=/opt/app/icon.svg\n",
            IconSource {Kind::imageFile, "/opt/app/icon.svg"}},
        {"translated key skipped", "[Desktop Entry]\nIcon[de]=de\nIcon=en\n", IconSource {Kind::themeName, "en"}},
        {"other group ignored", "[Desktop Action x]\nIcon=action\n[Desktop Entry]\nIcon=main\n",
            IconSource {Kind::themeName, "main"}},
        {"icon after the group", "[Desktop Entry]\nName=A\n[Desktop Action x]\nIcon=action\n", std::nullopt},
        {"relative path", "[Desktop Entry]\nIcon=icons/app.png\n", std::nullopt},
        {"empty value", "[Desktop Entry]\nIcon=\n", std::nullopt},
        {"no group", "Icon=loose\n", std::nullopt},
        {"empty text", "", std::nullopt},
    };
    for (const IconEntryCase& entry : cases) {
        EXPECT_EQ(desktopEntryIcon(entry.text), entry.expected) << entry.name;
    }
    // A valid entry padded beyond desktopEntrySizeLimit yields nothing, even though its Icon line
    // comes first.
    const std::string huge = "[Desktop Entry]\nIcon=x\n" + std::string(desktopEntrySizeLimit, '#');
    EXPECT_EQ(desktopEntryIcon(huge), std::nullopt);
}

TEST(IconSourceOnDisk, FolderIconFileWinsOverApplicationEntries)
{
    using Kind = IconSource::Kind;
    testing::TemporaryFolder folder;
    folder.write("Both/.directory", "[Desktop Entry]\nIcon=folder-red\n");
    folder.write("Both/b.desktop", "[Desktop Entry]\nIcon=b\n");
    folder.write("Apps/c.desktop", "[Desktop Entry]\nIcon=c\n");
    folder.write("Apps/a.desktop", "[Desktop Entry]\nName=no icon\n");
    folder.write("Apps/b.desktop", "[Desktop Entry]\nIcon=b\n");
    // A nameless ".desktop" file is skipped, so Apps still resolves to "b" although this file
    // carries an icon.
    folder.write("Apps/.desktop", "[Desktop Entry]\nIcon=hidden-nameless\n");
    folder.write("Empty/readme.txt", "x");
    folder.write("Single.desktop", "[Desktop Entry]\nIcon=/images/single.png\n");
    std::filesystem::create_directories(folder / "Odd.desktop");
    folder.write(std::string("Bytes\xff/x.desktop"), "[Desktop Entry]\nIcon=bytes\n");

    EXPECT_EQ(iconSource(folder / "Both", true), (IconSource {Kind::themeName, "folder-red"}));
    EXPECT_EQ(iconSource(folder / "Apps", true), (IconSource {Kind::themeName, "b"}));
    EXPECT_EQ(iconSource(folder / "Empty", true), std::nullopt);
    EXPECT_EQ(iconSource(folder / "Single.desktop", false), (IconSource {Kind::imageFile, "/images/single.png"}));
    EXPECT_EQ(iconSource(folder / "Single.desktop", true), std::nullopt); // not a folder
    EXPECT_EQ(iconSource(folder / "Odd.desktop", false), std::nullopt); // a folder, not an entry
    EXPECT_EQ(iconSource(folder / "Missing", true), std::nullopt);
    EXPECT_EQ(iconSource(folder / std::string("Bytes\xff"), true), (IconSource {Kind::themeName, "bytes"}));
    // A relative path gives no source, even for a folder.
    EXPECT_EQ(iconSource("relative/path", true), std::nullopt);
}

} // namespace
} // namespace bytemere
