// Strict reading of the fields of reviewed.json and staged.json, and the text form both are written in.
#pragma once

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace bytemere {

// The value under `key`; throws nlohmann::json::exception when the key is missing, holds another type,
// or (for numbers) holds a fraction or a value outside signed 64 bits.
[[nodiscard]] std::int64_t requiredInt64(const nlohmann::json& object, const char* key);
[[nodiscard]] bool requiredBool(const nlohmann::json& object, const char* key);
[[nodiscard]] std::string requiredPath(const nlohmann::json& object, const char* key);

// Pretty-printed with two-space indents and keys in ascending order, ending in a line feed.
[[nodiscard]] std::string storeText(const nlohmann::json& root);

} // namespace bytemere
