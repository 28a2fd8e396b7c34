/*
 * Picks the category with the most bytes and turns an optional category into a safety class for
 * folders that no resolvable rule covers.
 */
#include "app/model/common/CategorySafety.h"

namespace bytemere {

std::optional<FileCategory> dominantCategory(std::span<const std::int64_t> bytesByCategory) noexcept
{
    std::size_t largest = 0;
    // Index 0 is the first candidate, and strict > keeps the lowest index on ties, e.g. {5, 9, 9}
    // gives 1.
    for (std::size_t i = 1; i < bytesByCategory.size(); ++i) {
        if (bytesByCategory[i] > bytesByCategory[largest]) {
            largest = i;
        }
    }
    return fileCategoryFromRaw(static_cast<std::int64_t>(largest));
}

SafetyClass safetyForUnresolvedRule(std::optional<FileCategory> category) noexcept
{
    return category ? defaultSafety(*category) : SafetyClass::unknown;
}

SafetyClass safetyWithoutRule(std::optional<FileCategory> category) noexcept
{
    if (!category || *category == FileCategory::mailData || *category == FileCategory::systemRequired) {
        return SafetyClass::unknown;
    }
    return defaultSafety(*category);
}

} // namespace bytemere
