#include "core/explain/SystemLanguageModel.h"

namespace bytemere {

std::optional<ModelUnavailableReason> SystemLanguageModel::unavailableReason() const
{
    return ModelUnavailableReason::deviceNotEligible;
}

GeneratedContent SystemLanguageModel::respond(const std::string&, const std::string&, const GenerationSchema&) const
{
    throw LanguageModelError("No on-device language model is available on this system.");
}

} // namespace bytemere
