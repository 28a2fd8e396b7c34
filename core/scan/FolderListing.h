// Lists the files directly in one folder, classified as the scan classifies them, largest first.
#pragma once

#include "core/scan/FileSystem.h"
#include "core/scan/ListedFile.h"
#include "core/taxonomy/Classification.h"
#include "core/taxonomy/PathClassifier.h"

#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class FolderListing {
public:
    FolderListing() = delete;

    // Regular files and other non-folder objects read without error, in order of allocated size,
    // largest first, equal sizes by name; subfolders and symbolic links are left out. Each file's
    // classification is merged with `folderClassification`. None when the folder cannot be read or
    // is a cloud-only placeholder: an empty list means a readable folder without files. Nothing is
    // cached.
    [[nodiscard]] static std::optional<std::vector<ListedFile>> list(const std::string& folderPath,
        const FileSystem& fileSystem, const PathClassifier& classifier, const Classification& folderClassification);
};

} // namespace bytemere
