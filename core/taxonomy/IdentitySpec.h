// The identity part of a recognizer rule: how to name the owner of a matched item, from the
// item's name (a bundle identifier) or from a property-list or JSON descriptor file inside it.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct IdentitySpec {
    // A property-list descriptor; keys are looked up in its top-level dictionary only.
    struct PlistSource {
        std::string file {}; // relative to the item, joined with PathPattern::join
        std::string titleKey {};
        std::optional<std::string> subtitleKey {};
        std::optional<std::string> originKey {};
        std::optional<std::string> titleFormat {}; // every "{name}" is replaced by the title value

        bool operator==(const PlistSource&) const = default;
    };

    // A JSON descriptor; gives a detail line instead of an origin.
    struct JSONSource {
        std::string file {};
        std::string titleKey {};
        std::optional<std::string> subtitleKey {};
        std::optional<std::string> detailKey {};
        std::optional<std::string> titleFormat {};

        bool operator==(const JSONSource&) const = default;
    };

    std::optional<bool> bundleIDFromName {}; // the item's name, less one strip suffix, is a bundle id
    std::optional<std::vector<std::string>> stripSuffixes {};
    std::optional<std::vector<PlistSource>> plist {}; // tried in order
    std::optional<std::vector<JSONSource>> json {}; // tried after every property-list source

    bool operator==(const IdentitySpec&) const = default;
};

// JSON: absent optional fields are left out. from_json throws RuleDecodingError.
void to_json(nlohmann::json& json, const IdentitySpec::PlistSource& source);
void from_json(const nlohmann::json& json, IdentitySpec::PlistSource& source);
void to_json(nlohmann::json& json, const IdentitySpec::JSONSource& source);
void from_json(const nlohmann::json& json, IdentitySpec::JSONSource& source);
void to_json(nlohmann::json& json, const IdentitySpec& identity);
void from_json(const nlohmann::json& json, IdentitySpec& identity);

} // namespace bytemere
