// Pops up a recommendation pane's context menu and runs the chosen entry.
#pragma once

#include "app/model/recommendations/RecommendationMenu.h"

#include <QPoint>

#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace bytemere {

// Shows `entries` at `globalPos` (nothing for none); the chosen entry goes to `perform`, except Quick
// Look, which goes to the host's `quickLook` (nothing when it has none).
void runRecommendationMenu(QWidget& owner, const QPoint& globalPos, const RecommendationMenu& entries,
    const std::function<void(const RecommendationMenuEntry&)>& perform,
    const std::function<void(const std::vector<std::string>&)>& quickLook);

} // namespace bytemere
