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

    settings.setInspectorVisible(true); // the default: no change
    settings.setShowExperimentalViews(false);
    EXPECT_TRUE(inspector.empty());
    EXPECT_TRUE(experimental.empty());

    settings.setInspectorVisible(false);
    settings.setInspectorVisible(false);
    settings.setShowExperimentalViews(true);
    EXPECT_EQ(inspector, std::vector<bool> {false});
    EXPECT_EQ(experimental, std::vector<bool> {true});
    EXPECT_TRUE(sidebar.empty());

    // Another object over the same file sees what was stored.
    settings.setSidebarVisible(false);
    Settings reread(file);
    EXPECT_FALSE(reread.inspectorVisible());
    EXPECT_FALSE(reread.sidebarVisible());
    EXPECT_TRUE(reread.showExperimentalViews());
}

TEST(Settings, ValueOfAnotherTypeReadsAsDefault)
{
    testing::TemporaryFolder folder;
    folder.write("settings.ini", "[General]\ninspectorVisible=maybe\nshowExperimentalViews=7\nsidebarVisible=false\n");
    Settings settings(QString::fromStdString(folder / "settings.ini"));
    EXPECT_TRUE(settings.inspectorVisible());
    EXPECT_FALSE(settings.showExperimentalViews());
    EXPECT_FALSE(settings.sidebarVisible());
}

} // namespace
} // namespace bytemere
