#include "core/decisions/StagingFile.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/StoreJson.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace bytemere {

namespace {

bool isInside(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// The path with every "/" ranked below every other byte, compared byte by byte (which is code point
// order for UTF-8): a folder, then everything inside it, then its siblings that extend its name.
bool sortsBefore(std::string_view left, std::string_view right)
{
    auto rank = [](char c) { return c == '/' ? 0u : static_cast<unsigned char>(c) + 1u; };
    // Ranks differ exactly where bytes do: only the first differing byte is ranked.
    const auto [l, r] = std::ranges::mismatch(left, right);
    if (l == left.end() || r == right.end()) {
        return left.size() < right.size();
    }
    return rank(*l) < rank(*r);
}

template <typename Predicate>
StagingFile keeping(const StagingFile& file, Predicate keepItem)
{
    StagingFile result {file.version, {}};
    for (const StagedItem& item : file.items) {
        if (keepItem(item)) {
            result.items.push_back(item);
        }
    }
    return result;
}

} // namespace

const StagingFile& StagingFile::empty()
{
    static const StagingFile emptyFile;
    return emptyFile;
}

StagingFile StagingFile::adding(const std::vector<StagedItem>& newItems) const
{
    if (newItems.empty()) {
        return *this;
    }
    std::map<std::string_view, const StagedItem*> byPath;
    for (const std::vector<StagedItem>* list : {&items, &newItems}) {
        for (const StagedItem& item : *list) {
            byPath.insert_or_assign(item.path, &item);
        }
    }
    std::vector<const StagedItem*> ordered;
    ordered.reserve(byPath.size());
    for (const auto& entry : byPath) {
        ordered.push_back(entry.second);
    }
    std::ranges::sort(ordered, [](const StagedItem* a, const StagedItem* b) { return sortsBefore(a->path, b->path); });

    StagingFile result {version, {}};
    for (const StagedItem* item : ordered) {
        if (result.items.empty() || !isInside(item->path, result.items.back().path)) {
            result.items.push_back(*item);
        }
    }
    return result;
}

StagingFile StagingFile::adding(const StagedItem& item) const
{
    for (const StagedItem& existing : items) {
        if (isInside(item.path, existing.path)) {
            return *this;
        }
    }
    StagingFile result = keeping(*this,
        [&](const StagedItem& existing) { return existing.path != item.path && !isInside(existing.path, item.path); });
    result.items.push_back(item);
    return result;
}

StagingFile StagingFile::removing(const std::set<std::string, std::less<>>& storedPaths) const
{
    return keeping(*this, [&](const StagedItem& item) { return !storedPaths.contains(item.path); });
}

StagingFile StagingFile::removing(std::string_view storedPath) const
{
    return keeping(*this, [&](const StagedItem& item) { return item.path != storedPath; });
}

StagingFile StagingFile::pruning(
    std::string_view root, std::string_view home, const std::function<bool(const std::string&)>& keep) const
{
    return keeping(*this, [&](const StagedItem& item) {
        const std::string absolute = expandHome(item.path, home);
        return !isAtOrInside(absolute, root) || keep(absolute);
    });
}

const StagedItem* StagingFile::storedItem(std::string_view storedPath) const
{
    for (const StagedItem& item : items) {
        if (item.path == storedPath) {
            return &item;
        }
    }
    return nullptr;
}

bool StagingFile::covers(std::string_view storedPath) const
{
    return std::ranges::any_of(
        items, [&](const StagedItem& item) { return item.path == storedPath || isInside(storedPath, item.path); });
}

void to_json(nlohmann::json& json, const StagingFile& file)
{
    json = nlohmann::json::object();
    json["items"] = file.items;
    json["version"] = file.version;
}

void from_json(const nlohmann::json& json, StagingFile& file)
{
    file.version = requiredInt64(json, "version");
    file.items = json.at("items").get<std::vector<StagedItem>>();
}

} // namespace bytemere
