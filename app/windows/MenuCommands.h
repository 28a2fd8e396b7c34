// The application's own menu commands and keys: "New Scan" and "Preview" in the File menu, the "Home"
// and "Recommendations" toggles in the View menu, the staging command in the Edit menu, and the Delete,
// Backspace and Space keys of item views. Every enabled and checked state is recomputed from the
// models' signals, so a shortcut works without its menu ever opening.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/windows/MainWindowParts.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace bytemere {

class AppModel;
class QuickLookController;

// The window's preview controller; built on first use, owned by the window.
[[nodiscard]] QuickLookController& previewController(QWidget& window, AppModel& app);

// Opens a preview of `items` (the selection's items when none are given) or closes the open one;
// whether it did anything.
bool toggleQuickLook(
    QuickLookController& controller, AppModel& app, const std::optional<std::vector<PeekItem>>& items = std::nullopt);

// A context menu's preview item was chosen: whatever preview was open is replaced by these items.
void previewInstead(QuickLookController& controller, AppModel& app, const std::vector<PeekItem>& items);

// Adds the preview item for the clicked `paths` to a list's context menu ("Preview", "Preview 3 Items");
// nothing when no path resolves. The preview opens over `window`.
void addPreviewMenuItem(QMenu& menu, QWidget& window, AppModel& app, const std::vector<std::string>& paths);

// The window extension that adds the commands to the menus.
void installMenuCommands(MainWindow& window, const MainWindowContext& context);

// The window extension that keeps an open preview in step with the selection: whenever the selection's
// preview items change, the window's controller shows them if a panel is open.
void previewFollowsSelection(MainWindow& window, const MainWindowContext& context);

// Routes an item view's keys before the view consumes them: Delete and Backspace stage or unstage
// the selection; Space previews it, and counts as handled only when a preview opened or closed. Once
// the target's path changes to another item while the view is shown, the view takes the focus.
void stagesOnDelete(QWidget* view, AppModel& app);

} // namespace bytemere
