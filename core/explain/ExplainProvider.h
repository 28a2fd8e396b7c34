// The interface of an explanation source.
#pragma once

#include "core/explain/ExplainRequest.h"
#include "core/explain/Explanation.h"

#include <optional>
#include <vector>

namespace bytemere {

// Implementations are called from several threads at once.
class ExplainProvider {
public:
    virtual ~ExplainProvider() = default;

    // Whether the source can answer now.
    [[nodiscard]] virtual bool isAvailable() const = 0;

    // The source's answer, or nullopt. May throw; every caller treats an exception like no answer.
    [[nodiscard]] virtual std::optional<Explanation> explain(const ExplainRequest& request) const = 0;

    // Facts about the request's path, possibly none. Does not throw.
    [[nodiscard]] virtual std::vector<Evidence> facts(const ExplainRequest& request) const = 0;
};

} // namespace bytemere
