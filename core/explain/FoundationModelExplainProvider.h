// Explains a path by asking the on-device language model for a structured answer.
#pragma once

#include "core/explain/ExplainProvider.h"
#include "core/explain/GeneratedPathExplanation.h"
#include "core/explain/LanguageModel.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// Holds no state of its own; every explain call is a new conversation with the model.
class FoundationModelExplainProvider final : public ExplainProvider {
public:
    // The instructions that open every conversation.
    static const std::string_view modelInstructions;

    explicit FoundationModelExplainProvider(std::shared_ptr<const LanguageModel> model);

    // True exactly when the model can answer now.
    [[nodiscard]] bool isAvailable() const override;

    // The model's answer for the request, its known facts in the prompt; nullopt when the model is not
    // available. Throws what the model throws, and LanguageModelError when the generated content does
    // not fit the schema.
    [[nodiscard]] std::optional<Explanation> explain(const ExplainRequest& request) const override;

    // Always empty: the model supplies no facts.
    [[nodiscard]] std::vector<Evidence> facts(const ExplainRequest& request) const override;

    // Why no model answer can come, in the user's terms; nullopt when the model is available.
    [[nodiscard]] std::optional<std::string> unavailableMessage() const;

    // The prompt for a request and the facts known about it; lines joined by "\n", no final newline.
    [[nodiscard]] static std::string makePrompt(const ExplainRequest& request, const std::vector<Evidence>& facts);

    // The model's answer as an explanation: unknown safety names become unknown, the confidence is
    // clamped to 0...1, an empty origin is none, and a non-blank basis becomes one evidence line.
    [[nodiscard]] static Explanation makeExplanation(const GeneratedPathExplanation& answer);

private:
    std::shared_ptr<const LanguageModel> model_;
};

} // namespace bytemere
