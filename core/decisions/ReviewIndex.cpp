#include "core/decisions/ReviewIndex.h"

#include "core/decisions/HomePath.h"

namespace bytemere {

ReviewIndex::ReviewIndex(const std::vector<ReviewMark>& marks, std::string_view home)
{
    std::vector<std::pair<std::string, ReviewMark>> entries;
    entries.reserve(marks.size());
    for (const ReviewMark& mark : marks) {
        entries.emplace_back(expandHome(mark.path, home), mark);
    }
    index_ = PathCoverIndex<ReviewMark>(std::move(entries));
}

} // namespace bytemere
