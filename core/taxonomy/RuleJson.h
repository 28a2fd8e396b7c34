// Strict reading and writing of the fields of recognizer files. Readers throw RuleDecodingError,
// naming the coding path, for a missing required key or a value of the wrong type; keys they do
// not ask for are ignored; an optional key that is absent or null reads as absent.
#pragma once

#include "core/taxonomy/RuleDecodingError.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bytemere::rulejson {

using Json = nlohmann::json;
using StringList = std::vector<std::string>;

[[noreturn]] void fail(std::string_view where, std::string_view why);

// Throws unless `value` is a JSON object.
const Json& object(const Json& value);

// The parsed document; malformed JSON throws RuleDecodingError with the parser's message.
[[nodiscard]] Json parse(std::string_view json);

[[nodiscard]] std::string requiredString(const Json& object, std::string_view key);
[[nodiscard]] std::optional<std::string> optionalString(const Json& object, std::string_view key);
[[nodiscard]] std::optional<bool> optionalBool(const Json& object, std::string_view key);
[[nodiscard]] std::int64_t requiredInt64(const Json& object, std::string_view key);
[[nodiscard]] StringList requiredStringList(const Json& object, std::string_view key);
[[nodiscard]] std::optional<StringList> optionalStringList(const Json& object, std::string_view key);

// The value under a required key (null counts as missing), or nullptr for an absent or null
// optional one.
[[nodiscard]] const Json& required(const Json& object, std::string_view key);
[[nodiscard]] const Json* optional(const Json& object, std::string_view key);

// Runs `decode` on one nested value; a RuleDecodingError from inside gets `where` put in front
// of its coding path, and any other JSON error becomes a RuleDecodingError at `where`.
template <typename Decode>
auto nested(std::string_view where, Decode&& decode) -> decltype(decode())
{
    try {
        return decode();
    } catch (const RuleDecodingError& error) {
        std::string path(where);
        if (!error.codingPath().empty()) {
            path += error.codingPath().starts_with('[') ? "" : ".";
            path += error.codingPath();
        }
        throw RuleDecodingError(std::move(path), error.reason());
    } catch (const Json::exception& error) {
        throw RuleDecodingError(std::string(where), error.what());
    }
}

// Runs a whole file's `decode`, so that nothing but RuleDecodingError leaves a decoder.
template <typename Decode>
auto wholeFile(Decode&& decode) -> decltype(decode())
{
    try {
        return decode();
    } catch (const Json::exception& error) {
        throw RuleDecodingError({}, error.what());
    }
}

// Decodes a required array under `key` element by element with `decodeElement(const Json&)`.
template <typename Decode>
auto requiredList(const Json& object, std::string_view key, Decode&& decodeElement)
    -> std::vector<decltype(decodeElement(std::declval<const Json&>()))>
{
    const Json& value = required(object, key);
    if (!value.is_array()) {
        fail(key, "expected an array, found " + std::string(value.type_name()));
    }
    std::vector<decltype(decodeElement(value))> elements;
    elements.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        const std::string where = std::string(key) + "[" + std::to_string(index) + "]";
        elements.push_back(nested(where, [&] { return decodeElement(value[index]); }));
    }
    return elements;
}

template <typename Decode>
auto optionalList(const Json& object, std::string_view key, Decode&& decodeElement)
    -> std::optional<std::vector<decltype(decodeElement(std::declval<const Json&>()))>>
{
    if (optional(object, key) == nullptr) {
        return std::nullopt;
    }
    return requiredList(object, key, decodeElement);
}

// Writing: absent optional values leave their key out.
void put(Json& object, std::string_view key, const std::optional<std::string>& value);
void put(Json& object, std::string_view key, const std::optional<bool>& value);
void put(Json& object, std::string_view key, const std::optional<StringList>& value);

} // namespace bytemere::rulejson
