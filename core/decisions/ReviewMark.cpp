#include "core/decisions/ReviewMark.h"

#include "core/decisions/PathJson.h"
#include "core/decisions/StoreJson.h"
#include "core/taxonomy/HashCombine.h"
#include "core/taxonomy/JsonFields.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace bytemere {

bool ReviewMark::sizeChangedSignificantly(const ReviewMark& mark, std::int64_t currentBytes) noexcept
{
    // Unsigned arithmetic gives the exact magnitude of any difference of two signed 64-bit numbers.
    const std::uint64_t difference = currentBytes >= mark.bytesAtReview
        ? static_cast<std::uint64_t>(currentBytes) - static_cast<std::uint64_t>(mark.bytesAtReview)
        : static_cast<std::uint64_t>(mark.bytesAtReview) - static_cast<std::uint64_t>(currentBytes);
    const auto share = static_cast<std::int64_t>(static_cast<double>(mark.bytesAtReview) * changeFraction);
    const std::int64_t threshold = std::max(share, changeFloorBytes);
    return difference > static_cast<std::uint64_t>(threshold);
}

void to_json(nlohmann::json& json, const ReviewMark& mark)
{
    json = nlohmann::json::object();
    json["bytesAtReview"] = mark.bytesAtReview;
    json["newestMtimeAtReview"] = mark.newestMtimeAtReview;
    setOptionalText(json, "note", mark.note);
    setPath(json, "path", mark.path);
    json["reviewedAt"] = mark.reviewedAt;
}

void from_json(const nlohmann::json& json, ReviewMark& mark)
{
    mark.path = requiredPath(json, "path");
    mark.reviewedAt = requiredInt64(json, "reviewedAt");
    mark.bytesAtReview = requiredInt64(json, "bytesAtReview");
    mark.newestMtimeAtReview = requiredInt64(json, "newestMtimeAtReview");
    mark.note = optionalText(json, "note");
}

} // namespace bytemere

std::size_t std::hash<bytemere::ReviewMark>::operator()(const bytemere::ReviewMark& mark) const noexcept
{
    std::size_t seed = 0;
    bytemere::hashCombineValue(seed, mark.path);
    bytemere::hashCombineValue(seed, mark.reviewedAt);
    bytemere::hashCombineValue(seed, mark.bytesAtReview);
    bytemere::hashCombineValue(seed, mark.newestMtimeAtReview);
    bytemere::hashCombineValue(seed, mark.note);
    return seed;
}
