#include "core/decisions/StagingPolicy.h"

#include "core/decisions/HomePath.h"
#include "core/platform/FileAccess.h"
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

// Whether `path` is exactly the root, a system folder, a form of the home, a standard folder in one, or one
// of the user's folders.
bool isProtectedItself(std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    const auto& systemFolders = ProtectedFolders::systemFolders;
    return path == "/" || std::ranges::find(systemFolders, path) != systemFolders.end()
        || isHomeOrStandardFolder(path, home)
        || std::ranges::any_of(
            userFolders.homes, [path](const std::string& other) { return isHomeOrStandardFolder(path, other); })
        || std::ranges::find(userFolders.folders, path) != userFolders.folders.end();
}

// What every refusal of a protected folder offers instead.
constexpr std::string_view stageInside = " Bytemere won't stage it, but you can stage things inside it.";

// Whether `path` holds `folder`: the folder is the path itself or lies below it.
bool holds(std::string_view path, std::string_view folder)
{
    return !path.empty() && isAtOrInside(folder, path);
}

// What `path`, a folder that is not itself protected, holds of the user's, as its refusal names it: "home
// folder", or the first of the user's folders it holds (the Trash rather than its "files"), by that folder's
// own name; none when neither.
std::optional<std::string> heldByFolderAbove(
    std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    const auto holdsFolder = [path](std::string_view folder) { return holds(path, folder); };
    if (holdsFolder(home) || std::ranges::any_of(userFolders.homes, holdsFolder)) {
        return "home folder";
    }
    const std::string* outermost = nullptr;
    for (const std::string& folder : userFolders.folders) {
        if (holdsFolder(folder) && (outermost == nullptr || isAtOrInside(*outermost, folder))) {
            outermost = &folder;
        }
    }
    if (outermost == nullptr) {
        return std::nullopt;
    }
    return std::string(platform::lastComponent(*outermost)) + " folder";
}

} // namespace

StagingVerdict StagingPolicy::verdict(std::string_view path, std::string_view home, SafetyClass safety, bool isDataless,
    const ProtectedFolders& userFolders, const std::optional<ProtectedFolders::Identity>& identity)
{
    if (isSystemOrTopLevel(path, home, userFolders)) {
        return StagingVerdict::refused(protectedRefusal(path, home, userFolders));
    }
    if (identity && userFolders.holdsIdentity(*identity)) {
        return StagingVerdict::refused(reachedByAnotherPathRefusal(path, home, userFolders));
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
    if (isProtectedItself(path, home, userFolders)) {
        return true;
    }
    // A folder above the home or one of the user's folders (one kept outside the home, say) would take
    // it along: moved to the Trash whole, or emptied by the saved script's rm.
    const auto holdsFolder = [path](std::string_view folder) { return holds(path, folder); };
    return holdsFolder(home) || std::ranges::any_of(userFolders.homes, holdsFolder)
        || std::ranges::any_of(userFolders.folders, holdsFolder);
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
    const std::string name = displayName(path, home, userFolders);
    if (!isProtectedItself(path, home, userFolders)) {
        if (const auto held = heldByFolderAbove(path, home, userFolders)) {
            return name + " holds your " + *held + "." + std::string(stageInside);
        }
    }
    return name + " is a system or top-level folder." + std::string(stageInside);
}

std::string StagingPolicy::reachedByAnotherPathRefusal(
    std::string_view path, std::string_view home, const ProtectedFolders& userFolders)
{
    return displayName(path, home, userFolders) + " is one of your protected folders, reached here by another path."
        + std::string(stageInside);
}

bool StagingPolicy::isInTrash(std::string_view path, const platform::Trash& trash)
{
    return trash.holds(path);
}

} // namespace bytemere
