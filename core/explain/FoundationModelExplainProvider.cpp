#include "core/explain/FoundationModelExplainProvider.h"

#include "core/platform/PlatformTexts.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>

namespace bytemere {

namespace {

constexpr std::size_t maxSampleNames = 12;

// The latest date the prompt writes: 9999-12-31T23:59:59Z.
constexpr double latestPromptDate = 253402300799.0;

// UTF-8 forms of the Unicode white space and line breaks trimmed from the model's basis.
constexpr std::array<std::string_view, 25> whiteSpace {
    " ",
    "\t",
    "\n",
    "\v",
    "\f",
    "\r",
    "\u0085",
    "\u00A0",
    "\u1680",
    "\u2000",
    "\u2001",
    "\u2002",
    "\u2003",
    "\u2004",
    "\u2005",
    "\u2006",
    "\u2007",
    "\u2008",
    "\u2009",
    "\u200A",
    "\u2028",
    "\u2029",
    "\u202F",
    "\u205F",
    "\u3000",
};

std::string_view trimmedWhiteSpace(std::string_view text)
{
    bool trimmed = true;
    while (trimmed && !text.empty()) {
        trimmed = false;
        for (const auto space : whiteSpace) {
            if (text.starts_with(space)) {
                text.remove_prefix(space.size());
                trimmed = true;
            }
            if (text.ends_with(space)) {
                text.remove_suffix(space.size());
                trimmed = true;
            }
        }
    }
    return text;
}

// "%.1f" whatever the process locale says about decimal points.
std::string oneDecimal(double value)
{
    std::array<char, 64> buffer {};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, 1);
    return std::string(buffer.data(), result.ptr);
}

// 2024-01-05T10:20:30Z: UTC, whole seconds (the fraction is dropped).
std::string isoDate(double secondsSince1970)
{
    using namespace std::chrono;
    const auto seconds = static_cast<std::int64_t>(std::floor(std::min(secondsSince1970, latestPromptDate)));
    const sys_seconds time {std::chrono::seconds(seconds)};
    const auto day = floor<days>(time);
    const year_month_day date {day};
    const hh_mm_ss clock {time - day};
    std::array<char, 32> buffer {};
    std::snprintf(buffer.data(), buffer.size(), "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
        static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()), static_cast<int>(clock.hours().count()),
        static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
    return buffer.data();
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string result;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) {
            result += separator;
        }
        result += parts[index];
    }
    return result;
}

} // namespace

const std::string_view FoundationModelExplainProvider::modelInstructions
    = "You identify files and folders on a macOS system. You are given a path plus whatever facts the app was "
      "able to establish locally — the system's own type name, where the file was downloaded from, when it was "
      "last opened, what the folder contains. Prefer those facts over anything you infer from the name: they were "
      "measured, your priors were not. Explain what it is, what app or tool created it, and whether it is safe to "
      "remove. Be factual and concise. If the facts don't settle it, say so plainly, use a low confidence and a "
      "safety of \"unknown\", and never invent a specific product name to fill the gap.";

FoundationModelExplainProvider::FoundationModelExplainProvider(std::shared_ptr<const LanguageModel> model)
    : model_(std::move(model))
{
}

bool FoundationModelExplainProvider::isAvailable() const
{
    return model_ && !model_->unavailableReason();
}

std::optional<Explanation> FoundationModelExplainProvider::explain(const ExplainRequest& request) const
{
    if (!isAvailable()) {
        return std::nullopt;
    }
    const auto content = model_->respond(
        std::string(modelInstructions), makePrompt(request, request.knownFacts), GeneratedPathExplanation::schema());
    const auto answer = GeneratedPathExplanation::fromGeneratedContent(content);
    if (!answer) {
        throw LanguageModelError("The model's answer does not match the requested structure.");
    }
    return makeExplanation(*answer);
}

std::vector<Evidence> FoundationModelExplainProvider::facts(const ExplainRequest&) const
{
    return {};
}

std::optional<std::string> FoundationModelExplainProvider::unavailableMessage() const
{
    const auto reason = model_ ? model_->unavailableReason() : ModelUnavailableReason::deviceNotEligible;
    if (!reason) {
        return std::nullopt;
    }
    switch (*reason) {
    case ModelUnavailableReason::deviceNotEligible: return std::string(platform::texts::modelDeviceNotEligible);
    case ModelUnavailableReason::appleIntelligenceNotEnabled: return std::string(platform::texts::modelNotEnabled);
    case ModelUnavailableReason::modelNotReady: return "The on-device model is still downloading. Try again shortly.";
    case ModelUnavailableReason::other: break;
    }
    return "The on-device model is unavailable.";
}

std::string FoundationModelExplainProvider::makePrompt(
    const ExplainRequest& request, const std::vector<Evidence>& facts)
{
    std::vector<std::string> lines;
    lines.push_back(request.isDirectory ? "Explain this macOS folder." : "Explain this macOS file.");
    lines.push_back("Path: " + request.path);
    if (request.allocatedBytes < 1) {
        lines.push_back("Size: unknown — either empty or not yet measured by the scan. Do not describe this item as "
                        "having no contents.");
    } else {
        lines.push_back("Size: " + oneDecimal(static_cast<double>(request.allocatedBytes) / 1048576.0) + " MB");
    }
    if (request.hasModifiedDate()) {
        lines.push_back("Modified: " + isoDate(request.modified));
    } else {
        lines.push_back(
            "Modified: unknown — no date was available. Do not state or guess a creation or modification date.");
    }
    if (const auto& shape = request.shape) {
        lines.push_back("Contains: " + std::to_string(shape->fileCount) + " files in "
            + std::to_string(shape->childDirectoryCount) + " folders");
        if (shape->largestChildName) {
            lines.push_back("Largest item inside: " + *shape->largestChildName);
        }
        if (!shape->categories.empty()) {
            std::vector<std::string> names;
            for (const auto& share : shape->categories) {
                names.emplace_back(displayName(share.category));
            }
            lines.push_back("Mostly: " + joined(names, ", "));
        }
    }
    if (!facts.empty()) {
        lines.push_back("Known facts:");
        for (const auto& fact : facts) {
            lines.push_back("- " + fact.label + ": " + fact.value);
        }
    }
    if (!request.sampleChildNames.empty()) {
        const auto count = std::min(request.sampleChildNames.size(), maxSampleNames);
        const std::vector<std::string> sample(
            request.sampleChildNames.begin(), request.sampleChildNames.begin() + static_cast<std::ptrdiff_t>(count));
        lines.push_back("Some contents: " + joined(sample, ", "));
    }

    return joined(lines, "\n");
}

Explanation FoundationModelExplainProvider::makeExplanation(const GeneratedPathExplanation& answer)
{
    auto explanation = Explanation {};
    explanation.whatItIs = answer.whatItIs;
    explanation.whyItExists = answer.whyItExists;
    if (!answer.origin.empty()) {
        explanation.origin = answer.origin;
    }
    explanation.suggestedSafety = safetyClassNamed(answer.safety).value_or(SafetyClass::unknown);
    // A confidence that is not a number says nothing, so it counts as none.
    explanation.confidence = answer.confidence > 0 ? std::min(answer.confidence, 1.0) : 0.0;
    explanation.source = ExplanationSource::onDeviceModel;
    if (const auto basis = trimmedWhiteSpace(answer.basis); !basis.empty()) {
        explanation.evidence.push_back(
            Evidence {"model", EvidenceKind::identity, "Model's basis", std::string(basis), {}});
    }
    return explanation;
}

} // namespace bytemere
