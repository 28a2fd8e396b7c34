// The service that finds the installed application for a bundle identifier.
#pragma once

#include "core/taxonomy/ResolvedBundle.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace bytemere {

// What a lookup learned: the installed application, a definite "not installed", or "unknown" when the
// resolver has no way to tell (no application database on this system). Callers must not read
// "unknown" as "removed".
class BundleResolution {
public:
    enum class Status : std::uint8_t { installed, notInstalled, unknown };

    [[nodiscard]] static BundleResolution installed(ResolvedBundle bundle)
    {
        return BundleResolution(Status::installed, std::move(bundle));
    }
    [[nodiscard]] static BundleResolution notInstalled() { return BundleResolution(Status::notInstalled, {}); }
    [[nodiscard]] static BundleResolution unknown() { return BundleResolution(Status::unknown, {}); }

    [[nodiscard]] Status status() const noexcept { return status_; }
    [[nodiscard]] bool isKnown() const noexcept { return status_ != Status::unknown; }

    // Present exactly when the status is installed.
    [[nodiscard]] const std::optional<ResolvedBundle>& bundle() const noexcept { return bundle_; }

    bool operator==(const BundleResolution&) const = default;

private:
    BundleResolution(Status status, std::optional<ResolvedBundle> bundle)
        : status_(status)
        , bundle_(std::move(bundle))
    {
    }

    Status status_;
    std::optional<ResolvedBundle> bundle_;
};

class BundleResolving {
public:
    virtual ~BundleResolving() = default;

    // The installed application whose bundle identifier is `bundleIdentifier`. Never fails; safe to call
    // from several threads at once.
    [[nodiscard]] virtual BundleResolution resolve(std::string_view bundleIdentifier) const = 0;

protected:
    BundleResolving() = default;
    BundleResolving(const BundleResolving&) = default;
    BundleResolving& operator=(const BundleResolving&) = default;
};

} // namespace bytemere
