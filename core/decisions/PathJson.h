// Paths in the JSON stores. A path is kept as the kernel's bytes, which need not be UTF-8, while a JSON
// string must be: a path that is not valid UTF-8 is written as readable text under its own key (invalid
// bytes shown as U+FFFD) and, byte for byte, percent-encoded under the key with "Bytes" appended, which
// reading prefers. Valid paths are written under their own key alone.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace bytemere {

void setPath(nlohmann::json& object, const char* key, const std::string& path);

// The path under `key`, or under its "Bytes" key when that is present. Nullopt when the key is missing,
// is not a string, or the "Bytes" form is not valid percent-encoding.
[[nodiscard]] std::optional<std::string> pathField(const nlohmann::json& object, const char* key);

} // namespace bytemere
