#include "core/decisions/ReviewMarksFile.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StoreJson.h"

#include <nlohmann/json.hpp>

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
