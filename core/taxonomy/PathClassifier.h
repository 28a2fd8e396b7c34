// The interface that classifies one directory entry, called once per entry by the scan and the
// folder listing.
#pragma once

#include "core/platform/ObjType.h"
#include "core/taxonomy/Classification.h"
#include "core/taxonomy/FolderTraits.h"
#include "core/taxonomy/PathExists.h"

#include <optional>
#include <string_view>

namespace bytemere {

class PathClassifier {
public:
    virtual ~PathClassifier() = default;

    // `path` is the entry's absolute path and `name` its last component; `extension` is the name's
    // extension without the dot as the caller derived it (compared without regard to case);
    // `exists` is consulted only by rules that need a confirming file. Implementations are immutable
    // and safe to call from several threads at once.
    [[nodiscard]] virtual Classification classify(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const = 0;

    // The traits of the folder at `path`, the entry of the folder `parent` describes (null for a
    // folder whose parent has none). Unknown traits unless the classifier keeps some.
    [[nodiscard]] virtual FolderTraits folderTraits(const FolderTraits* parent, std::string_view path) const
    {
        (void)parent;
        (void)path;
        return {};
    }

    // classify for an entry of the folder with traits `folder`, which the classifier may use instead
    // of reading the folder's part of `path` again; the same answer as classify.
    [[nodiscard]] virtual Classification classifyEntry(const FolderTraits& folder, std::string_view path,
        std::string_view name, ObjType type, std::optional<std::string_view> extension, PathExists exists) const
    {
        (void)folder;
        return classify(path, name, type, extension, exists);
    }

protected:
    PathClassifier() = default;
    PathClassifier(const PathClassifier&) = default;
    PathClassifier& operator=(const PathClassifier&) = default;
};

} // namespace bytemere
