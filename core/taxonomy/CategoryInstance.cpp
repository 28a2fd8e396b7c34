#include "core/taxonomy/CategoryInstance.h"

namespace {

void combine(std::size_t& seed, std::size_t value) noexcept
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

} // namespace

std::size_t std::hash<bytemere::CategoryInstance>::operator()(
    const bytemere::CategoryInstance& instance) const noexcept
{
    std::size_t seed = 0;
    combine(seed, std::hash<std::string> {}(instance.path));
    combine(seed, std::hash<std::string> {}(instance.name));
    combine(seed, std::hash<std::int64_t> {}(instance.bytes));
    combine(seed, bytemere::rawValue(instance.category));
    combine(seed, static_cast<std::size_t>(instance.safety));
    combine(seed, instance.ruleID ? 1 : 0);
    if (instance.ruleID) {
        combine(seed, std::hash<std::string> {}(*instance.ruleID));
    }
    combine(seed, instance.isDirectory ? 1 : 0);
    return seed;
}
