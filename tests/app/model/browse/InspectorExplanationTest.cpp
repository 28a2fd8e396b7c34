/*
 * Drives InspectorExplanation, which answers a selected target first with a quick explanation and
 * then a full one on a worker pool, and checks the order of its explanationChanged and
 * isEnrichingChanged signals. ScriptedExplainer supplies the explain calls, and each call can
 * block on a named gate that the test holds and later releases. That lets a test make one run
 * finish after a later one has started. The fixture builds the flow over one WorkerPool; run()
 * sends a target with "/home/u" as home and settle() waits for runSettled. The tests cover
 * superseded runs, repeated requests, size changes, going away mid-run, clearing, and when the
 * model-unavailable reason shows.
 */
#include "app/model/browse/InspectorExplanation.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"

#include "tests/app/model/session/SessionTestSupport.h"
#include "tests/support/WorkGate.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

InspectorTarget folderTarget(std::string path, std::optional<std::uint32_t> nodeID = std::nullopt)
{
    InspectorTarget target;
    // Same naming as the details tests: the text after the last slash. The node ID is left empty
    // unless given.
    target.name = path.substr(path.rfind('/') + 1);
    target.path = std::move(path);
    target.isDirectory = true;
    target.nodeID = nodeID;
    return target;
}

// Answers as scripted. A call waits while the test holds its gate: the full answer's gate is named by
// the path, or by the path, "#" and the size; the quick answer's by "quick " and the path.
class ScriptedExplainer {
public:
    // The calls read these public settings each time they run, so a test can change them between
    // runs.
    bool canExplain = true;
    ExplanationSource quickSource = ExplanationSource::heuristic;
    ExplanationSource fullSource = ExplanationSource::evidence;
    // unavailableMessage returns this. The tests expect it to surface only under a fallback
    // answer.
    std::optional<std::string> unavailable = std::string("model off");

    // Must be called before a run reaches wait(). A call that has already looked up its gates does
    // not see one added later.
    void hold(const std::string& gate)
    {
        std::lock_guard lock(mutex_);
        gates_[gate] = std::make_shared<std::promise<void>>();
    }
    // at() throws for a gate that was never held, and set_value throws if the same promise is
    // released twice.
    void release(const std::string& gate)
    {
        std::lock_guard lock(mutex_);
        gates_.at(gate)->set_value();
    }
    [[nodiscard]] int fullCalls() const { return fullCalls_; }

    // The lambdas capture this, so the script must outlive every run that uses calls built here.
    // The fixture's member order provides for that.
    ExplainCalls calls()
    {
        ExplainCalls calls;
        calls.quickExplanation = [this](const ExplainRequest& request) {
            // The quick call's gate is "quick " plus the resolved path.
            wait({"quick " + request.resolvedPath()});
            return answer("quick " + request.resolvedPath(), quickSource);
        };
        calls.canExplain = [this](const ExplainRequest&) { return canExplain; };
        calls.explanation = [this](const ExplainRequest& request) {
            // Counted before waiting, so a call blocked on its gate already counts.
            // AnEarlierRunsFullAnswerNeverReplacesALaterOne relies on this to know the full call
            // has begun.
            ++fullCalls_;
            // Either gate stops the call. The bare path holds every size, while "path#size" holds
            // only that size.
            wait({request.resolvedPath(), request.resolvedPath() + "#" + std::to_string(request.allocatedBytes)});
            // The text carries path and size so a test can tell which run produced what is on
            // screen.
            return answer("full " + request.resolvedPath() + " " + std::to_string(request.allocatedBytes), fullSource);
        };
        calls.unavailableMessage = [this] { return unavailable; };
        return calls;
    }

private:
    void wait(const std::vector<std::string>& names)
    {
        // Gates are looked up under the lock but waited on outside it, so release() can take the
        // lock while calls are blocked.
        std::vector<std::shared_future<void>> held;
        {
            std::lock_guard lock(mutex_);
            for (const std::string& name : names) {
                if (auto found = gates_.find(name); found != gates_.end()) {
                    // get_future may be called only once per promise, so the shared future is made
                    // on the first lookup and kept in futures_. Later calls on the same gate reuse
                    // it through try_emplace.
                    held.push_back(futures_.try_emplace(name, found->second->get_future().share()).first->second);
                }
            }
        }
        for (const std::shared_future<void>& gate : held) {
            gate.wait();
        }
    }
    static Explanation answer(std::string what, ExplanationSource source)
    {
        Explanation explanation;
        explanation.whatItIs = std::move(what);
        explanation.source = source;
        // Full confidence, so the source alone decides how an answer is treated.
        explanation.confidence = 1;
        return explanation;
    }

    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<std::promise<void>>> gates_;
    std::map<std::string, std::shared_future<void>> futures_;
    // Atomic because worker threads increment it while the test thread reads it.
    std::atomic<int> fullCalls_ = 0;
};

