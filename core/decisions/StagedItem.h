// One file or folder the user has staged for deletion, as staged.json keeps it.
#pragma once

#include "core/taxonomy/SafetyClass.h"

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace bytemere {

struct StagedItem {
    std::string path; // stored form, "~" for the home folder
    std::int64_t stagedAt = 0; // seconds since 1970
    std::int64_t bytesAtStaging = 0; // allocated bytes when staged
    bool isDirectory = false;
    std::optional<std::string> ruleID;
    SafetyClass safety = SafetyClass::unknown;

    bool operator==(const StagedItem&) const = default;
};

// One item object of staged.json. from_json throws nlohmann::json::exception for a missing key, a value
// of the wrong type, a number out of range or an unknown safety name.
void to_json(nlohmann::json& json, const StagedItem& item);
void from_json(const nlohmann::json& json, StagedItem& item);

} // namespace bytemere

template <>
struct std::hash<bytemere::StagedItem> {
    std::size_t operator()(const bytemere::StagedItem& item) const noexcept;
};
