// The on-device language model as the explanations see it: availability, and one structured answer
// per conversation.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace bytemere {

// Why the model cannot answer now.
enum class ModelUnavailableReason : std::uint8_t {
    deviceNotEligible, // this computer cannot run the model at all
    appleIntelligenceNotEnabled, // the user has switched the model off
    modelNotReady, // the model is still being downloaded or prepared
    other,
};

// Structured content the model generates: an object keyed by property name, in property order.
using GeneratedContent = nlohmann::ordered_json;

// The shape of the structured answer: named properties with a guide description each. The description
// is part of what the model is shown.
struct GenerationSchema {
    enum class Type : std::uint8_t { text, number };

    struct Property {
        std::string name;
        Type type = Type::text;
        std::string description;

        bool operator==(const Property&) const = default;
    };

    std::vector<Property> properties;

    bool operator==(const GenerationSchema&) const = default;
};

// A failed generation: the model refused, ran out of context, or gave content that does not fit the
// schema.
class LanguageModelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Implementations are called from several threads at once; every call to respond is a conversation
// of its own, with nothing carried over from earlier calls.
class LanguageModel {
public:
    virtual ~LanguageModel() = default;

    // nullopt when the model can answer now. Read afresh on every call: a model may become ready while
    // the program runs.
    [[nodiscard]] virtual std::optional<ModelUnavailableReason> unavailableReason() const = 0;

    // Starts a new conversation with `instructions`, no tools and default generation options, and
    // answers `prompt` with content of `schema`, the schema included in the prompt. Throws
    // LanguageModelError (or any other exception) when generation fails.
    [[nodiscard]] virtual GeneratedContent respond(
        const std::string& instructions, const std::string& prompt, const GenerationSchema& schema) const = 0;

protected:
    LanguageModel() = default;
    LanguageModel(const LanguageModel&) = default;
    LanguageModel& operator=(const LanguageModel&) = default;
};

} // namespace bytemere
