// Absolute-path lookups of the review marks: the mark at a path, and the mark of a reviewed folder that
// contains it. Rebuilt whole after every change of the marks.
#pragma once

#include "core/decisions/PathCoverIndex.h"
#include "core/decisions/ReviewMark.h"

#include <string_view>
#include <vector>

namespace bytemere {

class ReviewIndex {
public:
    ReviewIndex() = default;

    // Keys are the marks' paths with "~" expanded; of two marks with one absolute path the later is held.
    ReviewIndex(const std::vector<ReviewMark>& marks, std::string_view home);

    // The mark stored at exactly this absolute path, or nullptr; a mark of a folder above does not count.
    // Pointers live as long as the index.
    [[nodiscard]] const ReviewMark* mark(std::string_view path) const { return index_.exactValue(path); }

    // The mark at the path, else that of the outermost reviewed folder that contains it, else nullptr.
    [[nodiscard]] const ReviewMark* coveringMark(std::string_view path) const { return index_.value(path); }

    [[nodiscard]] bool isEmpty() const noexcept { return index_.isEmpty(); }

private:
    PathCoverIndex<ReviewMark> index_;
};

} // namespace bytemere
