/*
 * Builds ordered folder lists from the environment and finds the application for a file type. A
 * lookup reads every mimeapps.list and mimeinfo.cache once, then walks the mime types in the
 * caller's order. For each type it tries every list's Default Applications group, then every
 * list's Added Associations, then the caches. The first listed id whose entry is found, parses, is
 * not hidden and has Type=Application is the answer. Files are read as capped prefixes, following
 * links.
 */
#include "app/model/desktop/DefaultApplication.h"

#include "app/model/common/TrimmedText.h"
#include "app/model/desktop/DesktopEntry.h"
#include "core/platform/FileAccess.h"

#include <string_view>

namespace bytemere {

namespace {

// Association lists are a few kilobytes; a desktop database of every installed application stays
// well under this.
constexpr std::size_t associationFileLimit = 4 * 1024 * 1024;

// An empty list or empty piece is dropped, as is a relative one: "/a::rel:/b" yields "/a" and
// "/b".
std::vector<std::string> splitFolders(std::string_view list)
{
    std::vector<std::string> folders;
    // The loop runs while start equals the size, so the piece after the last colon is read; the
    // colon is clamped to the end, so the string's end acts like a final colon.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t colon = std::min(list.find(':', start), list.size());
        std::string folder(list.substr(start, colon - start));
        // Relative entries are to be ignored, as the base directory rules say.
        if (folder.starts_with('/')) {
            folders.push_back(platform::withoutTrailingSlashes(std::move(folder)));
        }
        start = colon + 1;
    }
    return folders;
}

// The desktop ids listed for `mimeType` in group `group` of a key file, in order.
std::vector<std::string> listedIDs(std::string_view text, std::string_view group, std::string_view mimeType)
{
    std::vector<std::string> ids;
    bool inGroup = false;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = trimmedText(text.substr(start, end - start));
        start = end + 1;
        if (line.starts_with('[')) {
            // Only a header spelled exactly "[group]" opens the group. Any other header closes it,
            // so keys are ignored until the group appears again.
            inGroup = line.size() == group.size() + 2 && line.substr(1, group.size()) == group && line.back() == ']';
            continue;
        }
        const std::size_t equals = line.find('=');
        // The key is compared after trimming, so "text/plain = a.desktop" matches "text/plain".
        if (!inGroup || equals == std::string_view::npos || trimmedText(line.substr(0, equals)) != mimeType) {
            continue;
        }
        std::string_view value = trimmedText(line.substr(equals + 1));
        // The value is split on ';'. "a.desktop;;b/c.desktop;x" yields only "a.desktop": empty
        // pieces, pieces with '/' and pieces not ending in ".desktop" are dropped. The clamped
        // remove_prefix ends the loop after a last piece with no ';'.
        while (!value.empty()) {
            const std::size_t semicolon = std::min(value.find(';'), value.size());
            const std::string_view id = trimmedText(value.substr(0, semicolon));
            if (id.ends_with(".desktop") && id.find('/') == std::string_view::npos) {
                ids.emplace_back(id);
            }
            value.remove_prefix(std::min(semicolon + 1, value.size()));
        }
    }
    return ids;
}

std::optional<DefaultApplication> installed(const std::string& id, const MimeAssociationFolders& folders)
{
    // The first folder that holds the id decides, even when that entry is hidden: it shadows the rest.
    for (const std::string& folder : folders.applicationFolders) {
        const std::string file = folder + "/" + id;
        // Asking for one byte more than the entry limit lets an oversized file reach parse over
        // the limit, where it is refused instead of being cut down to a prefix that might parse. A
        // file that cannot be read moves on to the next folder.
        const auto text = platform::readFilePrefix(file, DesktopEntry::sizeLimit + 1, platform::LinkPolicy::follow);
        if (!text) {
            continue;
        }
        const auto entry = DesktopEntry::parse(*text);
        if (!entry || entry->hidden || entry->type != "Application") {
            return std::nullopt;
        }
        // listedIDs keeps only ids ending in ".desktop", so the cut removes exactly that suffix:
        // "org.x.desktop" becomes "org.x".
        std::string name = entry->name.value_or(id.substr(0, id.size() - std::string_view(".desktop").size()));
        return DefaultApplication {id, std::move(name), file};
    }
    return std::nullopt;
}

std::optional<DefaultApplication> firstInstalled(
    const std::vector<std::string>& ids, const MimeAssociationFolders& folders)
{
    // An id with no usable entry does not end the search; the next id in the list is tried.
    for (const std::string& id : ids) {
        if (auto application = installed(id, folders)) {
            return application;
        }
    }
    return std::nullopt;
}

} // namespace

MimeAssociationFolders MimeAssociationFolders::fromEnvironment(const EnvironmentMap& environment, const AppPaths& paths)
{
    MimeAssociationFolders folders;
    // Lists are searched in this order: the config home, the config dirs, then each application
    // folder. An unset or empty XDG_CONFIG_DIRS means "/etc/xdg". The user's choices therefore
    // outrank the system's, and both outrank lists kept in application folders.
    folders.listFolders.push_back(paths.configHome);
    const auto configDirs = environmentValue(environment, "XDG_CONFIG_DIRS");
    for (std::string& folder : splitFolders(configDirs && !configDirs->empty() ? *configDirs : "/etc/xdg")) {
        folders.listFolders.push_back(std::move(folder));
    }
    folders.applicationFolders.push_back(paths.dataHome + "/applications");
    for (std::string& folder :
        splitFolders(paths.dataDirs.empty() ? std::string("/usr/local/share:/usr/share") : paths.dataDirs)) {
        folders.applicationFolders.push_back(folder + "/applications");
    }
    for (const std::string& folder : folders.applicationFolders) {
        folders.listFolders.push_back(folder);
    }
    return folders;
}

std::optional<DefaultApplication> defaultApplicationFor(
    const std::vector<std::string>& mimeTypes, const MimeAssociationFolders& folders)
{
    // Every file is read once before the search, so a lookup across several types never rereads
    // one; a missing file is simply absent from the vector.
    std::vector<std::string> lists;
    for (const std::string& folder : folders.listFolders) {
        if (auto text
            = platform::readFilePrefix(folder + "/mimeapps.list", associationFileLimit, platform::LinkPolicy::follow)) {
            lists.push_back(std::move(*text));
        }
    }
    std::vector<std::string> caches;
    for (const std::string& folder : folders.applicationFolders) {
        if (auto text = platform::readFilePrefix(
                folder + "/mimeinfo.cache", associationFileLimit, platform::LinkPolicy::follow)) {
            caches.push_back(std::move(*text));
        }
    }
    // The mime type is the outer loop, so a more specific type wins at any level. For
    // {"text/x-csrc", "text/plain"}, a cache entry for text/x-csrc beats a mimeapps.list default
    // for text/plain.
    for (const std::string& mimeType : mimeTypes) {
        for (const std::string_view group : {"Default Applications", "Added Associations"}) {
            for (const std::string& list : lists) {
                if (auto application = firstInstalled(listedIDs(list, group, mimeType), folders)) {
                    return application;
                }
            }
        }
        for (const std::string& cache : caches) {
            if (auto application = firstInstalled(listedIDs(cache, "MIME Cache", mimeType), folders)) {
                return application;
            }
        }
    }
    return std::nullopt;
}

} // namespace bytemere