class InspectorExplanationTest : public ::testing::Test {
protected:
    InspectorExplanationTest() { testing::qtApplication(); }

    // A null second argument and "/home/u" as home, so paths under it are written with "~".
    void run(const InspectorTarget& target) { flow.explain(target, makeExplainRequest(target, nullptr, "/home/u")); }
    void settle()
    {
        // Fails the test if no runSettled arrives within 5000 ms.
        QSignalSpy settled(&flow, &InspectorExplanation::runSettled);
        ASSERT_TRUE(settled.wait(5000));
    }
    // "(none)" stands for no explanation, so it can be compared as a string.
    [[nodiscard]] std::string shown() const { return flow.explanation() ? flow.explanation()->whatItIs : "(none)"; }

    ScriptedExplainer script;
    // Outlives the flows and goes before the script their runs call.
    WorkerPool workers {QStringLiteral("test explain")};
    // The flow gets a factory rather than calls, and the factory reaches the script through this.
    InspectorExplanation flow {workers, [this] { return script.calls(); }};
};

TEST_F(InspectorExplanationTest, ShowsTheQuickAnswerThenTheFullOne)
{
    std::vector<std::string> seen;
    std::vector<bool> enriching;
    QObject::connect(&flow, &InspectorExplanation::explanationChanged, [&] { seen.push_back(shown()); });
    QObject::connect(
        &flow, &InspectorExplanation::isEnrichingChanged, [&] { enriching.push_back(flow.isEnriching()); });
    InspectorTarget target = folderTarget("/home/u/a");
    target.bytes = 7;
    run(target);
    settle();
    // Two changes: the quick answer, then the full one with the size 7 in its text.
    EXPECT_EQ(seen, (std::vector<std::string> {"quick /home/u/a", "full /home/u/a 7"}));
    // Enriching turns on with the quick answer and off once the full one is in.
    EXPECT_EQ(enriching, (std::vector<bool> {true, false}));
    // The full source is evidence, not fallback, so no reason is given.
    EXPECT_EQ(flow.modelUnavailableReason(), std::nullopt);
}

TEST_F(InspectorExplanationTest, ALateAnswerForAnEarlierTargetIsDropped)
{
    // A's full call blocks after its quick answer, which keeps A's run in flight.
    script.hold("/home/u/a");
    run(folderTarget("/home/u/a"));
    QSignalSpy changed(&flow, &InspectorExplanation::explanationChanged);
    ASSERT_TRUE(changed.wait(5000));
    ASSERT_EQ(shown(), "quick /home/u/a");
    EXPECT_TRUE(flow.isEnriching());

    std::vector<std::string> seen;
    QObject::connect(&flow, &InspectorExplanation::explanationChanged, [&] { seen.push_back(shown()); });
    // B starts while A is still blocked in its full call.
    run(folderTarget("/home/u/b"));
    // Until B's quick answer arrives, A's answer stays on screen.
    EXPECT_EQ(shown(), "quick /home/u/a");
    // A's full answer now comes back for a superseded target. Only B's answers are seen, and B's
    // size is 0 because bytes was never set.
    script.release("/home/u/a");
    settle();
    EXPECT_EQ(seen, (std::vector<std::string> {"quick /home/u/b", "full /home/u/b 0"}));
    EXPECT_FALSE(flow.isEnriching());
}

TEST_F(InspectorExplanationTest, ASupersededRunGivesUpBeforeItsNextBlockingCall)
{
    InspectorTarget first = folderTarget("/home/u/a");
    first.bytes = 1;
    InspectorTarget second = first;
    second.bytes = 2;
    // The first run blocks in its quick call, so the second request arrives while it is still in
    // flight.
    script.hold("quick /home/u/a");
    run(first);
    run(second);
    script.release("quick /home/u/a");
    settle();
    // Only one full call is made. The superseded first run stops before asking for its full
    // answer, and the second run's answer for size 2 is shown.
    EXPECT_EQ(shown(), "full /home/u/a 2");
    EXPECT_EQ(script.fullCalls(), 1);
}

TEST_F(InspectorExplanationTest, TheSameRequestAgainStartsNothing)
{
    const InspectorTarget target = folderTarget("/home/u/a");
    run(target);
    settle();
    QSignalSpy changed(&flow, &InspectorExplanation::explanationChanged);
    run(target);
    // Lets any queued signal arrive before counting. An identical target must start no run and
    // change nothing.
    QCoreApplication::processEvents();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(script.fullCalls(), 1);
}

