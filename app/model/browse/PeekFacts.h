// What the peek view shows about an item beyond the scan's facts, read once per item on the peek
// loader's threads: whether it is still on disk, its kind, its icon, the application that opens it and
// the first bytes of a file. The view itself never asks the disk.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/model/desktop/DefaultApplication.h"
#include "core/preview/ContentPeek.h"

#include <optional>
#include <string>

namespace bytemere {

struct PeekFacts {
    bool onDisk = false;
    // The content type's description ("PNG image"); none when there is no type or no description.
    std::optional<std::string> kind;
    // The content type's theme icon name ("image-png"); empty when the view draws its symbol.
    std::string iconName;
    std::string genericIconName;
    std::optional<DefaultApplication> opener;
    // The file's first bytes; none when it was not read or could not be read.
    std::optional<ContentPeek> peek;

    bool operator==(const PeekFacts&) const = default;
};

// The facts the scan's record alone gives: the kind from the name's extension, nothing on disk. Reads
// nothing from disk, so the view can show them at once.
[[nodiscard]] PeekFacts scannedPeekFacts(const PeekItem& item);

// Everything, from the disk unless `demonstrationMode` (then exactly the scanned facts). A folder,
// a cloud placeholder and a missing item are never read; a file is read with one bounded read that
// also decides its content type. Blocks on the disk: run it off the interface thread.
[[nodiscard]] PeekFacts loadPeekFacts(
    const PeekItem& item, bool demonstrationMode, const MimeAssociationFolders& associations);

} // namespace bytemere
