/*
 * Checks the provider that asks a LanguageModel to explain a path. makePrompt turns a request and
 * its known facts into the text prompt. The model answers in the six-property GenerationSchema,
 * GeneratedPathExplanation reads that answer back, and makeExplanation maps it to an Explanation,
 * clamping values that are out of range. ScriptedModel stands in for the model: it returns a set
 * unavailability reason and a scripted answer, and records the last arguments it was given. The
 * provider checks availability on every call, and a malformed or failed answer comes out as
 * LanguageModelError.
 */
#include "core/explain/FoundationModelExplainProvider.h"
#include "core/explain/SystemLanguageModel.h"

#include <clocale>
#include <functional>
#include <mutex>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A model that answers from a script and remembers what it was asked.
class ScriptedModel final : public LanguageModel {
public:
    // When set, this is returned as-is from unavailableReason; when empty, the model reports
    // itself available.
    std::optional<ModelUnavailableReason> reason;
    // Called once for each respond; a script may also throw to simulate a model failure.
    std::function<GeneratedContent()> answer;

    // These fields are mutable because respond is const, and the mutex guards them against
    // concurrent calls.
    mutable std::mutex mutex;
    mutable int calls = 0;
    mutable std::string instructions;
    mutable std::string prompt;
    mutable GenerationSchema schema;

    [[nodiscard]] std::optional<ModelUnavailableReason> unavailableReason() const override { return reason; }

    [[nodiscard]] GeneratedContent respond(const std::string& givenInstructions, const std::string& givenPrompt,
        const GenerationSchema& givenSchema) const override
    {
        {
            const std::lock_guard lock(mutex);
            ++calls;
            instructions = givenInstructions;
            prompt = givenPrompt;
            schema = givenSchema;
        }
        // The answer is produced outside the lock, so a throwing script still leaves the call
        // counted and the arguments recorded.
        return answer();
    }
};

GeneratedPathExplanation generated()
{
    // The safety is a valid name and 0.65 lies inside [0, 1], so this answer passes through
    // mapping unchanged.
    return {"A cache of compiled shaders.", "The game engine writes it on first launch.", "Unreal Engine",
        "regenerable", 0.65, "The folder name and its contents."};
}

ExplainRequest folderRequest()
{
    auto request = ExplainRequest {};
    request.path = "~/Library/Caches/Thing";
    request.isDirectory = true;
    return request;
}

// Splits on '\n' and keeps empty pieces: "a\nb" gives {"a", "b"}, text with no newline gives one
// element, and a trailing newline adds an empty last element.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::size_t start = 0;
    while (true) {
        const auto end = text.find('\n', start);
        // When end is npos, substr takes the rest of the text, because an oversized count is cut
        // to the string's end.
        result.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return result;
        }
        start = end + 1;
    }
}

TEST(ModelInstructions, AreTheFixedText)
{
    const auto text = FoundationModelExplainProvider::modelInstructions;
    // The check is on byte length, so any change to the text, including its multi-byte dash, must
    // keep 606 bytes.
    EXPECT_EQ(text.size(), 606U);
    EXPECT_TRUE(text.starts_with("You identify files and folders on a macOS system."));
    EXPECT_NE(text.find("was able to establish locally \u2014 the system's own type name"), std::string_view::npos);
    EXPECT_NE(text.find("a safety of \"unknown\", and never invent"), std::string_view::npos);
    // find equals rfind only when the dash occurs at most once; the check above guarantees at
    // least one, so exactly one exists.
    EXPECT_EQ(text.find("\u2014"), text.rfind("\u2014"));
}

TEST(GeneratedPathExplanation, SchemaNamesSixGuidedProperties)
{
    using Type = GenerationSchema::Type;
    const auto& properties = GeneratedPathExplanation::schema().properties;
    ASSERT_EQ(properties.size(), 6U);
    // Names and types are compared by index, so the schema order itself is part of the contract.
    const std::pair<const char*, Type> expected[] {{"whatItIs", Type::text}, {"whyItExists", Type::text},
        {"origin", Type::text}, {"safety", Type::text}, {"confidence", Type::number}, {"basis", Type::text}};
    for (std::size_t index = 0; index < properties.size(); ++index) {
        EXPECT_EQ(properties[index].name, expected[index].first);
        EXPECT_EQ(properties[index].type, expected[index].second);
    }
    EXPECT_EQ(properties[3].description,
        "Exactly one of: required, regenerable, disposable, usuallySafe, userData, unknown.");
    EXPECT_EQ(properties[5].description,
        "Which of the supplied facts, or which part of the path, led you to this answer. Empty if you are only "
        "pattern-matching on the name.");
}

