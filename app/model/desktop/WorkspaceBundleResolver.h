// Finds an installed application by its reverse-domain identifier: the <id>.desktop entry in the
// XDG application folders and in Flatpak's exports, with its version from AppStream metadata.
#pragma once

#include "core/scan/RealFileSystem.h"
#include "core/taxonomy/BundleResolving.h"

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bytemere {

class WorkspaceBundleResolver final : public BundleResolving {
public:
    struct ApplicationFolder {
        std::string path; // holds <id>.desktop files
        // The Flatpak installation whose exports this folder is; applications there live in
        // <installation>/app/<id> and came from a software store.
        std::optional<std::string> flatpakInstallation;

        bool operator==(const ApplicationFolder&) const = default;
    };

    struct Locations {
        std::vector<ApplicationFolder> applicationFolders; // the first that holds an id wins
        std::vector<std::string> metainfoFolders; // AppStream metadata of non-Flatpak applications

        // For the data folders of a user: `dataHome` ($XDG_DATA_HOME or ~/.local/share), then every
        // absolute folder of `dataDirs` ($XDG_DATA_DIRS, "/usr/local/share:/usr/share" when empty),
        // then the user's and the system's Flatpak exports, each folder once.
        [[nodiscard]] static Locations forDataFolders(const std::string& dataHome, std::string_view dataDirs);

        bool operator==(const Locations&) const = default;
    };

    explicit WorkspaceBundleResolver(Locations locations);
    WorkspaceBundleResolver(const WorkspaceBundleResolver&) = delete;
    WorkspaceBundleResolver& operator=(const WorkspaceBundleResolver&) = delete;

    [[nodiscard]] const Locations& locations() const noexcept { return locations_; }

    // The cached answer for the id, else lookUp's, which is then cached, a definite absence included.
    // The lookup runs outside the lock, so two threads may look one id up at once; both get equal
    // answers and the later store wins.
    [[nodiscard]] BundleResolution resolve(std::string_view bundleIdentifier) const override;

    // The uncached lookup. Installed: the first folder's entry of type Application that reads
    // cleanly, named by its Name= (the id when it has none), at the Flatpak application folder or
    // else the entry file, versioned by its AppStream metadata, from a store when it is a Flatpak.
    // Not installed: no such entry, an entry marked Hidden, or an id that cannot name one (not made
    // of letters, digits, ".", "-" and "_"). Unknown only when none of the application folders exists.
    [[nodiscard]] BundleResolution lookUp(std::string_view bundleIdentifier) const;

    // Whether `id` can be the file name of an entry: 1 to 255 bytes of ASCII letters, digits, ".",
    // "-" and "_", not starting with "." and without "..", so it never reaches outside a folder.
    [[nodiscard]] static bool isUsableIdentifier(std::string_view id) noexcept;

private:
    [[nodiscard]] std::optional<std::string> versionOf(
        const std::string& id, const ApplicationFolder& folder, const std::optional<std::string>& appFolder) const;

    const Locations locations_;
    const RealFileSystem fileSystem_;
    mutable std::mutex lock_; // guards cache_ only
    mutable std::unordered_map<std::string, BundleResolution> cache_;
};

} // namespace bytemere
