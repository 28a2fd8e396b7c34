// The staging policy's answer for one path: allowed, or refused with the sentence the user sees.
#pragma once

#include <optional>
#include <string>

namespace bytemere {

struct StagingVerdict {
    std::optional<std::string> refusal; // the message when refused

    [[nodiscard]] static StagingVerdict allowed() { return {}; }
    [[nodiscard]] static StagingVerdict refused(std::string message) { return {std::move(message)}; }
    [[nodiscard]] bool isAllowed() const noexcept { return !refusal.has_value(); }

    bool operator==(const StagingVerdict&) const = default;
};

} // namespace bytemere
