// Names the owner of a matched item: from its name when that is an installed application's bundle
// identifier, or from a property-list or JSON descriptor file inside it.
#pragma once

#include "core/scan/FileSystem.h"
#include "core/taxonomy/BundleResolving.h"
#include "core/taxonomy/Evidence.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/ResolvedIdentity.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// Keeps no state; descriptor files are read afresh on every call, at most the first 1 MiB of each,
// and a file larger than that is not used. Nothing throws: a source that fails is skipped.
class IdentityResolver {
public:
    struct Result {
        std::optional<ResolvedIdentity> identity;
        std::vector<Evidence> evidence; // where the identity came from; empty when none was found

        bool operator==(const Result&) const = default;
    };

    // Both services must outlive the resolver.
    IdentityResolver(const FileSystem& fileSystem, const BundleResolving& bundles);

    // The identity of the item at the absolute `path`, whose last component is `name`, by the rule's
    // identity part: the bundle step, then each property-list source, then each JSON source, until one
    // yields a title. Nothing for a rule without identity part, and nothing for the container that a
    // rule representing its children names itself.
    [[nodiscard]] Result resolve(const HeuristicRule& rule, const std::string& path, const std::string& name) const;

    // The bundle step alone: the name less the first matching strip suffix, looked up among the
    // installed applications. A definite "not installed" gives the leftover-data identity; a resolver
    // that cannot tell gives nothing, so the descriptor sources decide.
    [[nodiscard]] Result bundleIdentity(
        const std::optional<std::vector<std::string>>& stripSuffixes, std::string_view name) const;

private:
    [[nodiscard]] std::optional<std::string> descriptorBytes(const std::string& path, const std::string& file) const;
    [[nodiscard]] Result plistIdentity(const IdentitySpec::PlistSource& source, const std::string& path) const;
    [[nodiscard]] Result jsonIdentity(const IdentitySpec::JSONSource& source, const std::string& path) const;

    const FileSystem& fileSystem_;
    const BundleResolving& bundles_;
};

} // namespace bytemere
