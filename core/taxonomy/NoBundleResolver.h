// The bundle resolver for where no application lookup is available: it knows nothing.
#pragma once

#include "core/taxonomy/BundleResolving.h"

namespace bytemere {

class NoBundleResolver final : public BundleResolving {
public:
    // Always unknown: having no lookup is not evidence that an application is missing.
    [[nodiscard]] BundleResolution resolve(std::string_view bundleIdentifier) const override;
};

} // namespace bytemere
