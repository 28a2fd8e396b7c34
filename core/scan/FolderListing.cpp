#include "core/scan/FolderListing.h"

#include "core/scan/ScanWorker.h"

#include <algorithm>

namespace bytemere {

std::optional<std::vector<ListedFile>> FolderListing::list(const std::string& folderPath, const FileSystem& fileSystem,
    const PathClassifier& classifier, const Classification& folderClassification)
{
    const DirReadResult read = fileSystem.readDirectory(folderPath);
    if (!read.isSuccess()) {
        return std::nullopt;
    }
    const auto exists = [&fileSystem](std::string_view path) { return fileSystem.exists(std::string(path)); };
    std::vector<ListedFile> files;
    for (const RawEntry& entry : read.entries) {
        if ((entry.objType != ObjType::regular && entry.objType != ObjType::other) || entry.entryError != 0) {
            continue;
        }
        std::string path = folderPath == "/" ? "/" + entry.name : folderPath + "/" + entry.name;
        Classification own
            = classifier.classify(path, entry.name, entry.objType, ScanWorker::nameExtension(entry.name), exists);
        files.push_back(ListedFile {entry.name, std::move(path), entry.allocatedSize, entry.modifiedSec,
            std::move(own).inheriting(folderClassification)});
    }
    std::stable_sort(files.begin(), files.end(), [](const ListedFile& a, const ListedFile& b) {
        if (a.allocatedBytes != b.allocatedBytes) {
            return a.allocatedBytes > b.allocatedBytes;
        }
        return a.name < b.name;
    });
    return files;
}

} // namespace bytemere