TEST(GeneratedPathExplanation, ReadsBackWhatItWritesInSchemaOrder)
{
    const auto content = generated().generatedContent();
    std::vector<std::string> keys;
    for (const auto& item : content.items()) {
        keys.push_back(item.key());
    }
    EXPECT_EQ(keys, (std::vector<std::string> {"whatItIs", "whyItExists", "origin", "safety", "confidence", "basis"}));
    EXPECT_EQ(GeneratedPathExplanation::fromGeneratedContent(content), generated());

    auto whole = content;
    // An integer confidence is read back as 1.0 rather than being rejected.
    whole["confidence"] = 1; // a whole number is a number too
    EXPECT_EQ(GeneratedPathExplanation::fromGeneratedContent(whole)->confidence, 1.0);
}

TEST(FoundationModelPrompt, CallsUnknownSizeAndDateUnknown)
{
    auto request = folderRequest();
    // Zero bytes and a zero timestamp are both reported as unknown, and the prompt warns the model
    // not to infer contents or a date.
    request.allocatedBytes = 0;
    request.modified = 0;
    EXPECT_EQ(FoundationModelExplainProvider::makePrompt(request, {}),
        "Explain this macOS folder.\n"
        "Path: ~/Library/Caches/Thing\n"
        "Size: unknown — either empty or not yet measured by the scan. Do not describe this item as having no "
        "contents.\n"
        "Modified: unknown — no date was available. Do not state or guess a creation or modification date.");
}

TEST(FoundationModelPrompt, WritesEveryLineInOrder)
{
    auto request = ExplainRequest {};
    request.path = "/Users/a/Downloads/setup";
    // absolutePath, created and ruleID are set to values that must not appear in the prompt: only
    // path is shown.
    request.absolutePath = "/never/shown";
    // 1572864 appears as "1.5 MB", and 1 byte later appears as "0.0 MB", consistent with dividing
    // by 1,048,576 and keeping one decimal.
    request.allocatedBytes = 1572864;
    // The .75 fraction is dropped, and the time is written in UTC as ISO 8601 with a trailing Z.
    request.modified = 1704450030.75; // 2024-01-05T10:20:30.75Z
    request.created = 1;
    request.ruleID = "never.shown";
    request.isDirectory = false;
    // An empty largest-item name still produces its line with an empty value, while a nullopt
    // name, seen later, leaves the line out; categories are listed by display name in the given
    // order.
    request.shape = DirShape {12, 3, "", 999, 5, {{FileCategory::media, 10}, {FileCategory::archivesInstallers, 5}}};
    request.sampleChildNames = {"a", "b"};
    const std::vector<Evidence> facts {{"type", EvidenceKind::identity, "Kind", "ZIP archive", "application/zip"},
        {"xattr", EvidenceKind::provenance, "Downloaded from", "example.org", {}}};
    EXPECT_EQ(FoundationModelExplainProvider::makePrompt(request, facts),
        "Explain this macOS file.\n"
        "Path: /Users/a/Downloads/setup\n"
        "Size: 1.5 MB\n"
        "Modified: 2024-01-05T10:20:30Z\n"
        "Contains: 12 files in 3 folders\n"
        "Largest item inside: \n"
        "Mostly: Media, Archives & Installers\n"
        "Known facts:\n"
        "- Kind: ZIP archive\n"
        "- Downloaded from: example.org\n"
        "Some contents: a, b");
}

