// The system's on-device language model. Linux offers none, so it reports itself unavailable: this
// computer is not eligible.
#pragma once

#include "core/explain/LanguageModel.h"

namespace bytemere {

class SystemLanguageModel final : public LanguageModel {
public:
    [[nodiscard]] std::optional<ModelUnavailableReason> unavailableReason() const override;

    // Always throws LanguageModelError: there is no model to ask.
    [[nodiscard]] GeneratedContent respond(
        const std::string& instructions, const std::string& prompt, const GenerationSchema& schema) const override;
};

} // namespace bytemere
