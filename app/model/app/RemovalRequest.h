// The step between a removal request and the running removal: the confirmation's texts built from the
// entries to remove, and the progress line shown while the run goes on. Plain functions.
#pragma once

#include "app/model/app/StagedEntry.h"
#include "app/model/app/StagingModel.h"
#include "core/decisions/RemovalMethod.h"

#include <QString>

#include <vector>

namespace bytemere {

// The removal to confirm: the entries' paths in order, the method, and the dialog's title and message
// (the size of the entries together, what is risky about them). `entries` must not be empty.
[[nodiscard]] StagingModel::PendingRemoval makePendingRemoval(
    const std::vector<StagedEntry>& entries, RemovalMethod method);

// "Removing 1 of 3…": the item being removed now (never above the total) and the total.
[[nodiscard]] QString removalProgressText(const StagingModel::Progress& progress);

// The fraction of the run done, 0 to 1; 0 for an empty run.
[[nodiscard]] double removalProgressFraction(const StagingModel::Progress& progress) noexcept;

} // namespace bytemere
