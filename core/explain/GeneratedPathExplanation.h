// The structured answer the on-device model fills in for one path.
#pragma once

#include "core/explain/LanguageModel.h"

#include <optional>
#include <string>

namespace bytemere {

struct GeneratedPathExplanation {
    std::string whatItIs;
    std::string whyItExists;
    std::string origin; // empty when unknown
    std::string safety; // meant to be a safety class's stored name; the model may write anything
    double confidence = 0;
    std::string basis; // which facts led to the answer; empty for a guess from the name

    bool operator==(const GeneratedPathExplanation&) const = default;

    // The six properties in this order, each with the guide description the model sees.
    [[nodiscard]] static const GenerationSchema& schema();

    // Reads the six properties by name; nullopt when one is missing or of another type.
    [[nodiscard]] static std::optional<GeneratedPathExplanation> fromGeneratedContent(const GeneratedContent& content);

    // The six properties in schema order.
    [[nodiscard]] GeneratedContent generatedContent() const;
};

} // namespace bytemere
