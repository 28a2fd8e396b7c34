// Asking the user for one folder to scan.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace bytemere::platform {

// Runs a modal folder dialog over `parent` whose confirming button reads "Scan"; answers the chosen
// folder resolved through symbolic links, or nothing when the user cancels or the choice is not a
// local folder.
[[nodiscard]] std::optional<std::string> chooseFolder(QWidget* parent);

} // namespace bytemere::platform
