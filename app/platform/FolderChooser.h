// Asking the user for one folder to scan.
#pragma once

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace bytemere::platform {

// Opens a folder dialog, window-modal over `parent` (which owns it), showing `startFolder` (the home
// folder), whose confirming button reads "Scan", and returns at once: the dialog runs no event loop of its own. When it closes, `chosen` gets
// the chosen folder's local path as the dialog gave it (the caller resolves it, off the interface
// thread), or nothing when the user cancels or the choice is not a local path. Nothing is called when
// `parent` goes first.
void chooseFolder(
    QWidget* parent, const std::string& startFolder, std::function<void(std::optional<std::string> path)> chosen);

} // namespace bytemere::platform
