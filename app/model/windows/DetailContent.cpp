/*
 * Works out what the detail area and the mode picker show, as plain values taken from the sidebar
 * selection, the scan's state and the chosen mode. detailContent checks the selection first, then
 * whether a root folder has arrived, and only then falls back to the mode's view; offeredModes and
 * modeWithoutExperimental keep the picker consistent with the experimental setting.
 */
#include "app/model/windows/DetailContent.h"

#include "app/model/windows/ScanStatusTexts.h"

namespace bytemere {

DetailContent detailContent(const std::optional<SidebarItem>& selection, bool hasRoot,
    const std::optional<std::string>& failureMessage, MainMode mode)
{
    using Kind = SidebarItem::Kind;
    // Any selection other than places picks its own view outright; places, like no selection, goes
    // on to the scan's state below.
    if (selection && selection->kind != Kind::places) {
        switch (selection->kind) {
        case Kind::recommendations: return {.kind = DetailContent::Kind::recommendations};
        case Kind::staged: return {.kind = DetailContent::Kind::staged};
        case Kind::category: return {.kind = DetailContent::Kind::category, .category = selection->category};
        case Kind::recommendation: return {.kind = DetailContent::Kind::recommendation, .text = selection->ruleID};
        // The guard above already sends places on, so this case only keeps the switch covering
        // that kind.
        case Kind::places: break;
        }
    }
    // Before the first folder arrives a failure wins over the scanning view: hasRoot false with a
    // message gives failed, its text already reworded by failureText.
    if (!hasRoot) {
        if (failureMessage) {
            return {.kind = DetailContent::Kind::failed, .text = ScanStatusTexts::failureText(*failureMessage)};
        }
        return {.kind = DetailContent::Kind::scanning};
    }
    return {.kind = DetailContent::Kind::mode, .mode = mode};
}

bool showsModePicker(const std::optional<SidebarItem>& selection)
{
    return selection && selection->kind == SidebarItem::Kind::places;
}

std::vector<MainMode> offeredModes(bool showExperimental, MainMode current)
{
    std::vector<MainMode> modes;
    for (MainMode mode : allMainModes) {
        // An experimental mode that is current stays in the list even with experimental views off,
        // so the picker can still show the mode in use; order follows allMainModes.
        if (!isExperimental(mode) || showExperimental || mode == current) {
            modes.push_back(mode);
        }
    }
    return modes;
}

MainMode modeWithoutExperimental(MainMode current)
{
    return isExperimental(current) ? MainMode::blocks : current;
}

} // namespace bytemere