TEST(FoundationModelPrompt, FormatsNumbersTheSameInEveryLocale)
{
    auto request = folderRequest();
    request.allocatedBytes = 1;
    // 86400 seconds after the epoch is 1970-01-02T00:00:00Z.
    request.modified = 86400;
    // 1234567 must appear with no digit grouping, whatever the C locale is.
    request.shape = DirShape {1234567, 0, std::nullopt, 0, 0, {}};
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous ? previous : "C";
    for (const char* name : {"C", "de_DE.UTF-8", "fr_FR.UTF-8"}) {
        // Locales that are not installed are skipped, so on some systems only "C" is checked.
        if (std::setlocale(LC_ALL, name) == nullptr) {
            continue;
        }
        const auto prompt = lines(FoundationModelExplainProvider::makePrompt(request, {}));
        EXPECT_EQ(prompt[2], "Size: 0.0 MB") << name;
        EXPECT_EQ(prompt[3], "Modified: 1970-01-02T00:00:00Z") << name;
        EXPECT_EQ(prompt[4], "Contains: 1234567 files in 0 folders") << name;
        EXPECT_EQ(prompt.size(), 5U) << name; // no largest item, no categories, facts or names
    }
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(FoundationModelPrompt, ListsAtMostTwelveChildNames)
{
    auto request = folderRequest();
    for (int index = 1; index <= 20; ++index) {
        request.sampleChildNames.push_back("n" + std::to_string(index));
    }
    const auto prompt = lines(FoundationModelExplainProvider::makePrompt(request, {}));
    // Only the first twelve names are listed, in the order given.
    EXPECT_EQ(prompt.back(), "Some contents: n1, n2, n3, n4, n5, n6, n7, n8, n9, n10, n11, n12");
}

TEST(FoundationModelAnswer, MapsFieldsAndClampsWhatIsOutOfRange)
{
    struct Case {
        std::string safety;
        double confidence;
        std::string origin;
        std::string basis;
        SafetyClass expectedSafety;
        double expectedConfidence;
        std::optional<std::string> expectedOrigin;
        std::optional<std::string> expectedBasis;
    };
    // Safety must match a name exactly and is case-sensitive, otherwise it becomes unknown.
    // Confidence is clamped to [0, 1], with NaN becoming 0. An empty origin becomes nullopt, but a
    // blank origin is kept. Basis is trimmed, including the no-break and ideographic spaces, and
    // adds evidence only if something remains.
    const Case cases[] {
        {"usuallySafe", 0.5, "Xcode", "path", SafetyClass::usuallySafe, 0.5, "Xcode", "path"},
        {"Usually Safe", 1.7, "", "  \n\t", SafetyClass::unknown, 1.0, std::nullopt, std::nullopt},
        {"safe", -0.2, " ", "\u00A0 the name \n", SafetyClass::unknown, 0.0, " ", "the name"},
        {"", 0.0, "x", "", SafetyClass::unknown, 0.0, "x", std::nullopt},
        {"required", std::numeric_limits<double>::quiet_NaN(), "x", "\u3000", SafetyClass::required, 0.0, "x",
            std::nullopt},
    };
    for (const auto& c : cases) {
        auto answer = generated();
        answer.safety = c.safety;
        answer.confidence = c.confidence;
        answer.origin = c.origin;
        answer.basis = c.basis;
        const auto explanation = FoundationModelExplainProvider::makeExplanation(answer);
        EXPECT_EQ(explanation.whatItIs, answer.whatItIs);
        EXPECT_EQ(explanation.whyItExists, answer.whyItExists);
        EXPECT_EQ(explanation.source, ExplanationSource::onDeviceModel);
        EXPECT_EQ(explanation.suggestedSafety, c.expectedSafety) << c.safety;
        EXPECT_EQ(explanation.confidence, c.expectedConfidence) << c.confidence;
        EXPECT_EQ(explanation.origin, c.expectedOrigin) << "'" << c.origin << "'";
        if (c.expectedBasis) {
            ASSERT_EQ(explanation.evidence.size(), 1U);
            EXPECT_EQ(explanation.evidence[0],
                (Evidence {"model", EvidenceKind::identity, "Model's basis", *c.expectedBasis, std::nullopt}));
        } else {
            EXPECT_TRUE(explanation.evidence.empty()) << "'" << c.basis << "'";
        }
    }
}

TEST(FoundationModelExplainProvider, AsksAFreshConversationWithTheKnownFacts)
{
    auto model = std::make_shared<ScriptedModel>();
    model->answer = [] { return generated().generatedContent(); };
    const FoundationModelExplainProvider provider(model);
    EXPECT_TRUE(provider.isAvailable());
    EXPECT_FALSE(provider.unavailableMessage());

    auto request = folderRequest();
    request.knownFacts = {{"type", EvidenceKind::identity, "Kind", "folder", {}}};
    const auto explanation = provider.explain(request);
    ASSERT_TRUE(explanation);
    // The provider's result equals makeExplanation applied to the scripted answer, so explain adds
    // nothing of its own.
    EXPECT_EQ(*explanation, FoundationModelExplainProvider::makeExplanation(generated()));
    EXPECT_EQ(model->instructions, FoundationModelExplainProvider::modelInstructions);
    EXPECT_EQ(model->prompt, FoundationModelExplainProvider::makePrompt(request, request.knownFacts));
    EXPECT_NE(model->prompt.find("- Kind: folder"), std::string::npos);
    EXPECT_EQ(model->schema, GeneratedPathExplanation::schema());
    // This provider contributes no facts of its own.
    EXPECT_TRUE(provider.facts(request).empty());
}

TEST(FoundationModelExplainProvider, PartialMalformedAndFailedAnswersThrow)
{
    // A missing key, a wrong type, a null, a non-object and a thrown model error must all surface
    // as LanguageModelError rather than an empty result.
    const std::vector<std::pair<std::string, std::function<GeneratedContent()>>> scripts {
        {"partial",
            [] {
                auto content = generated().generatedContent();
                content.erase("basis");
                return content;
            }},
        {"confidence as text",
            [] {
                auto content = generated().generatedContent();
                content["confidence"] = "high";
                return content;
            }},
        {"origin as null",
            [] {
                auto content = generated().generatedContent();
                content["origin"] = nullptr;
                return content;
            }},
        {"not an object", [] { return GeneratedContent::array({"whatItIs"}); }},
        {"model failure", []() -> GeneratedContent { throw LanguageModelError("context window exceeded"); }},
    };
    for (const auto& [name, script] : scripts) {
        auto model = std::make_shared<ScriptedModel>();
        model->answer = script;
        const FoundationModelExplainProvider provider(model);
        EXPECT_THROW((void)provider.explain(folderRequest()), LanguageModelError) << name;
    }
}

TEST(FoundationModelExplainProvider, AnUnavailableModelIsNotAskedAndSaysWhy)
{
    // Each unavailability reason has its own user-facing message.
    const std::pair<ModelUnavailableReason, std::string> reasons[] {
        {ModelUnavailableReason::deviceNotEligible, "This computer doesn't support on-device AI explanations."},
        {ModelUnavailableReason::appleIntelligenceNotEnabled,
            "Turn on the on-device language model in the system settings for AI explanations."},
        {ModelUnavailableReason::modelNotReady, "The on-device model is still downloading. Try again shortly."},
        {ModelUnavailableReason::other, "The on-device model is unavailable."},
    };
    for (const auto& [reason, message] : reasons) {
        auto model = std::make_shared<ScriptedModel>();
        model->reason = reason;
        const FoundationModelExplainProvider provider(model);
        EXPECT_FALSE(provider.isAvailable());
        EXPECT_FALSE(provider.explain(folderRequest()));
        EXPECT_EQ(provider.unavailableMessage(), message);
        // An unavailable model is never asked; explain returns empty without calling respond.
        EXPECT_EQ(model->calls, 0);
    }

    // Availability is read afresh: a model that finishes downloading answers from then on.
    auto model = std::make_shared<ScriptedModel>();
    model->reason = ModelUnavailableReason::modelNotReady;
    model->answer = [] { return generated().generatedContent(); };
    const FoundationModelExplainProvider provider(model);
    EXPECT_FALSE(provider.explain(folderRequest()));
    // The reason is cleared on the same model instance, so the provider must read availability on
    // each call rather than once at construction.
    model->reason.reset();
    EXPECT_TRUE(provider.explain(folderRequest()));
}

TEST(SystemLanguageModel, IsNotEligibleOnThisSystem)
{
    const FoundationModelExplainProvider provider(std::make_shared<SystemLanguageModel>());
    EXPECT_FALSE(provider.isAvailable());
    EXPECT_FALSE(provider.explain(folderRequest()));
    // On this system, SystemLanguageModel reports the device-not-eligible reason.
    EXPECT_EQ(provider.unavailableMessage(), "This computer doesn't support on-device AI explanations.");
}

} // namespace
} // namespace bytemere
