/*
 * Finds installed desktop applications by identifier. forDataFolders turns the data folders into
 * an ordered list of application folders, with each Flatpak export marked by its installation,
 * plus the metainfo folders of other applications. resolve answers from a cache guarded by lock_;
 * on a miss it runs lookUp outside the lock, and lookUp reads the first usable <id>.desktop entry
 * in folder order. versionOf then searches AppStream files for a release version: inside the
 * Flatpak application for a Flatpak entry, or in the metainfo folders otherwise.
 */
#include "app/model/desktop/WorkspaceBundleResolver.h"

#include "app/model/desktop/AppStreamMetadata.h"
#include "app/model/desktop/DesktopEntry.h"
#include "core/platform/FileAccess.h"

#include <algorithm>

namespace bytemere {

namespace {

constexpr std::string_view flatpakExportsSuffix = "/exports/share";

} // namespace

WorkspaceBundleResolver::Locations WorkspaceBundleResolver::Locations::forDataFolders(
    const std::string& dataHome, std::string_view dataDirs)
{
    std::vector<std::string> dataFolders;
    // Trailing slashes go before the duplicate check, so "/usr/share/" and "/usr/share" count as
    // one folder. Relative pieces, including the empty ones that "::" produces, are dropped.
    const auto add = [&dataFolders](std::string folder) {
        folder = platform::withoutTrailingSlashes(std::move(folder));
        if (folder.starts_with('/') && std::find(dataFolders.begin(), dataFolders.end(), folder) == dataFolders.end()) {
            dataFolders.push_back(std::move(folder));
        }
    };
    add(dataHome);
    if (dataDirs.empty()) {
        dataDirs = "/usr/local/share:/usr/share";
    }
    // Splits the colon-separated list, and start <= size lets a trailing colon yield a final empty
    // piece that add drops. For "a:b" the pieces are "a" (0 to 1) and "b" (2 to 3); start then
    // becomes 4 and the loop ends.
    for (std::size_t start = 0; start <= dataDirs.size();) {
        const std::size_t colon = std::min(dataDirs.find(':', start), dataDirs.size());
        add(std::string(dataDirs.substr(start, colon - start)));
        start = colon + 1;
    }
    // The Flatpak exports come last, so they rank below the plain data folders unless the list
    // already named them earlier.
    add(platform::withoutTrailingSlashes(dataHome) + "/flatpak" + std::string(flatpakExportsSuffix));
    add("/var/lib/flatpak" + std::string(flatpakExportsSuffix));

    Locations locations;
    for (const std::string& folder : dataFolders) {
        ApplicationFolder applications {folder + "/applications", std::nullopt};
        // Flatpak's exports are data folders of their own, often already listed in XDG_DATA_DIRS.
        if (folder.ends_with(std::string("/flatpak") + std::string(flatpakExportsSuffix))) {
            // Strips the exports suffix to get the installation, so
            // "/var/lib/flatpak/exports/share" gives "/var/lib/flatpak". Export folders add no
            // metainfo folders, because a Flatpak's version is read from inside its application
            // folder.
            applications.flatpakInstallation = folder.substr(0, folder.size() - flatpakExportsSuffix.size());
        } else {
            locations.metainfoFolders.push_back(folder + "/metainfo");
            locations.metainfoFolders.push_back(folder + "/appdata");
        }
        locations.applicationFolders.push_back(std::move(applications));
    }
    return locations;
}

WorkspaceBundleResolver::WorkspaceBundleResolver(Locations locations)
    : locations_(std::move(locations))
{
}

BundleResolution WorkspaceBundleResolver::resolve(std::string_view bundleIdentifier) const
{
    const std::string id(bundleIdentifier);
    {
        // The lock covers only the cache lookup and the store, never the file reads of lookUp.
        const std::lock_guard guard(lock_);
        if (const auto found = cache_.find(id); found != cache_.end()) {
            return found->second;
        }
    }
    BundleResolution answer = lookUp(id);
    const std::lock_guard guard(lock_);
    cache_.insert_or_assign(id, answer);
    return answer;
}

bool WorkspaceBundleResolver::isUsableIdentifier(std::string_view id) noexcept
{
    // Rejecting a leading dot and ".." keeps the id, once joined into a path, from naming a hidden
    // file or climbing out of the folder. A "/" fails the character check below.
    if (id.empty() || id.size() > 255 || id.front() == '.' || id.find("..") != std::string_view::npos) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-'
            || c == '_';
    });
}

