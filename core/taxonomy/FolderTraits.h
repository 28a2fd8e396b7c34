// What a classifier worked out about a folder's own path once, for every entry below it.
#pragma once

#include <cstdint>
#include <vector>

namespace bytemere {

// Made by PathClassifier::folderTraits from the traits of the folder's parent and the folder's own
// name, so that classifying the entries of a deep folder never reads its whole path again.
struct FolderTraits {
    // Whether the classifier filled these in; a classifier that keeps nothing leaves them unknown.
    bool known = false;
    // The folder's path holds no text that composing could change.
    bool composed = false;
    // The classifier's own marks for the folder's path (the path-suffix elements that apply at one of
    // its "/" or at its end, ascending).
    std::vector<std::uint32_t> suffixHits {};

    bool operator==(const FolderTraits&) const = default;
};

} // namespace bytemere
