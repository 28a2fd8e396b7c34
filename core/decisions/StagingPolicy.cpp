#include "core/decisions/StagingPolicy.h"

#include "core/decisions/HomePath.h"
#include "core/platform/FileError.h"
#include "core/platform/PlatformTexts.h"
#include "core/platform/Trash.h"

#include <algorithm>

namespace bytemere {

namespace {

using platform::standIn;

// Whether `path` is `home` itself or one of its standard folders.
bool isHomeOrStandardFolder(std::string_view path, std::string_view home)
{
    if (path == home) {
        return true;
    }
    return path.size() > home.size() + 1 && path.starts_with(home) && path[home.size()] == '/'
        && std::ranges::find(ProtectedFolders::standardHomeFolders, path.substr(home.size() + 1))
        != ProtectedFolders::standardHomeFolders.end();
}

} // namespace

StagingVerdict StagingPolicy::verdict(std::string_view path, std::string_view home, SafetyClass safety, bool isDataless,
    const ProtectedFolders& userFolders, const std::optional<ProtectedFolders::Identity>& identity)
{
    if (isSystemOrTopLevel(path, home, userFolders) || (identity && userFolders.holdsIdentity(*identity))) {
        return StagingVerdict::refused(protectedRefusal(path, home, userFolders));
    }
    if (isDataless) {
        return StagingVerdict::refused("This is stored only in " + std::string(standIn("iCloud"))
            + ", so removing it frees no space on " + std::string(standIn("this Mac"))
            + ", and deleting it would delete it from " + std::string(standIn("iCloud")) + " too.");
    }
    if (safety == SafetyClass::required) {
        return StagingVerdict::refused(std::string(standIn("macOS")) + " or an app needs this to work.");
    }
    return StagingVerdict::allowed();
}

bool StagingPolicy::isSystemOrTopLevel(std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    const auto& systemFolders = ProtectedFolders::systemFolders;
    if (path == "/" || std::ranges::find(systemFolders, path) != systemFolders.end()) {
        return true;
    }
    if (isHomeOrStandardFolder(path, home)
        || std::ranges::any_of(userFolders.homes, [path](const std::string& other) {
               return isHomeOrStandardFolder(path, other);
           })) {
        return true;
    }
    // A folder above the home or one of the user's folders (one kept outside the home, say) would take
    // it along: moved to the Trash whole, or emptied by the saved script's rm.
    const auto holds = [path](std::string_view folder) { return !path.empty() && isAtOrInside(folder, path); };
    return holds(home) || std::ranges::any_of(userFolders.homes, holds)
        || std::ranges::any_of(userFolders.folders, holds);
}

std::string StagingPolicy::displayName(std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    if (path == "/") {
        return "The startup disk";
    }
    if (!isAtOrInside(path, home)) {
        for (const std::string& other : userFolders.homes) {
            if (isAtOrInside(path, other)) {
                return platform::curlyQuoted(abbreviateHome(path, other));
            }
        }
    }
    return platform::curlyQuoted(abbreviateHome(path, home));
}

std::string StagingPolicy::protectedRefusal(
    std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    return displayName(path, home, userFolders)
        + " is a system or top-level folder. Bytemere won't stage it, but you can stage things inside it.";
}

bool StagingPolicy::isInTrash(std::string_view path, const platform::Trash& trash)
{
    return trash.holds(path);
}

} // namespace bytemere
