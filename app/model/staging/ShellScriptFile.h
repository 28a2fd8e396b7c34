// Writes the staged items' shell script to a file the user chose.
#pragma once

#include "core/decisions/StagingExport.h"

#include <QString>

#include <optional>

namespace bytemere {

// Writes `script` to `path` atomically (a partly written script never replaces a file) with the owner's
// run bit; the error text when it fails.
[[nodiscard]] std::optional<QString> writeShellScript(const RemovalScript& script, const QString& path);

} // namespace bytemere
