#include "core/taxonomy/EvidenceKind.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bytemere {

namespace {

struct KindText {
    std::string_view caseName;
    std::string_view title;
};

constexpr std::array<KindText, allEvidenceKinds.size()> kindTexts {{
    {"identity", "Identity"},
    {"provenance", "Provenance"},
    {"usage", "Usage"},
    {"contents", "Contents"},
    {"space", "Space"},
    {"classification", "Classification"},
}};

const KindText& textsOf(EvidenceKind kind) noexcept
{
    return kindTexts[static_cast<std::size_t>(kind)];
}

} // namespace

std::string_view caseName(EvidenceKind kind) noexcept
{
    return textsOf(kind).caseName;
}

std::optional<EvidenceKind> evidenceKindNamed(std::string_view text) noexcept
{
    for (EvidenceKind kind : allEvidenceKinds) {
        if (textsOf(kind).caseName == text) {
            return kind;
        }
    }
    return std::nullopt;
}

std::string_view title(EvidenceKind kind) noexcept
{
    return textsOf(kind).title;
}

void to_json(nlohmann::json& json, EvidenceKind kind)
{
    json = std::string(caseName(kind));
}

void from_json(const nlohmann::json& json, EvidenceKind& kind)
{
    const auto& text = json.get_ref<const nlohmann::json::string_t&>();
    const auto found = evidenceKindNamed(text);
    if (!found) {
        throw nlohmann::json::other_error::create(
            501, "Cannot initialize EvidenceKind from invalid String value '" + text + "'", &json);
    }
    kind = *found;
}

std::optional<EvidenceKind> evidenceKindFromJson(const nlohmann::json& json) noexcept
{
    if (!json.is_string()) {
        return std::nullopt;
    }
    return evidenceKindNamed(json.get_ref<const nlohmann::json::string_t&>());
}

} // namespace bytemere
