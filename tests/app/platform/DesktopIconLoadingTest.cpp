/*
 * Tests how icons are loaded for the desktop. `read` turns an icon source into a QVariant: a
 * QImage for a readable image file, and nothing otherwise. `make` turns that payload into what
 * `iconFromStore` hands back as a QIcon. `IconStore` runs this on worker threads, so tests call
 * `settle` before checking what it stored. The instance-icon test shows a symbol served at once
 * and the stored image served after settling.
 */
#include "app/platform/DesktopIconLoading.h"
#include "app/platform/InstanceIcon.h"

#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class DesktopIconLoadingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        static int argc = 1;
        static char name[] = "test";
        static char* argv[] = {name, nullptr};
        // Icons and pixmaps need a QApplication. Another suite in the same process may already
        // have made one, so one is only made when none exists.
        if (QApplication::instance() == nullptr) {
            // Never destroyed: Qt's own globals go first at exit, and a static application would outlive them.
            new QApplication(argc, argv);
        }
    }

    // Waits for the store's workers, then runs pending events, so that whatever they posted back
    // to this thread has arrived before the next check.
    static void settle(IconStore& store)
    {
        store.waitForWorkers();
        QCoreApplication::processEvents();
    }

    std::string writeImage(const std::string& relative, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        // An empty file is written first to get its full path, including nested names such as
        // icons/tool.png. The PNG then replaces it.
        const std::string path = folder.write(relative, "");
        EXPECT_TRUE(image.save(QString::fromStdString(path), "PNG"));
        return path;
    }

    testing::TemporaryFolder folder;
    std::shared_ptr<DesktopIconLoading> loading = std::make_shared<DesktopIconLoading>();
};

TEST_F(DesktopIconLoadingTest, ReadsImageFilesOffTheInterfaceThreadScaledDown)
{
    const std::string small = writeImage("small.png", QSize(32, 32));
    const std::string large = writeImage("large.png", QSize(1024, 512));

    const QVariant readSmall = loading->read({IconSource::Kind::imageFile, small});
    ASSERT_TRUE(readSmall.canConvert<QImage>());
    EXPECT_EQ(readSmall.value<QImage>().size(), QSize(32, 32));
    // The 1024x512 image comes back as 256x128, a quarter on each side with its 2:1 ratio kept,
    // while the 32x32 one keeps its size.
    EXPECT_EQ(loading->read({IconSource::Kind::imageFile, large}).value<QImage>().size(), QSize(256, 128));

    folder.write("not-an-image.png", "plain text");
    // Text under a .png name, a missing file and a folder must each read as an invalid QVariant.
    for (const std::string& path : {folder / "not-an-image.png", folder / "missing.png", folder.path()}) {
        EXPECT_FALSE(loading->read({IconSource::Kind::imageFile, path}).isValid()) << path;
    }
    const QVariant made = loading->make({IconSource::Kind::imageFile, small}, readSmall);
    EXPECT_FALSE(iconFromStore(made).isNull());
}

TEST_F(DesktopIconLoadingTest, ThemeNamesBecomeThemeIconsOrNothing)
{
    const IconSource folderIcon {IconSource::Kind::themeName, "folder"};
    EXPECT_FALSE(iconFromStore(loading->make(folderIcon, loading->read(folderIcon))).isNull());
    const IconSource unknown {IconSource::Kind::themeName, "no-such-icon-anywhere"};
    // An unknown theme name makes no icon payload, and an empty payload gives a null icon.
    EXPECT_FALSE(loading->make(unknown, loading->read(unknown)).isValid());
    EXPECT_TRUE(iconFromStore(QVariant()).isNull());
}

TEST_F(DesktopIconLoadingTest, InstanceIconShowsTheStoredIconOnceItArrives)
{
    const std::string image = writeImage("icons/tool.png", QSize(48, 48));
    folder.write("Tool/tool.desktop", "[Desktop Entry]\nType=Application\nIcon=" + image + "\n");
    folder.write("Tool/data.bin", "x");
    IconStore store(loading);

    // The Tool folder holds a .desktop entry whose Icon= line names the red image written above.
    CategoryInstance tool {folder / "Tool", "Tool", 10, FileCategory::applications, SafetyClass::unknown, {}, true};
    const QIcon before = instanceIcon(store, tool);
    EXPECT_FALSE(before.isNull()); // the folder symbol meanwhile
    settle(store);
    const QIcon after = instanceIcon(store, tool);
    ASSERT_FALSE(after.isNull());
    // A red pixel at the centre shows that the icon now comes from the image file, not the
    // fallback symbol.
    EXPECT_EQ(after.pixmap(48, 48).toImage().pixelColor(24, 24), QColor(Qt::red));

    CategoryInstance file {
        folder / "Tool/data.bin", "data.bin", 1, FileCategory::other, SafetyClass::unknown, {}, false};
    EXPECT_FALSE(instanceIcon(store, file).isNull());
    EXPECT_EQ(instanceSymbol(false), "doc");
    EXPECT_EQ(instanceSymbol(true), "folder");
    settle(store);
    // Only one entry is expected to be remembered, so the plain file is expected to add none.
    EXPECT_EQ(store.rememberedCount(), 1u);
}

} // namespace
} // namespace bytemere
