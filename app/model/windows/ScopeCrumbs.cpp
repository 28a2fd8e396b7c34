/*
 * Builds the scope bar's breadcrumb. scopeChain walks parent links up from the scope folder and
 * reverses them. crumbRow splits a chain of that length into the root crumb, a folded menu and a
 * visible tail. fittingCrumbRow measures candidate rows with crumbRowWidth and returns the first
 * that fits. navigateScope writes the chosen folder back into the app model as the new scope.
 */
#include "app/model/windows/ScopeCrumbs.h"

#include "app/model/app/AppModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"

#include <algorithm>

namespace bytemere {

std::vector<const DirNode*> scopeChain(const AppModel& app)
{
    const ScanSessionModel& session = app.session();
    const DirNode* scope = nullptr;
    // With a scope id the node is looked up; if the lookup gives null, the loop below adds nothing
    // and the chain is empty. Without an id the root is the scope.
    if (const std::optional<std::uint32_t>& id = app.scopeNodeID()) {
        scope = session.nodeForID(*id);
    } else {
        scope = session.root();
    }
    std::vector<const DirNode*> chain;
    for (const DirNode* node = scope; node != nullptr; node = node->parent()) {
        chain.push_back(node);
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

CrumbRow crumbRow(std::size_t count, std::size_t keep)
{
    CrumbRow row;
    row.keep = keep;
    // Index 0 is always the root crumb. With count 5 and keep 2 the menu holds 1 and 2 and the
    // tail 3 and 4; with count 3 and keep 2 nothing is left to fold, so the tail is 1 and 2.
    if (count > keep + 1) {
        for (std::size_t i = 1; i < count - keep; ++i) {
            row.menu.push_back(i);
        }
        for (std::size_t i = count - keep; i < count; ++i) {
            row.tail.push_back(i);
        }
    } else {
        for (std::size_t i = 1; i < count; ++i) {
            row.tail.push_back(i);
        }
    }
    return row;
}

int crumbRowWidth(const CrumbRow& row, const CrumbWidths& widths)
{
    if (widths.crumbs.empty()) {
        return 0;
    }
    int width = widths.crumbs.front();
    if (row.hasMenu()) {
        // The menu and each tail crumb cost their own width plus a separator with spacing on both
        // sides.
        width += 2 * widths.spacing + widths.separator + widths.menu;
    }
    for (std::size_t index : row.tail) {
        width += 2 * widths.spacing + widths.separator + widths.crumbs.at(index);
    }
    return width;
}

CrumbRow fittingCrumbRow(const CrumbWidths& widths, int available)
{
    const std::size_t count = widths.crumbs.size();
    // The widest row is tried first, so the first fit shows the most folders. With a chain of one
    // or none, keep starts at 0, the loop never runs and the fallback is returned.
    for (std::size_t keep = count > 1 ? count - 1 : 0; keep >= 1; --keep) {
        CrumbRow row = crumbRow(count, keep);
        if (crumbRowWidth(row, widths) <= available) {
            return row;
        }
    }
    return crumbRow(count, 1);
}

void navigateScope(AppModel& app, const DirNode& folder)
{
    // A folder without a parent id is the root, and the root is set as no scope rather than as its
    // own id.
    app.setScopeNodeID(folder.parentID() ? std::optional<std::uint32_t>(folder.id()) : std::nullopt);
}

} // namespace bytemere
