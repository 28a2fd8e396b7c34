/*
 * Tests ExplainService, which combines a heuristic recognizer, an optional model provider, an
 * ordered list of fact providers and an optional ExplanationCache into one explanation. Fakes
 * record what they were asked and can throw, so the tests can pin the decision order. A sure
 * recognizer answer wins. Otherwise a cached or fresh model answer is used, and failing that the
 * recognizer's answer or a fallback text. Gathered facts are appended after the winning answer's
 * own evidence, and model answers are cached without those facts. Throwing collaborators count as
 * giving nothing, and one service is used from several threads at once.
 */
#include "core/explain/ExplainService.h"

#include <atomic>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The kind is fixed, so evidence equality checks compare only source, label and order.
Evidence line(std::string source, std::string label)
{
    return Evidence {std::move(source), EvidenceKind::identity, std::move(label), "v", std::nullopt};
}

Explanation answer(std::string what, ExplanationSource source, double confidence, std::vector<Evidence> evidence = {})
{
    return Explanation {
        std::move(what), "why", std::nullopt, SafetyClass::regenerable, confidence, source, std::move(evidence)};
}

// Selects which of FakeModel's three paths explain takes.
enum class Outcome { answers, nothing, fails };

// rule is what ruleExplanation returns and considered is what evidenceExplanation returns. Setting
// fails makes both throw, so tests can check that the service falls back.
class FakeRecognizer final : public HeuristicExplaining {
public:
    std::optional<Explanation> rule;
    std::optional<Explanation> considered;
    bool fails = false;

    std::optional<Explanation> ruleExplanation(const ExplainRequest&) const override
    {
        if (fails) {
            throw std::runtime_error("rule lookup failed");
        }
        return rule;
    }
    std::optional<Explanation> evidenceExplanation(const ExplainRequest&) const override
    {
        if (fails) {
            throw std::runtime_error("match failed");
        }
        return considered;
    }
};

class FakeModel final : public ExplainProvider {
public:
    bool available = true;
    Outcome outcome = Outcome::answers;
    // The model's reply carries its own evidence line, so tests can see it placed ahead of the
    // gathered facts.
    Explanation reply = answer("model", ExplanationSource::onDeviceModel, 0.6, {line("model", "Model's basis")});

    // The overrides are const and may run on several threads at once, so the bookkeeping is
    // mutable and guarded by this mutex.
    mutable std::mutex mutex;
    mutable int calls = 0;
    mutable std::vector<Evidence> knownFacts;

    bool isAvailable() const override { return available; }
    std::optional<Explanation> explain(const ExplainRequest& request) const override
    {
        {
            const std::lock_guard lock(mutex);
            ++calls;
            // Keeping the last request's knownFacts lets a test check which facts the service
            // handed to the model.
            knownFacts = request.knownFacts;
        }
        switch (outcome) {
        case Outcome::answers: return reply;
        case Outcome::nothing: return std::nullopt;
        // The fails case breaks out of the switch to reach the throw below it.
        case Outcome::fails: break;
        }
        throw std::runtime_error("generation failed");
    }
    // Returns no facts, so the model never adds to the gathered evidence.
    std::vector<Evidence> facts(const ExplainRequest&) const override { return {}; }
};

// Fact providers that note the order in which they were asked.
class FakeFacts final : public ExplainProvider {
public:
    FakeFacts(std::vector<Evidence> facts, std::shared_ptr<std::vector<std::string>> log, bool fails = false)
        : facts_(std::move(facts))
        , log_(std::move(log))
        , fails_(fails)
    {
    }
    bool isAvailable() const override { return true; }
    std::optional<Explanation> explain(const ExplainRequest&) const override { return std::nullopt; }
    std::vector<Evidence> facts(const ExplainRequest&) const override
    {
        // The call is logged before the provider may throw, so the log shows that a failing
        // provider was still asked.
        log_->push_back(facts_.empty() ? "empty" : facts_.front().label);
        if (fails_) {
            throw std::runtime_error("cannot read");
        }
        return facts_;
    }

private:
    std::vector<Evidence> facts_;
    // Several providers in one test share this log, so it records the order of calls across all of
    // them.
    std::shared_ptr<std::vector<std::string>> log_;
    bool fails_;
};

