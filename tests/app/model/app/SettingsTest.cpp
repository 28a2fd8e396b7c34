/*
 * Exercises Settings, a Qt object over an ini file that holds three visibility flags with
 * defaults, plus values stored for other parts. Change signals fire only on a real change, and
 * saves run on a worker that waitForSaved or destruction waits for. Values that don't read as
 * booleans fall back to the defaults.
 */
#include "app/model/app/Settings.h"

#include "tests/support/TemporaryFolder.h"

#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(Settings, DefaultsAndOneSignalPerChangedKey)
{
    testing::TemporaryFolder folder;
    const QString file = QString::fromStdString(folder / "settings.ini");
    Settings settings(file);
    EXPECT_TRUE(settings.inspectorVisible());
    EXPECT_TRUE(settings.sidebarVisible());
    EXPECT_FALSE(settings.showExperimentalViews());

    std::vector<bool> inspector;
    std::vector<bool> sidebar;
    std::vector<bool> experimental;
    QObject::connect(&settings, &Settings::inspectorVisibleChanged, [&](bool value) { inspector.push_back(value); });
    QObject::connect(&settings, &Settings::sidebarVisibleChanged, [&](bool value) { sidebar.push_back(value); });
    QObject::connect(
        &settings, &Settings::showExperimentalViewsChanged, [&](bool value) { experimental.push_back(value); });

    // Setting a flag to its current value emits nothing.
    settings.setInspectorVisible(true); // the default: no change
    settings.setShowExperimentalViews(false);
    EXPECT_TRUE(inspector.empty());
    EXPECT_TRUE(experimental.empty());

    settings.setInspectorVisible(false);
    // The repeated false emits no second signal.
    settings.setInspectorVisible(false);
    settings.setShowExperimentalViews(true);
    EXPECT_EQ(inspector, std::vector<bool> {false});
    EXPECT_EQ(experimental, std::vector<bool> {true});
    EXPECT_TRUE(sidebar.empty());

    // Another object over the same file sees what was stored, once written on the worker.
    settings.setSidebarVisible(false);
    // Blocks until the worker has written, so a second object over the file reads the new values.
    settings.waitForSaved();
    Settings reread(file);
    EXPECT_FALSE(reread.inspectorVisible());
    EXPECT_FALSE(reread.sidebarVisible());
    EXPECT_TRUE(reread.showExperimentalViews());
}

// The peek panel keeps its frame with the settings; the three settings and such values are written
// together, whichever changed last.
TEST(Settings, AValueOfAnotherPartIsKeptWithTheSettings)
{
    testing::TemporaryFolder folder;
    const QString file = QString::fromStdString(folder / "settings.ini");
    {
        Settings settings(file);
        // A key never set reads as an invalid QVariant.
        EXPECT_FALSE(settings.value(QStringLiteral("panelFrame")).isValid());
        settings.setValue(QStringLiteral("panelFrame"), QByteArray("\x01\x02frame"));
        settings.setSidebarVisible(false);
        // The value is readable at once, before any write reaches the file.
        EXPECT_EQ(settings.value(QStringLiteral("panelFrame")).toByteArray(), QByteArray("\x01\x02frame"));
    } // its destruction waits for the last write
    Settings reread(file);
    EXPECT_EQ(reread.value(QStringLiteral("panelFrame")).toByteArray(), QByteArray("\x01\x02frame"));
    EXPECT_FALSE(reread.sidebarVisible());
}

TEST(Settings, ValueOfAnotherTypeReadsAsDefault)
{
    testing::TemporaryFolder folder;
    // "maybe" and "7" are expected to read as their defaults, while the well-formed
    // sidebarVisible=false is honoured.
    folder.write("settings.ini", "[General]\ninspectorVisible=maybe\nshowExperimentalViews=7\nsidebarVisible=false\n");
    Settings settings(QString::fromStdString(folder / "settings.ini"));
    EXPECT_TRUE(settings.inspectorVisible());
    EXPECT_FALSE(settings.showExperimentalViews());
    EXPECT_FALSE(settings.sidebarVisible());
}

} // namespace
} // namespace bytemere
