#include "core/taxonomy/NoBundleResolver.h"

namespace bytemere {

BundleResolution NoBundleResolver::resolve(std::string_view) const
{
    return BundleResolution::unknown();
}

} // namespace bytemere
