#include "core/taxonomy/FileCategory.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bytemere {

namespace {

struct CategoryInfo {
    std::string_view caseName;
    std::string_view displayName;
    SafetyClass defaultSafety;
};

constexpr std::array<CategoryInfo, fileCategoryCount> categoryInfo {{
    {"buildArtifacts", "Build Artifacts", SafetyClass::regenerable},
    {"packageManagerCache", "Package Caches", SafetyClass::regenerable},
    {"developerCache", "Developer Caches", SafetyClass::regenerable},
    {"developerTools", "Developer Tools", SafetyClass::unknown},
    {"sourceRepos", "Source Repos", SafetyClass::userData},
    {"mlModels", "ML Models", SafetyClass::userData},
    {"vmImages", "VM Images", SafetyClass::userData},
    {"containerImages", "Container Images", SafetyClass::userData},
    {"appCaches", "App Caches", SafetyClass::regenerable},
    {"logs", "Logs", SafetyClass::disposable},
    {"appSupport", "App Support", SafetyClass::unknown},
    {"applications", "Applications", SafetyClass::userData},
    {"media", "Media", SafetyClass::userData},
    {"screenshots", "Screenshots", SafetyClass::userData},
    {"documents", "Documents", SafetyClass::userData},
    {"archivesInstallers", "Archives & Installers", SafetyClass::userData},
    {"mailData", "Mail", SafetyClass::required},
    {"backups", "Backups", SafetyClass::userData},
    {"trash", "Trash", SafetyClass::disposable},
    {"systemRequired", "System", SafetyClass::required},
    {"hidden", "Hidden", SafetyClass::unknown},
    {"other", "Other", SafetyClass::unknown},
}};

const CategoryInfo& infoOf(FileCategory category) noexcept
{
    return categoryInfo[rawValue(category)];
}

} // namespace

std::string_view caseName(FileCategory category) noexcept
{
    return infoOf(category).caseName;
}

std::optional<FileCategory> fileCategoryNamed(std::string_view text) noexcept
{
    for (FileCategory category : allFileCategories) {
        if (infoOf(category).caseName == text) {
            return category;
        }
    }
    return std::nullopt;
}

std::string_view displayName(FileCategory category) noexcept
{
    return infoOf(category).displayName;
}

SafetyClass defaultSafety(FileCategory category) noexcept
{
    return infoOf(category).defaultSafety;
}

void to_json(nlohmann::json& json, FileCategory category)
{
    json = std::string(caseName(category));
}

void from_json(const nlohmann::json& json, FileCategory& category)
{
    const auto& text = json.get_ref<const nlohmann::json::string_t&>();
    const auto found = fileCategoryNamed(text);
    if (!found) {
        throw nlohmann::json::other_error::create(501, "Unknown FileCategory '" + text + "'", &json);
    }
    category = *found;
}

std::optional<FileCategory> fileCategoryFromJson(const nlohmann::json& json) noexcept
{
    if (!json.is_string()) {
        return std::nullopt;
    }
    return fileCategoryNamed(json.get_ref<const nlohmann::json::string_t&>());
}

} // namespace bytemere
