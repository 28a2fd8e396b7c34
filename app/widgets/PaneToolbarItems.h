// A detail pane's own controls for the window's toolbar. The pane makes them; the main window shows them
// at the toolbar's trailing end while that pane is shown; they go when the pane goes, wherever they stand.
#pragma once

class QWidget;

namespace bytemere {

// Gives `pane` the controls in `items`, which it made as its child; they stay hidden until a window
// shows them in its toolbar.
void setPaneToolbarItems(QWidget& pane, QWidget& items);

// The controls `pane` gave, or nullptr.
[[nodiscard]] QWidget* paneToolbarItems(const QWidget& pane);

} // namespace bytemere
