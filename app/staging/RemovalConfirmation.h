// The question before a removal runs: its title and message, the confirming button ("Move to Trash",
// or the destructive "Delete Permanently") and Cancel, the default, which Escape chooses too.
#pragma once

#include "app/model/app/StagingModel.h"

#include <functional>

class QMessageBox;
class QWidget;

namespace bytemere {

// Opens the question window-modal over `parent`, deleted once closed. `answered` runs on `parent` when
// it closes, true only for the confirming button; disconnecting the box from `parent` drops the answer.
QMessageBox* openRemovalConfirmation(
    const StagingModel::PendingRemoval& pending, QWidget* parent, std::function<void(bool confirmed)> answered);

} // namespace bytemere
