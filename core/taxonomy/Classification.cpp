#include "core/taxonomy/Classification.h"

#include <utility>

namespace bytemere {

Classification Classification::inheriting(const Classification& parent) const&
{
    return Classification(*this).inheriting(parent);
}

Classification Classification::inheriting(const Classification& parent) &&
{
    if (ruleID) {
        return std::move(*this);
    }
    if (parent.ruleID) {
        return parent;
    }
    if (category == FileCategory::other && parent.category != FileCategory::other) {
        return {parent.category, parent.safety, std::nullopt};
    }
    return std::move(*this);
}

} // namespace bytemere
