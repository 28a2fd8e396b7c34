#include "core/taxonomy/CategoryInstance.h"

#include "core/taxonomy/HashCombine.h"

std::size_t std::hash<bytemere::CategoryInstance>::operator()(const bytemere::CategoryInstance& instance) const noexcept
{
    using bytemere::hashCombineValue;
    std::size_t seed = 0;
    hashCombineValue(seed, instance.path);
    hashCombineValue(seed, instance.name);
    hashCombineValue(seed, instance.bytes);
    hashCombineValue(seed, instance.category);
    hashCombineValue(seed, instance.safety);
    hashCombineValue(seed, instance.ruleID);
    hashCombineValue(seed, instance.isDirectory);
    return seed;
}