// A folder measured while selected gets a new target with each change of its size: its full answer
// stays on screen instead of flickering back to the quick one each time.
TEST_F(InspectorExplanationTest, ASizeChangeKeepsTheFullAnswerUntilTheNewOneArrives)
{
    InspectorTarget target = folderTarget("/home/u/a");
    target.bytes = 1;
    run(target);
    settle();
    ASSERT_EQ(shown(), "full /home/u/a 1");

    std::vector<std::string> seen;
    std::vector<bool> enriching;
    QObject::connect(&flow, &InspectorExplanation::explanationChanged, [&] { seen.push_back(shown()); });
    QObject::connect(
        &flow, &InspectorExplanation::isEnrichingChanged, [&] { enriching.push_back(flow.isEnriching()); });
    target.bytes = 2;
    run(target);
    settle();
    // Only the new full answer appears, with no quick answer shown in between, yet enriching still
    // turns on and off.
    EXPECT_EQ(seen, (std::vector<std::string> {"full /home/u/a 2"}));
    EXPECT_EQ(enriching, (std::vector<bool> {true, false}));

    // A new recognizer for the same folder shows its quick answer at once.
    seen.clear();
    // A changed ruleID counts as a new recognizer, so the quick answer comes first again.
    target.ruleID = "new-rule";
    run(target);
    settle();
    EXPECT_EQ(seen, (std::vector<std::string> {"quick /home/u/a", "full /home/u/a 2"}));
}

// While the worker reads the disk for an earlier size, later sizes queue behind it: the earlier full
// answer is still shown when it arrives first, but never over a later one.
TEST_F(InspectorExplanationTest, AnEarlierRunsFullAnswerNeverReplacesALaterOne)
{
    InspectorTarget target = folderTarget("/home/u/a");
    target.bytes = 1;
    // Only size 1's full call is held; the runs for sizes 2 and 3 are not.
    script.hold("/home/u/a#1");
    run(target);
    // The full answer is asked for once the quick one is in.
    ASSERT_TRUE(testing::runEventsUntil([this] { return script.fullCalls() >= 1; }));
    std::vector<std::string> seen;
    QObject::connect(&flow, &InspectorExplanation::explanationChanged, [&] { seen.push_back(shown()); });
    target.bytes = 2;
    run(target);
    target.bytes = 3;
    // Size 2 is superseded by size 3 before its full call, which is why the script sees two full
    // calls: sizes 1 and 3.
    run(target);
    script.release("/home/u/a#1");
    settle();
    // Size 1's answer is still shown because nothing later was on screen yet. Size 3's answer then
    // replaces it.
    EXPECT_EQ(seen, (std::vector<std::string> {"full /home/u/a 1", "full /home/u/a 3"}));
    EXPECT_FALSE(flow.isEnriching());
    EXPECT_EQ(script.fullCalls(), 2);
}

TEST_F(InspectorExplanationTest, GoingAwayWithARunInFlightWaitsForNothing)
{
    // The leaving flow's run blocks in its quick call on the worker.
    script.hold("quick /home/u/a");
    std::atomic<bool> gone = false;
    bool goneWhileHeld = false;
    {
        // Holds the run until the flow is gone, or for a while if going away waited for the run.
        const std::jthread releaser([&] {
            // Caps the hold at five seconds, so a teardown that waits for the run cannot hang the
            // test forever.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (!gone && std::chrono::steady_clock::now() < giveUp) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // True only if the flow was destroyed while the run was still held. A teardown that
            // waited for the run would time out here with gone still false.
            goneWhileHeld = gone;
            script.release("quick /home/u/a");
        });
        {
            // A second flow on the same pool, destroyed at the end of this block while its run is
            // blocked.
            InspectorExplanation leaving {workers, [this] { return script.calls(); }};
            const InspectorTarget target = folderTarget("/home/u/a");
            leaving.explain(target, makeExplainRequest(target, nullptr, "/home/u"));
        }
        // Set only after the destructor has returned. The jthread joins when the outer block ends.
        gone = true;
    }
    EXPECT_TRUE(goneWhileHeld);
    // The run ends on the worker and nothing comes back to the flow that is gone.
    workers.waitForDone();
    QCoreApplication::processEvents();
}