BundleResolution WorkspaceBundleResolver::lookUp(std::string_view bundleIdentifier) const
{
    if (!isUsableIdentifier(bundleIdentifier)) {
        return BundleResolution::notInstalled();
    }
    const std::string id(bundleIdentifier);
    // Tells "not installed" (some folder exists) from "unknown" (no application folder exists at
    // all).
    bool anyFolder = false;
    for (const ApplicationFolder& folder : locations_.applicationFolders) {
        if (!fileSystem_.exists(folder.path)) {
            continue;
        }
        anyFolder = true;
        const std::string entryPath = folder.path + "/" + id + ".desktop";
        const std::optional<std::string> bytes
            = platform::readFilePrefix(entryPath, DesktopEntry::sizeLimit + 1, platform::LinkPolicy::follow);
        if (!bytes) {
            continue;
        }
        // A broken or oversized entry does not hide a sound one in a folder further down.
        const std::optional<DesktopEntry> entry = DesktopEntry::parse(*bytes);
        if (!entry) {
            continue;
        }
        // A Hidden entry ends the search as not installed instead of moving on, so it masks
        // entries in later folders.
        if (entry->hidden) {
            return BundleResolution::notInstalled();
        }
        if (entry->type != "Application") {
            continue;
        }
        std::optional<std::string> appFolder;
        if (folder.flatpakInstallation) {
            // The Flatpak application folder becomes the path only when it exists; otherwise the
            // entry file stands in and no Flatpak version candidates exist.
            const std::string candidate = *folder.flatpakInstallation + "/app/" + id;
            if (fileSystem_.exists(candidate)) {
                appFolder = candidate;
            }
        }
        ResolvedBundle bundle;
        bundle.name = entry->name.value_or(id);
        bundle.path = appFolder.value_or(entryPath);
        bundle.version = versionOf(id, folder, appFolder);
        bundle.isAppStore = folder.flatpakInstallation.has_value();
        return BundleResolution::installed(std::move(bundle));
    }
    return anyFolder ? BundleResolution::notInstalled() : BundleResolution::unknown();
}

std::optional<std::string> WorkspaceBundleResolver::versionOf(
    const std::string& id, const ApplicationFolder& folder, const std::optional<std::string>& appFolder) const
{
    // Candidates are tried in order, and the first that reads and yields a release version wins. A
    // Flatpak entry without an existing application folder has no candidates, so it gets no
    // version.
    std::vector<std::string> candidates;
    if (folder.flatpakInstallation) {
        if (appFolder) {
            const std::string share = *appFolder + "/current/active/files/share";
            candidates.push_back(share + "/metainfo/" + id + ".metainfo.xml");
            candidates.push_back(share + "/metainfo/" + id + ".appdata.xml");
            candidates.push_back(share + "/appdata/" + id + ".appdata.xml");
        }
    } else {
        for (const std::string& metainfo : locations_.metainfoFolders) {
            candidates.push_back(metainfo + "/" + id + ".metainfo.xml");
            candidates.push_back(metainfo + "/" + id + ".appdata.xml");
        }
    }
    for (const std::string& path : candidates) {
        if (const std::optional<std::string> xml
            = platform::readFilePrefix(path, appstream::sizeLimit + 1, platform::LinkPolicy::follow)) {
            if (std::optional<std::string> version = appstream::releaseVersion(*xml)) {
                return version;
            }
        }
    }
    return std::nullopt;
}

} // namespace bytemere
