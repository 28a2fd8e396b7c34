// Which of the application's state files the stores will set aside: files that exist but hold nothing
// a store can use. Read at start-up, before anything saves, so that the user can be told.
#pragma once

#include <string>
#include <string_view>

namespace bytemere {

enum class StateFileKind { userRecognizers, reviewMarks, stagingList };

// True when something is at `path` that the store of `kind` cannot load: a file that cannot be read,
// a folder or other non-file, or text that does not decode as that store's file. A missing file is
// fine (false).
[[nodiscard]] bool isUnusableStateFile(const std::string& path, StateFileKind kind);

} // namespace bytemere
