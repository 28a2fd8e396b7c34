#include "core/taxonomy/IdentityResolver.h"

#include "core/platform/JsonReading.h"
#include "core/platform/PlatformTexts.h"
#include "core/taxonomy/BundleIdentifier.h"
#include "core/taxonomy/PathPattern.h"
#include "core/taxonomy/PlistLimits.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <plist/plist.h>

namespace bytemere {

namespace {

constexpr double installedConfidence = 0.97;
constexpr double plistConfidence = 0.95;
constexpr double jsonConfidence = 0.9;
constexpr double leftoverConfidence = 0.8;

// A whole number in the signed 64-bit range as its digits; any other number as the shortest text that
// reads back as the same double, with an exponent when it is very small or very large ("2.5", "1e-05",
// "1.8446744073709552e+19").
std::string numberText(double value)
{
    const bool inRange = value >= -0x1p63 && value < 0x1p63;
    if (std::isfinite(value) && value == std::trunc(value) && inRange) {
        return std::to_string(static_cast<std::int64_t>(value));
    }
    const auto format = inRange && std::fabs(value) >= 1e-4 ? std::chars_format::fixed : std::chars_format::scientific;
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, format);
    return std::string(buffer.data(), result.ptr);
}

std::optional<std::string> jsonValueText(const nlohmann::json& object, const std::string& key)
{
    const auto found = object.find(key);
    if (found == object.end()) {
        return std::nullopt;
    }
    if (found->is_string()) {
        return found->get<std::string>();
    }
    if (found->is_number_integer() && !found->is_number_unsigned()) {
        return std::to_string(found->get<std::int64_t>());
    }
    if (found->is_number_unsigned()) {
        const auto value = found->get<std::uint64_t>();
        return value <= static_cast<std::uint64_t>(INT64_MAX) ? std::to_string(value)
                                                              : numberText(static_cast<double>(value));
    }
    if (found->is_number_float()) {
        return numberText(found->get<double>());
    }
    return std::nullopt;
}

struct PlistDeleter {
    void operator()(void* node) const noexcept { plist_free(static_cast<plist_t>(node)); }
};
using PlistPointer = std::unique_ptr<void, PlistDeleter>;

std::optional<std::string> plistValueText(plist_t dictionary, const std::string& key)
{
    const plist_t node = plist_dict_get_item(dictionary, key.c_str());
    if (node == nullptr) {
        return std::nullopt;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text == nullptr ? std::nullopt : std::optional<std::string>(std::string(text, length));
    }
    case PLIST_UINT: {
        // Property lists store signed 64-bit integers; the reader hands them over as their bits.
        std::uint64_t bits = 0;
        plist_get_uint_val(node, &bits);
        return std::to_string(static_cast<std::int64_t>(bits));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return numberText(value);
    }
    default: return std::nullopt;
    }
}

std::string formattedTitle(const std::optional<std::string>& titleFormat, const std::string& value)
{
    constexpr std::string_view placeholder = "{name}";
    if (!titleFormat || titleFormat->find(placeholder) == std::string::npos) {
        return value;
    }
    std::string title;
    std::string_view rest = *titleFormat;
    for (auto at = rest.find(placeholder); at != std::string_view::npos; at = rest.find(placeholder)) {
        title.append(rest.substr(0, at));
        title += value;
        rest.remove_prefix(at + placeholder.size());
    }
    title.append(rest);
    return title;
}

Evidence readFromLine(const std::string& file, const std::string& titleKey, const std::string& titleValue)
{
    return Evidence {"identity", EvidenceKind::identity, "Read from", file, titleKey + " = " + titleValue};
}

} // namespace

IdentityResolver::IdentityResolver(const FileSystem& fileSystem, const BundleResolving& bundles)
    : fileSystem_(fileSystem)
    , bundles_(bundles)
{
}

IdentityResolver::Result IdentityResolver::resolve(
    const HeuristicRule& rule, const std::string& path, const std::string& name) const
{
    if (!rule.identify) {
        return {};
    }
    if (rule.isRepresentingChildren() && rule.matchesPathCriteria(path)) {
        return {};
    }
    const auto& identify = *rule.identify;
    if (identify.bundleIDFromName.value_or(false)) {
        if (auto found = bundleIdentity(identify.stripSuffixes, name); found.identity) {
            return found;
        }
    }
    for (const auto& source : identify.plist.value_or(std::vector<IdentitySpec::PlistSource> {})) {
        if (auto found = plistIdentity(source, path); found.identity) {
            return found;
        }
    }
    for (const auto& source : identify.json.value_or(std::vector<IdentitySpec::JSONSource> {})) {
        if (auto found = jsonIdentity(source, path); found.identity) {
            return found;
        }
    }
    return {};
}

