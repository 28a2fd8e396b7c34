#include "core/explain/DirShape.h"

#include "core/explain/JsonValues.h"

#include <nlohmann/json.hpp>

namespace bytemere {

void to_json(nlohmann::json& json, const CategoryShare& share)
{
    json = nlohmann::json::object();
    json["category"] = share.category;
    json["bytes"] = share.bytes;
}

void to_json(nlohmann::json& json, const DirShape& shape)
{
    json = nlohmann::json::object();
    json["fileCount"] = shape.fileCount;
    json["childDirectoryCount"] = shape.childDirectoryCount;
    if (shape.largestChildName) {
        json["largestChildName"] = *shape.largestChildName;
    }
    json["largestChildBytes"] = shape.largestChildBytes;
    json["newestModifiedSec"] = shape.newestModifiedSec;
    json["categories"] = shape.categories;
}

std::optional<CategoryShare> categoryShareFromJson(const nlohmann::json& json) noexcept
{
    const auto* category = jsonvalues::member(json, "category");
    const auto* bytes = jsonvalues::member(json, "bytes");
    if (category == nullptr || bytes == nullptr) {
        return std::nullopt;
    }
    auto share = CategoryShare {};
    const auto parsedCategory = fileCategoryFromJson(*category);
    const auto parsedBytes = int64Value(*bytes);
    if (!parsedCategory || !parsedBytes) {
        return std::nullopt;
    }
    share.category = *parsedCategory;
    share.bytes = *parsedBytes;
    return share;
}

std::optional<DirShape> dirShapeFromJson(const nlohmann::json& json)
{
    auto shape = DirShape {};
    const auto* fileCount = jsonvalues::member(json, "fileCount");
    const auto* childDirectoryCount = jsonvalues::member(json, "childDirectoryCount");
    const auto* largestChildBytes = jsonvalues::member(json, "largestChildBytes");
    const auto* newestModifiedSec = jsonvalues::member(json, "newestModifiedSec");
    const auto* categories = jsonvalues::member(json, "categories");
    if (fileCount == nullptr || childDirectoryCount == nullptr || largestChildBytes == nullptr
        || newestModifiedSec == nullptr || categories == nullptr || !categories->is_array()) {
        return std::nullopt;
    }
    const auto files = int64Value(*fileCount);
    const auto folders = int64Value(*childDirectoryCount);
    const auto largest = int64Value(*largestChildBytes);
    const auto newest = int64Value(*newestModifiedSec);
    if (!files || !folders || !largest || !newest) {
        return std::nullopt;
    }
    shape.fileCount = *files;
    shape.childDirectoryCount = *folders;
    shape.largestChildBytes = *largest;
    shape.newestModifiedSec = *newest;
    if (const auto* name = jsonvalues::member(json, "largestChildName")) {
        shape.largestChildName = jsonvalues::text(*name);
        if (!shape.largestChildName) {
            return std::nullopt;
        }
    }
    for (const auto& item : *categories) {
        auto share = categoryShareFromJson(item);
        if (!share) {
            return std::nullopt;
        }
        shape.categories.push_back(*share);
    }
    return shape;
}

} // namespace bytemere
