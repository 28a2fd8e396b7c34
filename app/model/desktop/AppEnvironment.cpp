/*
 * Turns the process's NAME=value entries into a sorted table and derives the application's folders
 * from such a table. fromEnvironment reads only the table it is given; HOME, XDG_DATA_HOME,
 * XDG_CONFIG_HOME and TMPDIR go through absoluteValue, so a missing or relative value falls back
 * to its default. The given home keeps HOME's spelling, while home is the same path with its links
 * resolved.
 */
#include "app/model/desktop/AppEnvironment.h"

#include "core/platform/FileAccess.h"
#include "core/platform/ProcessEnvironment.h"
#include "core/platform/UserFolders.h"

namespace bytemere {

namespace {

// Unset and relative values both come back empty, which lets the caller's value_or choose the
// default; an absolute value is passed through withoutTrailingSlashes.
std::optional<std::string> absoluteValue(const EnvironmentMap& environment, std::string_view name)
{
    std::optional<std::string> value = environmentValue(environment, name);
    if (!value || !value->starts_with('/')) {
        return std::nullopt;
    }
    return platform::withoutTrailingSlashes(std::move(*value));
}

} // namespace

EnvironmentMap processEnvironment()
{
    EnvironmentMap environment;
    for (const std::string& entry : platform::environmentEntries()) {
        const std::string_view text(entry);
        const std::size_t equals = text.find('=');
        // Entries without '=' or with an empty name, such as "=x", are skipped. Only the first '='
        // splits, so "A=b=c" gives A -> "b=c", and emplace keeps the first of two entries with the
        // same name.
        if (equals != std::string_view::npos && equals > 0) {
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
    }
    return environment;
}

std::optional<std::string> environmentValue(const EnvironmentMap& environment, std::string_view name)
{
    // The map's std::less<> comparator is transparent, so find takes the string_view without
    // building a string.
    if (const auto found = environment.find(name); found != environment.end()) {
        return found->second;
    }
    return std::nullopt;
}

AppPaths AppPaths::fromEnvironment(const EnvironmentMap& environment)
{
    AppPaths paths;
    // Without an absolute HOME in the table the account database decides: a relative one would make the
    // home depend on the working folder.
    paths.givenHome = absoluteValue(environment, "HOME")
                          .value_or(platform::withoutTrailingSlashes(platform::accountHomeFolder()));
    paths.home = platform::resolvedPath(paths.givenHome);
    // The data and config defaults are built from givenHome, not from the resolved home, so they
    // keep HOME's spelling.
    paths.dataHome
        = absoluteValue(environment, "XDG_DATA_HOME").value_or(platform::pathInFolder(paths.givenHome, ".local/share"));
    paths.configHome
        = absoluteValue(environment, "XDG_CONFIG_HOME").value_or(platform::pathInFolder(paths.givenHome, ".config"));
    paths.applicationSupport = paths.dataHome + "/Bytemere";
    // Unlike the others, XDG_DATA_DIRS is kept even when empty or holding relative entries; its
    // users split and filter it.
    paths.dataDirs = environmentValue(environment, "XDG_DATA_DIRS").value_or("");
    paths.temporaryFolder = absoluteValue(environment, "TMPDIR").value_or("/tmp");
    return paths;
}

} // namespace bytemere