TEST_F(InspectorExplanationTest, ThePoolOfExplanationsGoesAwayWithoutWaitingForARunStuckOnTheDisk)
{
    testing::WorkGate stalledMount;
    {
        // As the application's pool: it and the flow go while a run reads a stalled mount.
        WorkerPool reads(QStringLiteral("test explain reads"), 1, WorkerPool::Teardown::leaveWorkInFlight);
        const auto stalledCalls = [pass = stalledMount.pass()] {
            // Keeps the calls explainCallsFor builds, but puts their quick call behind the gate.
            ExplainCalls calls = explainCallsFor(nullptr, nullptr);
            calls.quickExplanation = [pass, quick = calls.quickExplanation](const ExplainRequest& request) {
                pass.wait();
                return quick(request);
            };
            return calls;
        };
        InspectorExplanation leaving {reads, stalledCalls};
        const InspectorTarget target = folderTarget("/mnt/stalled/a");
        leaving.explain(target, makeExplainRequest(target, nullptr, "/home/u"));
        // Confirms the run is inside the gate before the flow and the pool go out of scope.
        ASSERT_TRUE(stalledMount.waitUntilReached());
    }
    // Both are gone now. Opening the gate lets the stuck run finish, and the test checks that it
    // got released.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
}

TEST_F(InspectorExplanationTest, NoTargetClearsTheState)
{
    run(folderTarget("/home/u/a"));
    settle();
    // An empty target with an empty request clears answer, enriching, reason and path.
    flow.explain(std::nullopt, {});
    EXPECT_EQ(flow.explanation(), std::nullopt);
    EXPECT_FALSE(flow.isEnriching());
    EXPECT_EQ(flow.modelUnavailableReason(), std::nullopt);
    EXPECT_EQ(flow.targetPath(), std::nullopt);
}

TEST_F(InspectorExplanationTest, TheReasonShowsOnlyUnderAFallbackAnswer)
{
    struct Case {
        bool canExplain;
        ExplanationSource quick;
        ExplanationSource full;
        std::optional<std::string> unavailable;
        std::optional<std::string> expected;
    };
    // The reason shows only when the answer left on screen is a fallback and a message exists.
    // Case two shows that a heuristic quick answer suppresses it when explaining is off, even
    // though the full source is fallback. Case four shows that an evidence full answer suppresses
    // it even after a fallback quick one.
    const std::vector<Case> cases {
        {false, ExplanationSource::fallback, ExplanationSource::fallback, "model off", "model off"},
        {false, ExplanationSource::heuristic, ExplanationSource::fallback, "model off", std::nullopt},
        {true, ExplanationSource::fallback, ExplanationSource::fallback, "model off", "model off"},
        {true, ExplanationSource::fallback, ExplanationSource::evidence, "model off", std::nullopt},
        {true, ExplanationSource::fallback, ExplanationSource::fallback, std::nullopt, std::nullopt},
    };
    int index = 0;
    for (const Case& c : cases) {
        script.canExplain = c.canExplain;
        script.quickSource = c.quick;
        script.fullSource = c.full;
        script.unavailable = c.unavailable;
        // Each case uses a new path so no run is skipped as a repeat of the previous one.
        run(folderTarget("/home/u/case" + std::to_string(index++)));
        settle();
        // index is already incremented here, so the message gives the case's number counting from
        // 1.
        EXPECT_EQ(flow.modelUnavailableReason(), c.expected) << index;
        EXPECT_FALSE(flow.isEnriching());
    }
}

TEST(ExplainRequestTest, WritesTheHomeFolderAsTilde)
{
    // "/home/user2/x" shares the "/home/u" prefix but not at a slash, so it keeps its full form.
    const std::vector<std::pair<std::string, std::string>> cases {
        {"/home/u", "~"},
        {"/home/u/a/b", "~/a/b"},
        {"/home/user2/x", "/home/user2/x"},
        {"/var/log", "/var/log"},
    };
    for (const auto& [path, expected] : cases) {
        InspectorTarget target = folderTarget(path);
        target.modifiedSec = 5;
        target.ruleID = "r";
        target.isMeasured = true;
        const ExplainRequest request = makeExplainRequest(target, nullptr, "/home/u");
        // path is the display form, while absolutePath keeps the original.
        EXPECT_EQ(request.path, expected);
        EXPECT_EQ(request.absolutePath, path);
        // The seconds become a double.
        EXPECT_EQ(request.modified, 5.0);
        EXPECT_EQ(request.ruleID, "r");
        EXPECT_TRUE(request.isMeasured);
        // With a null second argument, the test expects no sampled child names and no shape.
        EXPECT_TRUE(request.sampleChildNames.empty());
        EXPECT_EQ(request.shape, std::nullopt);
    }
}

} // namespace
} // namespace bytemere
