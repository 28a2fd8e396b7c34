// Which source produced an explanation.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace bytemere {

// Stored as the case name.
enum class ExplanationSource : std::uint8_t {
    heuristic,
    evidence,
    onDeviceModel,
    remote, // reserved: nothing produces it, but a stored answer may name it
    fallback,
};

inline constexpr std::array<ExplanationSource, 5> allExplanationSources {
    ExplanationSource::heuristic,
    ExplanationSource::evidence,
    ExplanationSource::onDeviceModel,
    ExplanationSource::remote,
    ExplanationSource::fallback,
};

// "onDeviceModel": the stored form.
[[nodiscard]] std::string_view caseName(ExplanationSource source) noexcept;

// The source whose case name equals `text` exactly; nullopt otherwise.
[[nodiscard]] std::optional<ExplanationSource> explanationSourceNamed(std::string_view text) noexcept;

// JSON: the case name. explanationSourceFromJson answers nullopt for a non-string or an unknown name.
void to_json(nlohmann::json& json, ExplanationSource source);
[[nodiscard]] std::optional<ExplanationSource> explanationSourceFromJson(const nlohmann::json& json) noexcept;

} // namespace bytemere
