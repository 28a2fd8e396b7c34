// The scope bar's breadcrumb as plain functions: the chain of folders from the scanned root down to the
// scope folder, which of them a row of a given width can show, and the jump to one of them.
#pragma once

#include <cstddef>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;

// From the root (first) to the scope folder (last); empty without a scope folder.
[[nodiscard]] std::vector<const DirNode*> scopeChain(const AppModel& app);

// One breadcrumb row: the root crumb, the menu of enclosing folders when `hasMenu`, then `tail`.
struct CrumbRow {
    std::size_t keep = 1; // the row keeps the last `keep` folders visible
    std::vector<std::size_t> menu; // chain indices folded into the "…" menu, outermost first
    std::vector<std::size_t> tail; // chain indices shown after the root, in order

    [[nodiscard]] bool hasMenu() const { return !menu.empty(); }
    bool operator==(const CrumbRow&) const = default;
};

// The row that keeps the last `keep` folders of a chain of `count` visible.
[[nodiscard]] CrumbRow crumbRow(std::size_t count, std::size_t keep);

// Measured widths of the row's parts, in pixels.
struct CrumbWidths {
    std::vector<int> crumbs; // one per chain folder
    int separator = 0;
    int menu = 0;
    int spacing = 4;
};

// The ideal width of a row.
[[nodiscard]] int crumbRowWidth(const CrumbRow& row, const CrumbWidths& widths);

// The first row that fits `available`, trying keep = n-1 down to 1; the row keeping one folder when none
// fits.
[[nodiscard]] CrumbRow fittingCrumbRow(const CrumbWidths& widths, int available);

// Jumps to a folder of the chain: the root clears the scope, any other folder becomes it.
void navigateScope(AppModel& app, const DirNode& folder);

} // namespace bytemere
