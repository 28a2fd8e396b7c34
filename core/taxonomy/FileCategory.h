// The 22 file categories every counted byte falls into, with their stored names, display names and
// default safety classes.
#pragma once

#include "core/taxonomy/SafetyClass.h"

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace bytemere {

// The raw value (0 to 21, declaration order) indexes every per-category array. Stored as the case name.
enum class FileCategory : std::uint8_t {
    buildArtifacts,
    packageManagerCache,
    developerCache,
    developerTools,
    sourceRepos,
    mlModels,
    vmImages,
    containerImages,
    appCaches,
    logs,
    appSupport,
    applications,
    media,
    screenshots,
    documents,
    archivesInstallers,
    mailData,
    backups,
    trash,
    systemRequired,
    hidden,
    other,
};

inline constexpr std::size_t fileCategoryCount = 22;

inline constexpr std::array<FileCategory, fileCategoryCount> allFileCategories = [] {
    std::array<FileCategory, fileCategoryCount> cases {};
    for (std::size_t raw = 0; raw < fileCategoryCount; ++raw) {
        cases[raw] = static_cast<FileCategory>(raw);
    }
    return cases;
}();

[[nodiscard]] constexpr std::uint8_t rawValue(FileCategory category) noexcept
{
    return static_cast<std::uint8_t>(category);
}

// The category with raw value `raw`; nullopt for anything outside 0 to 21.
[[nodiscard]] constexpr std::optional<FileCategory> fileCategoryFromRaw(std::int64_t raw) noexcept
{
    if (raw < 0 || raw >= static_cast<std::int64_t>(fileCategoryCount)) {
        return std::nullopt;
    }
    return static_cast<FileCategory>(raw);
}

// "buildArtifacts": the stored form.
[[nodiscard]] std::string_view caseName(FileCategory category) noexcept;

// The category whose case name equals `text` exactly (case-sensitive, whole text); nullopt otherwise.
[[nodiscard]] std::optional<FileCategory> fileCategoryNamed(std::string_view text) noexcept;

// "Build Artifacts".
[[nodiscard]] std::string_view displayName(FileCategory category) noexcept;

// The class assumed when no recognizer rule speaks for an item of this category. Only the application
// uses it; the classifiers decide safety on their own.
[[nodiscard]] SafetyClass defaultSafety(FileCategory category) noexcept;

// JSON: the case name. from_json throws nlohmann::json::type_error for a non-string and
// nlohmann::json::other_error "Unknown FileCategory '<text>'" for a text naming no category;
// fileCategoryFromJson reports both as nullopt.
void to_json(nlohmann::json& json, FileCategory category);
void from_json(const nlohmann::json& json, FileCategory& category);
[[nodiscard]] std::optional<FileCategory> fileCategoryFromJson(const nlohmann::json& json) noexcept;

} // namespace bytemere