// Facts without any bookkeeping, for calls from several threads.
class ConstantFacts final : public ExplainProvider {
public:
    bool isAvailable() const override { return true; }
    std::optional<Explanation> explain(const ExplainRequest&) const override { return std::nullopt; }
    std::vector<Evidence> facts(const ExplainRequest&) const override { return {line("type", "Kind")}; }
};

// A cache whose clock counts its calls: every lookup hit and every store reads it once.
struct CountingCache {
    std::shared_ptr<std::atomic<int>> clockReads = std::make_shared<std::atomic<int>>(0);
    // Each clock read returns a fresh, larger time. Comparing clockReads before and after a call
    // therefore shows whether the service hit or wrote the cache.
    std::shared_ptr<ExplanationCache> cache = std::make_shared<ExplanationCache>(
        std::nullopt, 100, [reads = clockReads] { return 1'700'000'000.0 + ++*reads; });
};

// Every request shares the same path and modified time, so an answer stored under them is found
// again. measured set to false is how the tests mark an item whose scan has not finished.
ExplainRequest request(bool measured, std::optional<std::string> ruleID = std::nullopt)
{
    auto made = ExplainRequest {};
    made.path = "~/Projects/app/build";
    made.absolutePath = "/home/u/Projects/app/build";
    made.isDirectory = true;
    made.allocatedBytes = 4096;
    made.modified = 1'700'000'123.5;
    made.ruleID = std::move(ruleID);
    made.isMeasured = measured;
    return made;
}

// The order matches the two FakeFacts providers built in the combining test.
const std::vector<Evidence> gatheredFacts {line("type", "Kind"), line("shape", "Contains")};
const Evidence recognizerLine = line("rule", "Path is under");
const Explanation cachedAnswer
    = answer("cached", ExplanationSource::onDeviceModel, 0.5, {line("model", "Cached basis")});

std::vector<Evidence> concat(std::vector<std::vector<Evidence>> parts)
{
    std::vector<Evidence> all;
    for (auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

TEST(ExplainService, CombinesSourcesInOrderAroundTheThreshold)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto modelReply = FakeModel {}.reply;
    struct Case {
        const char* name;
        std::optional<double> recognizerConfidence; // nullopt: the recognizer has no answer
        bool measured;
        bool cached;
        bool modelPresent;
        bool modelAvailable;
        Outcome modelOutcome;
        // expected
        std::string whatItIs;
        std::vector<Evidence> evidence;
        bool modelAsked;
        bool cacheUsed; // a lookup hit or a store happened (a miss leaves no trace)
        bool answerCached; // the model's answer is in the cache afterwards, without facts
    };
    // The recognizer's own line comes first, followed by the facts in provider order.
    const auto recognized = concat({{recognizerLine}, gatheredFacts});
    // Worked case: for "unsure recognizer, model answers", 0.7 is below the threshold and the item
    // is measured with no cache entry. The model is asked with recognized as known facts. The
    // result is the model's line followed by recognized, and the cache stores the reply with only
    // the model's line. A recognizer at 0.8 returns without consulting the cache or model, even
    // when an answer is cached. Unmeasured items skip both the cache and the model.
    const Case cases[] {
        {"sure recognizer", 0.8, true, true, true, true, Outcome::answers, "recognizer", recognized, false, false,
            false},
        {"surer recognizer", 0.9, true, false, true, true, Outcome::answers, "recognizer", recognized, false, false,
            false},
        {"unsure recognizer, model answers", 0.7, true, false, true, true, Outcome::answers, "model",
            concat({modelReply.evidence, recognized}), true, true, true},
        {"not-a-number confidence counts as unsure", nan, true, false, true, true, Outcome::answers, "model",
            concat({modelReply.evidence, recognized}), true, true, true},
        {"unsure recognizer, model has nothing", 0.7, true, false, true, true, Outcome::nothing, "recognizer",
            recognized, true, false, false},
        {"unsure recognizer, model fails", 0.7, true, false, true, true, Outcome::fails, "recognizer", recognized, true,
            false, false},
        {"unsure recognizer, model unavailable", 0.7, true, false, true, false, Outcome::answers, "recognizer",
            recognized, false, false, false},
        {"unsure recognizer, cached answer", 0.7, true, true, true, true, Outcome::answers, "cached",
            concat({cachedAnswer.evidence, recognized}), false, true, true},
        {"unsure recognizer, still scanning", 0.7, false, true, true, true, Outcome::answers, "recognizer", recognized,
            false, false, false},
        {"no recognizer, model answers", std::nullopt, true, false, true, true, Outcome::answers, "model",
            concat({modelReply.evidence, gatheredFacts}), true, true, true},
        {"no recognizer, cached answer and no model", std::nullopt, true, true, false, false, Outcome::answers,
            "cached", concat({cachedAnswer.evidence, gatheredFacts}), false, true, true},
        {"no recognizer, cached answer and unavailable model", std::nullopt, true, true, true, false, Outcome::answers,
            "cached", concat({cachedAnswer.evidence, gatheredFacts}), false, true, true},
        {"no recognizer, no model", std::nullopt, true, false, false, false, Outcome::answers,
            "A folder named \u201Cbuild\u201D.", gatheredFacts, false, false, false},
        {"no recognizer, model fails", std::nullopt, true, false, true, true, Outcome::fails,
            "A folder named \u201Cbuild\u201D.", gatheredFacts, true, false, false},
        {"no recognizer, still scanning", std::nullopt, false, true, true, true, Outcome::answers,
            "A folder named \u201Cbuild\u201D.", gatheredFacts, false, false, false},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto recognizer = std::make_shared<FakeRecognizer>();
        if (c.recognizerConfidence) {
            recognizer->considered
                = answer("recognizer", ExplanationSource::heuristic, *c.recognizerConfidence, {recognizerLine});
        }
        auto model = std::make_shared<FakeModel>();
        model->available = c.modelAvailable;
        model->outcome = c.modelOutcome;
        auto log = std::make_shared<std::vector<std::string>>();
        CountingCache cache;
        const auto asked = request(c.measured, "rule.build");
        if (c.cached) {
            // The store happens before readsBefore is taken, so its own clock read is not counted
            // against the service.
            cache.cache->store(cachedAnswer, asked.path, asked.modified);
        }
        const int readsBefore = *cache.clockReads;

        const ExplainService service(recognizer, c.modelPresent ? model : nullptr,
            {std::make_shared<FakeFacts>(std::vector<Evidence> {gatheredFacts[0]}, log),
                std::make_shared<FakeFacts>(std::vector<Evidence> {gatheredFacts[1]}, log)},
            cache.cache);
        const auto result = service.explanation(asked);

        EXPECT_EQ(result.whatItIs, c.whatItIs);
        EXPECT_EQ(result.evidence, c.evidence);
        EXPECT_EQ(model->calls > 0, c.modelAsked);
        // This comparison runs before the lookup below, which reads the clock itself.
        EXPECT_EQ(*cache.clockReads != readsBefore, c.cacheUsed);
        if (c.modelAsked) {
            // The model is told the recognizer's line plus the gathered facts when the recognizer
            // answered, and the gathered facts alone otherwise. The facts are therefore gathered
            // before the model is asked.
            EXPECT_EQ(model->knownFacts, c.recognizerConfidence ? recognized : gatheredFacts);
        }
        const auto stored = cache.cache->lookup(asked.path, asked.modified);
        if (c.answerCached) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(stored->evidence, c.cached ? cachedAnswer.evidence : modelReply.evidence);
        } else {
            // When no new answer was stored, the cache holds something only if the case stored one
            // up front.
            EXPECT_EQ(stored.has_value(), c.cached);
        }
        // Both fact providers are asked exactly once, in order, in every case, including
        // sure-recognizer and still-scanning cases.
        EXPECT_EQ(*log, (std::vector<std::string> {"Kind", "Contains"}));
    }
}

TEST(ExplainService, FallbackTellsAScanningItemFromAnUnknownOne)
{
    // With no rule, no model, no facts and no cache, every answer comes from the fallback text.
    const ExplainService service(std::make_shared<FakeRecognizer>(), nullptr, {}, nullptr);
    auto scanning = request(false);
    // An unmeasured item gets the scanning wording, unknown safety, zero confidence, the fallback
    // source and no evidence. The full explanation equals the quick one.
    const auto quick = service.quickExplanation(scanning);
    EXPECT_EQ(quick,
        (Explanation {"A folder named \u201Cbuild\u201D.",
            "Bytemere is still scanning this folder, so its size and contents aren't final yet. It'll be described "
            "once the scan finishes with it.",
            std::nullopt, SafetyClass::unknown, 0, ExplanationSource::fallback, {}}));
    EXPECT_EQ(service.explanation(scanning), quick);

    auto file = request(true, "no.such.rule");
    file.path = "~/Downloads/installer.dmg";
    file.isDirectory = false;
    const auto unknown = service.quickExplanation(file);
    // isDirectory false switches the wording from folder to file. The rule ID names no rule, so
    // the unknown-path text is used.
    EXPECT_EQ(unknown.whatItIs, "A file named \u201Cinstaller.dmg\u201D.");
    EXPECT_EQ(unknown.whyItExists,
        "Bytemere doesn't recognize this path, and no on-device model explanation is available. Inspect its contents "
        "to learn more.");

    // Nothing inside an unreadable folder can be inspected: the reason takes the invitation's place.
    auto unreadable = request(true, "no.such.rule");
    // For an unreadable item, the reason for the denial replaces the closing invitation, and the
    // quick and full paths give the same text.
    unreadable.isUnreadable = true;
    EXPECT_TRUE(
        service.quickExplanation(unreadable).whyItExists.starts_with("Linux didn't let Bytemere open this folder"));
    EXPECT_EQ(service.explanation(unreadable).whyItExists, service.quickExplanation(unreadable).whyItExists);
}

TEST(ExplainService, QuickExplanationIsTheRuleOrTheFallback)
{
    auto recognizer = std::make_shared<FakeRecognizer>();
    recognizer->rule = answer("rule title", ExplanationSource::heuristic, 1.0);
    const ExplainService service(recognizer, nullptr, {}, nullptr);
    // When the recognizer has a rule answer, quickExplanation returns it unchanged.
    EXPECT_EQ(service.quickExplanation(request(true, "rule.build")), *recognizer->rule);

    recognizer->rule.reset();
    EXPECT_EQ(service.quickExplanation(request(true, "rule.build")).source, ExplanationSource::fallback);

    recognizer->rule = answer("rule title", ExplanationSource::heuristic, 1.0);
    // A recognizer that throws is treated like one with no answer, in both the quick and full
    // paths.
    recognizer->fails = true;
    EXPECT_EQ(service.quickExplanation(request(true, "rule.build")).source, ExplanationSource::fallback);
    EXPECT_EQ(service.explanation(request(true, "rule.build")).source, ExplanationSource::fallback);
}

TEST(ExplainService, AFailingFactProviderGivesNothingAndTheNextIsAsked)
{
    auto log = std::make_shared<std::vector<std::string>>();
    const ExplainService service(std::make_shared<FakeRecognizer>(), nullptr,
        {std::make_shared<FakeFacts>(std::vector<Evidence> {line("a", "First")}, log),
            std::make_shared<FakeFacts>(std::vector<Evidence> {line("b", "Broken")}, log, true),
            std::make_shared<FakeFacts>(std::vector<Evidence> {line("c", "Third")}, log)},
        nullptr);
    const auto result = service.explanation(request(true));
    // The failing provider's facts are dropped and the third provider is still asked. The log
    // shows all three calls in order.
    EXPECT_EQ(result.evidence, (std::vector<Evidence> {line("a", "First"), line("c", "Third")}));
    EXPECT_EQ(*log, (std::vector<std::string> {"First", "Broken", "Third"}));
}

TEST(ExplainService, ServesACachedAnswerWithoutRepeatingFacts)
{
    CountingCache cache;
    auto model = std::make_shared<FakeModel>();
    auto log = std::make_shared<std::vector<std::string>>();
    const ExplainService service(
        std::make_shared<FakeRecognizer>(), model, {std::make_shared<FakeFacts>(gatheredFacts, log)}, cache.cache);
    const auto first = service.explanation(request(true));
    model->available = false;
    // The second call is served from the cache although the model is now unavailable. The call
    // count stays at 1 and the result, appended facts included, is identical.
    const auto second = service.explanation(request(true));
    EXPECT_EQ(model->calls, 1);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second.evidence, concat({FakeModel {}.reply.evidence, gatheredFacts}));
    // cachedExplanation returns the stored answer without the appended facts, even for an
    // unmeasured request.
    EXPECT_EQ(service.cachedExplanation(request(false)), FakeModel {}.reply);

    // A later service over the same cache serves the answer too.
    const ExplainService rebuilt(std::make_shared<FakeRecognizer>(), nullptr, {}, cache.cache);
    EXPECT_EQ(rebuilt.explanation(request(true)).whatItIs, "model");
}

TEST(ExplainService, CanExplainUnlessThereIsNothingToAsk)
{
    auto model = std::make_shared<FakeModel>();
    auto facts = std::make_shared<FakeFacts>(gatheredFacts, std::make_shared<std::vector<std::string>>());
    struct Case {
        bool withFacts;
        bool withRule;
        bool withModel;
        bool available;
        bool expected;
    };
    // canExplain is true with any fact provider, with a ruleID (even though this recognizer has no
    // rule answer), or with an available model. A model that is present but unavailable, with
    // nothing else, gives false.
    const Case cases[] {
        {true, false, false, false, true},
        {false, true, false, false, true},
        {false, false, false, false, false},
        {false, false, true, false, false},
        {false, false, true, true, true},
    };
    for (const auto& c : cases) {
        model->available = c.available;
        const ExplainService service(std::make_shared<FakeRecognizer>(), c.withModel ? model : nullptr,
            c.withFacts ? std::vector<std::shared_ptr<const ExplainProvider>> {facts}
                        : std::vector<std::shared_ptr<const ExplainProvider>> {},
            nullptr);
        EXPECT_EQ(
            service.canExplain(request(true, c.withRule ? std::optional<std::string>("r") : std::nullopt)), c.expected)
            << c.withFacts << c.withRule << c.withModel << c.available;
    }
}

TEST(ExplainService, AnswersFromSeveralThreadsAtOnce)
{
    auto cache = std::make_shared<ExplanationCache>(std::nullopt, 8);
    auto recognizer = std::make_shared<FakeRecognizer>();
    recognizer->considered = answer("recognizer", ExplanationSource::heuristic, 0.7, {recognizerLine});
    auto model = std::make_shared<FakeModel>();
    const ExplainService service(recognizer, model, {std::make_shared<ConstantFacts>()}, cache);
    std::vector<std::thread> threads;
    std::atomic<int> modelAnswers = 0;
    for (int worker = 0; worker < 6; ++worker) {
        threads.emplace_back([&, worker] {
            for (int round = 0; round < 40; ++round) {
                auto asked = request(true);
                // The modulo spreads the six workers over 12 paths, so threads hit both shared and
                // distinct entries at once. That is more paths than the 8 passed to the cache.
                asked.path = "/p" + std::to_string((worker + round) % 12);
                if (service.explanation(asked).whatItIs == "model") {
                    ++modelAnswers;
                }
                (void)service.quickExplanation(asked);
                (void)service.canExplain(asked);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 6 workers × 40 rounds = 240. The recognizer stays at 0.7, so every answer must be the
    // model's, whether freshly generated or read from the cache.
    EXPECT_EQ(modelAnswers, 240);
    // After 12 distinct paths, the cache is expected to hold no more than the 8 it was built with.
    EXPECT_LE(cache->count(), 8);
}

} // namespace
} // namespace bytemere
