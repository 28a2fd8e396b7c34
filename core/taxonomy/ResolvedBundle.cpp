#include "core/taxonomy/ResolvedBundle.h"

#include "core/taxonomy/HashCombine.h"

std::size_t std::hash<bytemere::ResolvedBundle>::operator()(const bytemere::ResolvedBundle& bundle) const noexcept
{
    using bytemere::hashCombineValue;
    std::size_t seed = 0;
    hashCombineValue(seed, bundle.name);
    hashCombineValue(seed, bundle.path);
    hashCombineValue(seed, bundle.version);
    hashCombineValue(seed, bundle.isAppStore);
    return seed;
}
