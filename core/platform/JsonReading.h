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

// What reading counts against jsonMemoryLimit for each value, so that a writer can tell, without writing
// the text, whether what it writes will be read back. `inArray`: an element of an array (whose storage
// grows by doubling) rather than the value of an object's member or the root.
namespace jsonCost {

inline constexpr std::size_t slot = sizeof(nlohmann::json);
inline constexpr std::size_t heapBlock = 16; // what malloc adds to every block

// A string's heap block; short ones live inside the string.
[[nodiscard]] constexpr std::size_t heapString(std::size_t length) noexcept
{
    return length < 16 ? 0 : length + 1 + heapBlock;
}

// One value's slot and `extra`.
[[nodiscard]] constexpr std::size_t value(bool inArray, std::size_t extra) noexcept
{
    return (inArray ? 2 * slot : slot) + extra;
}

// A number, true, false or null.
[[nodiscard]] constexpr std::size_t scalar(bool inArray) noexcept
{
    return value(inArray, 0);
}
// A string of `length` bytes as read (escapes undone).
[[nodiscard]] constexpr std::size_t string(bool inArray, std::size_t length) noexcept
{
    return value(inArray, heapString(length));
}
[[nodiscard]] constexpr std::size_t object(bool inArray) noexcept
{
    return value(inArray, sizeof(nlohmann::json::object_t) + heapBlock);
}
[[nodiscard]] constexpr std::size_t array(bool inArray) noexcept
{
    return value(inArray, sizeof(nlohmann::json::array_t) + heapBlock);
}
// An object's member name of `length` bytes, with its map node (its value is counted apart).
[[nodiscard]] constexpr std::size_t key(std::size_t length) noexcept
{
    return 32 + sizeof(std::string) + slot + heapBlock + heapString(length);
}

} // namespace jsonCost

// Why reading refuses a document whose values pass jsonMemoryLimit, as parseJson gives it.
[[nodiscard]] std::string memoryLimitRefusal();

// The document in `text`, parsed once as nlohmann::json::parse would (strict, the whole text, no
// comments), or nullopt with `error` set to the reason: the parser's message for malformed JSON or a
// number beyond the double range, or the limit the document passed. Never throws a parse error.
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text, std::string& error);
[[nodiscard]] std::optional<nlohmann::json> parseJson(std::string_view text);

} // namespace bytemere::platform
