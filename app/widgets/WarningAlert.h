// The warnings that tell the user why something didn't happen: a plain-text title, the reason under it
// and "OK", over the window they concern, which goes on without waiting for them.
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace bytemere {

// A window-modal warning over `parent`'s window, deleted once closed; not yet open.
[[nodiscard]] QMessageBox* makeWarningAlert(QWidget* parent);

// Shows `title`, with `message` under it, in `alert` and opens it.
void openWarningAlert(QMessageBox& alert, const QString& title, const QString& message);

} // namespace bytemere
