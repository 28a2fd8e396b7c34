// The user's home folder and the folder where Bytemere keeps its state files.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere::platform {

// The home folder of the password database entry of the real user id when it is an absolute path,
// else "/" (a process always has somewhere to resolve "~" against).
[[nodiscard]] std::string accountHomeFolder();

// $HOME when it is an absolute path, else accountHomeFolder(): a relative HOME would make the home
// (and everything protected in it) depend on the working folder.
[[nodiscard]] std::string homeFolder();

// $XDG_DATA_HOME/Bytemere when XDG_DATA_HOME is an absolute path, else
// <home>/.local/share/Bytemere. Nothing is created.
[[nodiscard]] std::string applicationSupportFolder();

// $XDG_DATA_HOME when absolute, else <home>/.local/share.
[[nodiscard]] std::string dataHome();

// $XDG_CONFIG_HOME when absolute, else <home>/.config.
[[nodiscard]] std::string configHome();

// The real user id of this process; it names the user's Trash folders on other file systems.
[[nodiscard]] std::uint32_t currentUserID() noexcept;

} // namespace bytemere::platform
