// A directory tree held in memory that answers like the disk: for demonstrations and tests.
#pragma once

#include "core/scan/FileSystem.h"
#include "core/scan/TextMap.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// Never changes once built, so any number of threads may read it at once. Paths are looked up as
// exact texts in the form the scan builds them: nothing is resolved or normalised here.
class InMemoryFileSystem final : public FileSystem {
public:
    struct VDir {
        DirIdentity identity {};
        bool accessible = true; // false: reads as inaccessible
        bool dataless = false; // a cloud-only placeholder: reads as dataless
        std::vector<RawEntry> entries {};

        bool operator==(const VDir&) const = default;
    };

    InMemoryFileSystem() = default;
    InMemoryFileSystem(TextMap<VDir> dirs, TextMap<std::string> contents);

    [[nodiscard]] std::optional<DirIdentity> dirIdentity(const std::string& path) const override;
    [[nodiscard]] DirReadResult readDirectory(const std::string& path) const override;
    [[nodiscard]] bool exists(const std::string& path) const override;
    [[nodiscard]] std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override;

    [[nodiscard]] const TextMap<VDir>& dirs() const { return dirs_; }
    [[nodiscard]] const TextMap<std::string>& contents() const { return contents_; }

private:
    TextMap<VDir> dirs_;
    TextMap<std::string> contents_; // stored bytes of the files written with contents
};

} // namespace bytemere
