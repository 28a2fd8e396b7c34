// The environment the application was started with, as a plain table, and the folders it decides:
// the home folder, the data folders, the temporary folder. The models take these as values and never
// read the process environment themselves, so tests hand them any environment they like.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

using EnvironmentMap = std::map<std::string, std::string, std::less<>>;

// The process environment, read once; only the program's entry calls it.
[[nodiscard]] EnvironmentMap processEnvironment();

// The value of `name`, absent when it is not set.
[[nodiscard]] std::optional<std::string> environmentValue(const EnvironmentMap& environment, std::string_view name);

struct AppPaths {
    std::string home; // the user's home folder as the kernel reaches it, links resolved: "~" everywhere
    std::string givenHome; // the home folder as HOME (or the account) names it
    std::string dataHome; // $XDG_DATA_HOME, else <given home>/.local/share
    std::string configHome; // $XDG_CONFIG_HOME, else <given home>/.config
    std::string applicationSupport; // <dataHome>/Bytemere: the state files
    std::string dataDirs; // $XDG_DATA_DIRS as given (may be empty)
    std::string temporaryFolder; // $TMPDIR, else /tmp

    // HOME when it is an absolute path (else the account's home folder), resolved once here: a scan names
    // what it finds as the kernel reaches it, so "~" must mean that path for rules, display and stored
    // forms to meet the scanned ones. XDG_DATA_HOME, XDG_CONFIG_HOME and TMPDIR only when absolute, as
    // the XDG rules say a relative one is ignored. Reads the disk (the links on the way to the home).
    [[nodiscard]] static AppPaths fromEnvironment(const EnvironmentMap& environment);

    bool operator==(const AppPaths&) const = default;
};

} // namespace bytemere
