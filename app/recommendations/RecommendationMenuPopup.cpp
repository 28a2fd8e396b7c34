/*
 * Builds a menu from a recommendation pane's entries, with dividers as separators, then hands the
 * picked entry to the host's Quick Look callback, when it has one, or to `perform`.
 */
#include "app/recommendations/RecommendationMenuPopup.h"

#include <QMenu>

#include <utility>

namespace bytemere {

void runRecommendationMenu(QWidget& owner, const QPoint& globalPos, const RecommendationMenu& entries,
    const std::function<void(const RecommendationMenuEntry&)>& perform,
    const std::function<void(const std::vector<std::string>&)>& quickLook)
{
    if (entries.empty()) {
        return;
    }
    QMenu popup(&owner);
    // Each added action is paired with its entry so the action exec returns can be mapped back to
    // it.
    std::vector<std::pair<QAction*, const RecommendationMenuEntry*>> actions;
    for (const RecommendationMenuEntry& entry : entries) {
        if (entry.action == RecommendationMenuEntry::Action::divider) {
            popup.addSeparator();
            continue;
        }
        actions.emplace_back(popup.addAction(entry.title), &entry);
    }
    // exec blocks until the menu closes and returns null when it is dismissed, so no pair matches
    // and nothing runs.
    QAction* chosen = popup.exec(globalPos);
    for (const auto& [action, entry] : actions) {
        if (action != chosen) {
            continue;
        }
        if (entry->action == RecommendationMenuEntry::Action::quickLook) {
            if (quickLook) {
                quickLook(entry->paths);
            }
        } else {
            perform(*entry);
        }
    }
}

} // namespace bytemere
