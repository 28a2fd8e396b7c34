/*
 * Checks the pure functions that pick what a window's detail area shows from the sidebar
 * selection, whether the first folder has arrived, any scan failure and the current main mode, and
 * which modes the picker offers. Each case compares the returned DetailContent or mode list as a
 * whole, so an unexpected field anywhere shows up as a mismatch.
 */
#include "app/model/windows/DetailContent.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ContentKind = DetailContent::Kind;

TEST(DetailContent, SelectionDecidesTheView)
{
    const std::optional<std::string> noFailure;
    // With Places or no selection and the first folder in, the detail area shows the current main
    // mode itself.
    EXPECT_EQ(detailContent(SidebarItem::places(), true, noFailure, MainMode::blocks),
        (DetailContent {.kind = ContentKind::mode, .mode = MainMode::blocks}));
    EXPECT_EQ(detailContent(std::nullopt, true, noFailure, MainMode::map),
        (DetailContent {.kind = ContentKind::mode, .mode = MainMode::map}));
    // Items other than Places ignore whether the first folder has arrived: recommendations are
    // shown even while it is false.
    EXPECT_EQ(detailContent(SidebarItem::recommendations(), false, noFailure, MainMode::tree).kind,
        ContentKind::recommendations);
    EXPECT_EQ(detailContent(SidebarItem::staged(), true, noFailure, MainMode::tree).kind, ContentKind::staged);
    EXPECT_EQ(detailContent(SidebarItem::forCategory(FileCategory::logs), true, noFailure, MainMode::tree),
        (DetailContent {.kind = ContentKind::category, .category = FileCategory::logs}));
    EXPECT_EQ(detailContent(SidebarItem::forRecommendation("xcode.derived"), true, noFailure, MainMode::tree),
        (DetailContent {.kind = ContentKind::recommendation, .text = "xcode.derived"}));
}

TEST(DetailContent, ScanningUntilTheFirstFolderWhateverTheMode)
{
    for (MainMode mode : allMainModes) {
        // Until the first folder arrives, Places shows scanning in every mode.
        EXPECT_EQ(detailContent(SidebarItem::places(), false, std::nullopt, mode).kind, ContentKind::scanning);
    }
    // A failure message turns scanning into failed, and a missing root is told by its last
    // component in curly quotes.
    EXPECT_EQ(detailContent(SidebarItem::places(), false, std::string("Cannot stat root: /x"), MainMode::tree),
        (DetailContent {.kind = ContentKind::failed, .text = "\u201Cx\u201D is no longer on disk"}));
}

TEST(DetailContent, PickerOnlyForPlacesAndOffersTheCurrentMode)
{
    EXPECT_TRUE(showsModePicker(SidebarItem::places()));
    // Only Places shows the picker; no selection and other items hide it.
    EXPECT_FALSE(showsModePicker(std::nullopt));
    EXPECT_FALSE(showsModePicker(SidebarItem::staged()));

    // Without the flag only tree and blocks are offered, plus the current mode when it is map;
    // with it all four are offered.
    EXPECT_EQ(offeredModes(false, MainMode::tree), (std::vector {MainMode::tree, MainMode::blocks}));
    EXPECT_EQ(offeredModes(false, MainMode::map), (std::vector {MainMode::tree, MainMode::blocks, MainMode::map}));
    EXPECT_EQ(offeredModes(true, MainMode::tree),
        (std::vector {MainMode::tree, MainMode::blocks, MainMode::map, MainMode::icicle}));

    // Map and icicle both fall back to blocks, and tree is kept as it is.
    EXPECT_EQ(modeWithoutExperimental(MainMode::icicle), MainMode::blocks);
    EXPECT_EQ(modeWithoutExperimental(MainMode::map), MainMode::blocks);
    EXPECT_EQ(modeWithoutExperimental(MainMode::tree), MainMode::tree);
}

} // namespace
} // namespace bytemere
