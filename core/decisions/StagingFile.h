// The whole staging list: the root record of staged.json and its pure update operations. Paths are in
// stored form ("~" for the home folder) and compared as they stand.
#pragma once

#include "core/decisions/StagedItem.h"

#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

struct StagingFile {
    std::int64_t version = 1; // carried over unchanged; nothing checks it
    std::vector<StagedItem> items;

    // Version 1 with no items.
    [[nodiscard]] static const StagingFile& empty();

    // Merges `newItems` into the list: an item replaces the one at the same path (the later of
    // duplicates wins), the list is ordered by path with "/" ranking below every other character (so a
    // folder's contents follow it straight away), and every item inside another item is dropped. With no
    // new items the list comes back exactly as it is, neither sorted nor de-nested.
    [[nodiscard]] StagingFile adding(const std::vector<StagedItem>& newItems) const;

    // Unchanged when the item lies inside a listed folder; otherwise without the item's path and
    // everything inside it, with the item appended at the end, unsorted.
    [[nodiscard]] StagingFile adding(const StagedItem& item) const;

    // Without the items at exactly these stored paths (items inside those folders stay); order kept.
    [[nodiscard]] StagingFile removing(const std::set<std::string, std::less<>>& storedPaths) const;
    [[nodiscard]] StagingFile removing(std::string_view storedPath) const;

    // Without the items at or under the absolute `root` for which `keep`, asked with the item's absolute
    // path, answers false; items outside the root are kept without asking.
    [[nodiscard]] StagingFile pruning(
        std::string_view root, std::string_view home, const std::function<bool(const std::string&)>& keep) const;

    // The first item at exactly this stored path, or nullptr.
    [[nodiscard]] const StagedItem* storedItem(std::string_view storedPath) const;

    // Whether an item is at this stored path or at a folder that contains it.
    [[nodiscard]] bool covers(std::string_view storedPath) const;

    bool operator==(const StagingFile&) const = default;
};

// staged.json: {"items": [...], "version": n}. from_json throws nlohmann::json::exception when the root
// or any one item is malformed.
void to_json(nlohmann::json& json, const StagingFile& file);
void from_json(const nlohmann::json& json, StagingFile& file);

} // namespace bytemere
