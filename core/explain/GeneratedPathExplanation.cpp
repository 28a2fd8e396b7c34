#include "core/explain/GeneratedPathExplanation.h"

namespace bytemere {

const GenerationSchema& GeneratedPathExplanation::schema()
{
    using Type = GenerationSchema::Type;
    static const GenerationSchema schema {{
        {"whatItIs", Type::text, "One concise sentence describing what this file or folder is."},
        {"whyItExists", Type::text, "What app or tool most likely created it, and why it exists on disk."},
        {"origin", Type::text, "The app or tool that created it; empty string if unknown."},
        {"safety", Type::text, "Exactly one of: required, regenerable, disposable, usuallySafe, userData, unknown."},
        {"confidence", Type::number, "Confidence between 0 and 1 that this explanation is correct."},
        {"basis", Type::text,
            "Which of the supplied facts, or which part of the path, led you to this answer. Empty if you are "
            "only pattern-matching on the name."},
    }};
    return schema;
}

std::optional<GeneratedPathExplanation> GeneratedPathExplanation::fromGeneratedContent(const GeneratedContent& content)
{
    if (!content.is_object()) {
        return std::nullopt;
    }
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto found = content.find(key);
        if (found == content.end() || !found->is_string()) {
            return std::nullopt;
        }
        return found->get<std::string>();
    };
    auto whatItIs = text("whatItIs");
    auto whyItExists = text("whyItExists");
    auto origin = text("origin");
    auto safety = text("safety");
    auto basis = text("basis");
    const auto confidence = content.find("confidence");
    if (!whatItIs || !whyItExists || !origin || !safety || !basis || confidence == content.end()
        || !confidence->is_number()) {
        return std::nullopt;
    }
    return GeneratedPathExplanation {std::move(*whatItIs), std::move(*whyItExists), std::move(*origin),
        std::move(*safety), confidence->get<double>(), std::move(*basis)};
}

GeneratedContent GeneratedPathExplanation::generatedContent() const
{
    GeneratedContent content = GeneratedContent::object();
    content["whatItIs"] = whatItIs;
    content["whyItExists"] = whyItExists;
    content["origin"] = origin;
    content["safety"] = safety;
    content["confidence"] = confidence;
    content["basis"] = basis;
    return content;
}

} // namespace bytemere