IdentityResolver::Result IdentityResolver::bundleIdentity(
    const std::optional<std::vector<std::string>>& stripSuffixes, std::string_view name) const
{
    std::string_view identifier = name;
    for (const auto& suffix : stripSuffixes.value_or(std::vector<std::string> {})) {
        if (identifier.ends_with(suffix)) {
            identifier.remove_suffix(suffix.size());
            break;
        }
    }
    if (!looksLikeBundleIdentifier(identifier)) {
        return {};
    }
    const BundleResolution resolution = bundles_.resolve(identifier);
    // Without an application database nothing says the owner is gone.
    if (!resolution.isKnown()) {
        return {};
    }
    const std::string id(identifier);
    Result result;
    result.evidence.push_back(Evidence {"identity", EvidenceKind::identity, "Bundle ID", id, std::nullopt});
    if (const auto& bundle = resolution.bundle()) {
        result.evidence.push_back(Evidence {"identity", EvidenceKind::identity, "App", bundle->name, bundle->path});
        if (bundle->isAppStore) {
            result.evidence.push_back(Evidence {"identity", EvidenceKind::space, "Re-downloadable",
                std::string(platform::texts::storeReinstallableValue),
                std::string(platform::texts::storeReinstallableDetail)});
        }
        result.identity
            = ResolvedIdentity {bundle->name, bundle->version, bundle->name, std::nullopt, installedConfidence};
        return result;
    }
    result.evidence.push_back(Evidence {"identity", EvidenceKind::identity, "App", "Not installed",
        "No installed application claims the identifier " + id
            + ". This is most likely data left behind by an app that has since been removed."});
    result.identity
        = ResolvedIdentity {"Leftover data from " + id, std::nullopt, id, SafetyClass::usuallySafe, leftoverConfidence};
    return result;
}

std::optional<std::string> IdentityResolver::descriptorBytes(const std::string& path, const std::string& file) const
{
    // One byte more than the limit tells a file that fits from one that would be cut.
    auto bytes = fileSystem_.readPrefix(PathPattern::join(path, file), FileSystem::markerFileLimit + 1);
    if (!bytes || bytes->size() > FileSystem::markerFileLimit) {
        return std::nullopt;
    }
    return bytes;
}

IdentityResolver::Result IdentityResolver::plistIdentity(
    const IdentitySpec::PlistSource& source, const std::string& path) const
{
    const auto bytes = descriptorBytes(path, source.file);
    if (!bytes || !plistWithinReaderLimits(*bytes)) {
        return {};
    }
    plist_t parsed = nullptr;
    plist_from_memory(bytes->data(), static_cast<std::uint32_t>(bytes->size()), &parsed);
    const PlistPointer root(parsed);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT) {
        return {};
    }
    const auto value = plistValueText(root.get(), source.titleKey);
    if (!value || value->empty()) {
        return {};
    }
    auto identity = ResolvedIdentity {};
    identity.title = formattedTitle(source.titleFormat, *value);
    if (source.subtitleKey) {
        identity.subtitle = plistValueText(root.get(), *source.subtitleKey);
    }
    if (source.originKey) {
        identity.origin = plistValueText(root.get(), *source.originKey);
    }
    identity.confidence = plistConfidence;
    return Result {std::move(identity), {readFromLine(source.file, source.titleKey, *value)}};
}

IdentityResolver::Result IdentityResolver::jsonIdentity(
    const IdentitySpec::JSONSource& source, const std::string& path) const
{
    const auto bytes = descriptorBytes(path, source.file);
    if (!bytes) {
        return {};
    }
    const std::optional<nlohmann::json> parsed = platform::parseJson(*bytes);
    if (!parsed || !parsed->is_object()) {
        return {};
    }
    const nlohmann::json& root = *parsed;
    const auto value = jsonValueText(root, source.titleKey);
    if (!value || value->empty()) {
        return {};
    }
    auto identity = ResolvedIdentity {};
    identity.title = formattedTitle(source.titleFormat, *value);
    if (source.subtitleKey) {
        identity.subtitle = jsonValueText(root, *source.subtitleKey);
    }
    identity.confidence = jsonConfidence;
    auto line = readFromLine(source.file, source.titleKey, *value);
    if (source.detailKey) {
        if (const auto detail = jsonValueText(root, *source.detailKey)) {
            *line.detail += " \u2014 " + *detail;
        }
    }
    return Result {std::move(identity), {std::move(line)}};
}

} // namespace bytemere
