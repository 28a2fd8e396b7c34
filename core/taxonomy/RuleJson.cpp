#include "core/taxonomy/RuleJson.h"

#include "core/platform/JsonReading.h"
#include "core/taxonomy/JsonFields.h"

namespace bytemere::rulejson {

namespace {

[[noreturn]] void wrongType(std::string_view key, std::string_view expected, const Json& found)
{
    fail(key, "expected " + std::string(expected) + ", found " + found.type_name());
}

std::string stringValue(const Json& value, std::string_view where)
{
    if (!value.is_string()) {
        wrongType(where, "a string", value);
    }
    return value.get<std::string>();
}

StringList stringList(const Json& value, std::string_view key)
{
    if (!value.is_array()) {
        wrongType(key, "an array of strings", value);
    }
    StringList list;
    list.reserve(value.size());
    for (std::size_t index = 0; index < value.size(); ++index) {
        list.push_back(stringValue(value[index], std::string(key) + "[" + std::to_string(index) + "]"));
    }
    return list;
}

} // namespace

void fail(std::string_view where, std::string_view why)
{
    throw RuleDecodingError(std::string(where), std::string(why));
}

const Json& object(const Json& value)
{
    if (!value.is_object()) {
        wrongType({}, "an object", value);
    }
    return value;
}

Json parse(std::string_view json)
{
    // Not only syntax: a number beyond the double range ("1e400"), too deep a nesting.
    std::string error;
    std::optional<Json> parsed = platform::parseJson(json, error);
    if (!parsed) {
        throw RuleDecodingError({}, error);
    }
    return std::move(*parsed);
}

const Json* optional(const Json& object, std::string_view key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

const Json& required(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    if (value == nullptr) {
        fail(key, "missing required key");
    }
    return *value;
}

std::string requiredString(const Json& object, std::string_view key)
{
    return stringValue(required(object, key), key);
}

std::optional<std::string> optionalString(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return stringValue(*value, key);
}

std::optional<bool> optionalBool(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    if (!value->is_boolean()) {
        wrongType(key, "a boolean", *value);
    }
    return value->get<bool>();
}

std::int64_t requiredInt64(const Json& object, std::string_view key)
{
    const Json& value = required(object, key);
    if (const auto number = int64Value(value)) {
        return *number;
    }
    if (value.is_number_unsigned()) {
        fail(key, "integer out of range");
    }
    if (value.is_number_float()) {
        fail(key, "expected an integer");
    }
    wrongType(key, "an integer", value);
}

StringList requiredStringList(const Json& object, std::string_view key)
{
    return stringList(required(object, key), key);
}

std::optional<StringList> optionalStringList(const Json& object, std::string_view key)
{
    const Json* value = optional(object, key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return stringList(*value, key);
}

void put(Json& object, std::string_view key, const std::optional<std::string>& value)
{
    if (value) {
        object[std::string(key)] = *value;
    }
}

void put(Json& object, std::string_view key, const std::optional<bool>& value)
{
    if (value) {
        object[std::string(key)] = *value;
    }
}

void put(Json& object, std::string_view key, const std::optional<StringList>& value)
{
    if (value) {
        object[std::string(key)] = *value;
    }
}

} // namespace bytemere::rulejson
