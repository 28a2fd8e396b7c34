// One item the user has looked at and judged, with the size it had then, and the rule that tells
// whether it has changed markedly since.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace bytemere {

struct ReviewMark {
    std::string path; // stored form, "~" for the home folder
    std::int64_t reviewedAt = 0; // seconds since 1970
    std::int64_t bytesAtReview = 0; // allocated bytes when marked
    std::int64_t newestMtimeAtReview = 0; // seconds since 1970; 0 when unknown
    std::optional<std::string> note;

    static constexpr double changeFraction = 0.1;
    static constexpr std::int64_t changeFloorBytes = 10485760;

    // Whether `currentBytes` differs from bytesAtReview by more than the larger of changeFloorBytes and
    // a tenth of bytesAtReview (cut toward zero), in either direction.
    [[nodiscard]] static bool sizeChangedSignificantly(const ReviewMark& mark, std::int64_t currentBytes) noexcept;

    bool operator==(const ReviewMark&) const = default;
};

// One mark object of reviewed.json. from_json throws nlohmann::json::exception for a missing key, a
// value of the wrong type or a number out of range.
void to_json(nlohmann::json& json, const ReviewMark& mark);
void from_json(const nlohmann::json& json, ReviewMark& mark);

} // namespace bytemere

template <>
struct std::hash<bytemere::ReviewMark> {
    std::size_t operator()(const bytemere::ReviewMark& mark) const noexcept;
};
