#include "app/model/desktop/AppEnvironment.h"

#include "core/platform/FileAccess.h"
#include "core/platform/ProcessEnvironment.h"
#include "core/platform/UserFolders.h"

namespace bytemere {

namespace {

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
        if (equals != std::string_view::npos && equals > 0) {
            environment.emplace(std::string(text.substr(0, equals)), std::string(text.substr(equals + 1)));
        }
    }
    return environment;
}

std::optional<std::string> environmentValue(const EnvironmentMap& environment, std::string_view name)
{
    if (const auto found = environment.find(name); found != environment.end()) {
        return found->second;
    }
    return std::nullopt;
}

AppPaths AppPaths::fromEnvironment(const EnvironmentMap& environment)
{
    AppPaths paths;
    // Without HOME in the table the account database decides, as it would for the process.
    paths.home = absoluteValue(environment, "HOME").value_or(platform::withoutTrailingSlashes(platform::homeFolder()));
    paths.dataHome = absoluteValue(environment, "XDG_DATA_HOME")
                         .value_or((paths.home == "/" ? std::string() : paths.home) + "/.local/share");
    paths.applicationSupport = paths.dataHome + "/Bytemere";
    paths.dataDirs = environmentValue(environment, "XDG_DATA_DIRS").value_or("");
    paths.temporaryFolder = absoluteValue(environment, "TMPDIR").value_or("/tmp");
    return paths;
}

} // namespace bytemere
