#include "core/decisions/StoreJson.h"

#include "core/decisions/PathJson.h"

#include <limits>
#include <nlohmann/json.hpp>

namespace bytemere {

namespace {

const nlohmann::json& member(const nlohmann::json& object, const char* key)
{
    return object.at(key); // throws out_of_range (an nlohmann::json::exception) when missing
}

} // namespace

std::int64_t requiredInt64(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            throw nlohmann::json::out_of_range::create(406, std::string(key) + " is out of range", &value);
        }
        return static_cast<std::int64_t>(number);
    }
    if (!value.is_number_integer()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be an integer", &value);
    }
    return value.get<std::int64_t>();
}

bool requiredBool(const nlohmann::json& object, const char* key)
{
    const nlohmann::json& value = member(object, key);
    if (!value.is_boolean()) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be true or false", &value);
    }
    return value.get<bool>();
}

std::string requiredPath(const nlohmann::json& object, const char* key)
{
    auto path = pathField(object, key);
    if (!path) {
        throw nlohmann::json::type_error::create(302, std::string(key) + " must be a path", &member(object, key));
    }
    return std::move(*path);
}

std::string storeText(const nlohmann::json& root)
{
    // Stored strings are valid UTF-8 (see PathJson.h); replacing keeps a stray byte in a note or rule id
    // from making the whole list unsavable.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace bytemere
