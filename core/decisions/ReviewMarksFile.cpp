#include "core/decisions/ReviewMarksFile.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StoreJson.h"

#include <nlohmann/json.hpp>
#include <unordered_set>

namespace bytemere {

namespace {

template <typename Predicate>
ReviewMarksFile keeping(const ReviewMarksFile& file, Predicate keepMark)
{
    ReviewMarksFile result {file.version, {}};
    for (const ReviewMark& mark : file.marks) {
        if (keepMark(mark)) {
            result.marks.push_back(mark);
        }
    }
    return result;
}

} // namespace

const ReviewMarksFile& ReviewMarksFile::empty()
{
    static const ReviewMarksFile emptyFile;
    return emptyFile;
}

ReviewMarksFile ReviewMarksFile::upserting(ReviewMark mark) const
{
    ReviewMarksFile result = keeping(*this, [&](const ReviewMark& old) { return old.path != mark.path; });
    result.marks.push_back(std::move(mark));
    return result;
}

ReviewMarksFile ReviewMarksFile::upserting(std::vector<ReviewMark> newMarks) const
{
    // Of two new marks at one path only the later is kept: walk from the end.
    std::unordered_set<std::string_view> newPaths;
    newPaths.reserve(newMarks.size());
    std::vector<bool> kept(newMarks.size());
    for (std::size_t i = newMarks.size(); i-- > 0;) {
        kept[i] = newPaths.insert(newMarks[i].path).second;
    }
    ReviewMarksFile result = keeping(*this, [&](const ReviewMark& old) { return !newPaths.contains(old.path); });
    newPaths.clear(); // its views go with the moves below
    result.marks.reserve(result.marks.size() + newMarks.size());
    for (std::size_t i = 0; i < newMarks.size(); ++i) {
        if (kept[i]) {
            result.marks.push_back(std::move(newMarks[i]));
        }
    }
    return result;
}

ReviewMarksFile ReviewMarksFile::removing(std::string_view storedPath) const
{
    return keeping(*this, [&](const ReviewMark& mark) { return mark.path != storedPath; });
}

ReviewMarksFile ReviewMarksFile::removingPaths(const std::set<std::string, std::less<>>& storedPaths) const
{
    return keeping(*this, [&](const ReviewMark& mark) { return !storedPaths.contains(mark.path); });
}

ReviewMarksFile ReviewMarksFile::pruning(
    std::string_view root, std::string_view home, const std::function<bool(const std::string&)>& keep) const
{
    return keeping(*this, [&](const ReviewMark& mark) {
        const std::string absolute = expandHome(mark.path, home);
        return !isAtOrInside(absolute, root) || keep(absolute);
    });
}

const ReviewMark* ReviewMarksFile::storedMark(std::string_view storedPath) const
{
    for (const ReviewMark& mark : marks) {
        if (mark.path == storedPath) {
            return &mark;
        }
    }
    return nullptr;
}

void to_json(nlohmann::json& json, const ReviewMarksFile& file)
{
    json = nlohmann::json::object();
    json["marks"] = file.marks;
    json["version"] = file.version;
}

void from_json(const nlohmann::json& json, ReviewMarksFile& file)
{
    file.version = requiredInt64(json, "version");
    file.marks = json.at("marks").get<std::vector<ReviewMark>>();
}

} // namespace bytemere
