// Parsing JSON that anyone may have written (the state files, descriptor files in scanned folders) at a
// bounded cost: the text is refused as soon as it nests deeper than any file the program reads or
// its values would take far more memory than the text itself, before those values are built.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere::platform {

// No file the program reads nests deeper than 8 levels.
inline constexpr std::size_t jsonDepthLimit = 64;

// What the values of one document may take in memory, estimated as they are read. Files written by the
// program stay below it: a staged item takes some 800 bytes, so the limit holds about 60,000 of them,
// where a state file's worth of "{}," or "0," would take gigabytes and seconds.
inline constexpr std::size_t jsonMemoryLimit = std::size_t {48} << 20;

// The document in `text`, parsed once as nlohmann::json::parse would (strict, the whole text, no
// comments), or nullopt with `error` set to the reason: the parser's message for malformed JSON or a
// number beyond the double range, or the limit the document passed. Never throws a parse error.
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error);
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text);

} // namespace bytemere::platform
