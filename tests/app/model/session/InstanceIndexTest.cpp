// The lists of a recognizer's instances: kept while its instances stay as they are, and made on a worker
// for a recognizer with many instances, equal to the lists made at once from everything found.
#include "SessionTestSupport.h"
#include "app/model/app/Recommendation.h"
#include "app/model/session/InstanceIndex.h"
#include "core/decisions/ReviewIndex.h"

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::aggregate;
using testing::dirRecord;
using testing::fileRecord;

HeuristicsDatabase indexRules()
{
    HeuristicRule venv = testing::rule("venv", FileCategory::developerCache, SafetyClass::regenerable);
    venv.representsParent = true;
    return HeuristicsDatabase({testing::rule("deps", FileCategory::buildArtifacts, SafetyClass::regenerable),
        testing::rule("objs", FileCategory::buildArtifacts, SafetyClass::disposable), venv});
}

const std::vector<std::string> ruleIDs {"deps", "objs", "venv", ""};

// /home/u (0) with a (1), b (2), c (3) and a/inner (4), b/inner (5), c/env (6).
class InstanceIndexTest : public ::testing::Test {
public:
    InstanceIndexTest()
    {
        tree.addFolders({dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/a"),
            dirRecord(2, 0, "/home/u/b"), dirRecord(3, 0, "/home/u/c"), dirRecord(4, 1, "/home/u/a/inner"),
            dirRecord(5, 2, "/home/u/b/inner"), dirRecord(6, 3, "/home/u/c/env")});
    }

    // Applies `aggregates` to the tree and to both indexes, as a delta of a scan does.
    void apply(const std::vector<DirAggregate>& aggregates)
    {
        tree.applyAggregates(aggregates);
        for (const DirAggregate& each : aggregates) {
            here.updateRuleInstance(each, tree, rules);
            onWorker.updateRuleInstance(each, tree, rules);
        }
    }
    void addFiles(const std::vector<FileRecord>& files)
    {
        here.addNotableFiles(files);
        onWorker.addNotableFiles(files);
    }
    void remove(std::uint32_t id)
    {
        DirNode* parent = tree.nodeForID(id)->parent();
        const SessionTree::RemovedFolder removed = tree.removeFolder(tree.nodeForID(id));
        here.forgetFolder(removed);
        onWorker.forgetFolder(removed);
        here.followTotalsUpwards(parent);
        onWorker.followTotalsUpwards(parent);
    }
    // Runs the rounds asked of the worker in order, as the session does, and hands their answers back.
    int runWorker()
    {
        int kept = 0;
        for (InstanceIndex::ListWork& work : onWorker.takeListWork()) {
            if (std::optional<InstanceList> made = work.make()) {
                kept += onWorker.acceptList(work, std::move(*made)) ? 1 : 0;
            }
        }
        return kept;
    }

    HeuristicsDatabase rules = indexRules();
    SessionTree tree;
    // Every list made at once, from everything found, as before any list went to a worker.
    InstanceIndex here {1, std::numeric_limits<std::size_t>::max()};
    // Every recognizer with three instances or more on the worker.
    InstanceIndex onWorker {1, 3};
};

TEST_F(InstanceIndexTest, ARecognizerWhoseInstancesStayKeepsItsList)
{
    apply({aggregate(1, 100, 1, "deps"), aggregate(2, 200, 1, "objs"), aggregate(3, 300, 1, "deps")});
    const InstanceList deps = here.instancesForRule("deps");
    const InstanceList objs = here.instancesForRule("objs");
    ASSERT_EQ(deps.size(), 2U);

    // The same totals sent again, and a folder of no recognizer, change no list.
    apply({aggregate(1, 100, 1, "deps"), aggregate(4, 10)});
    EXPECT_TRUE(here.instancesForRule("deps").isSameList(deps));
    EXPECT_TRUE(here.instancesForRule("objs").isSameList(objs));

    // A new total for a folder of deps: a new list for deps only.
    apply({aggregate(1, 400, 1, "deps")});
    const InstanceList after = here.instancesForRule("deps");
    EXPECT_FALSE(after.isSameList(deps));
    EXPECT_EQ(after.front().path, "/home/u/a");
    EXPECT_EQ(after.front().bytes, 400);
    EXPECT_TRUE(here.instancesForRule("objs").isSameList(objs));
    // The list handed out before is left as it was.
    EXPECT_EQ(deps.front().path, "/home/u/c");
    EXPECT_EQ(deps.front().bytes, 300);
}

TEST_F(InstanceIndexTest, ListsMadeOnTheWorkerEqualListsMadeAtOnce)
{
    struct Step {
        const char* what;
        std::function<void(InstanceIndexTest&)> change;
    };
    const std::vector<Step> steps {
        {"folders found",
            [](InstanceIndexTest& t) {
                t.apply({aggregate(1, 100, 1, "deps"), aggregate(2, 200, 1, "deps"), aggregate(5, 50, 1, "objs"),
                    aggregate(6, 70, 1, "venv")});
            }},
        {"more folders and new totals",
            [](InstanceIndexTest& t) {
                t.apply({aggregate(3, 300, 1, "deps"), aggregate(4, 40, 1, "objs"), aggregate(1, 500, 1, "deps")});
            }},
        {"files inside and outside the folders",
            [](InstanceIndexTest& t) {
                t.addFiles({fileRecord(10, 1, "/home/u/a/x.o", 5, FileCategory::buildArtifacts, "deps"),
                    fileRecord(11, 0, "/home/u/y.o", 9, FileCategory::buildArtifacts, "deps"),
                    fileRecord(12, 0, "/home/u/z.o", 8, FileCategory::buildArtifacts, "objs"),
                    fileRecord(13, 0, "/home/u/big.iso", 7)});
            }},
        {"equal totals", [](InstanceIndexTest& t) { t.apply({aggregate(1, 500, 1, "deps")}); }},
        {"a folder matched by another recognizer",
            [](InstanceIndexTest& t) { t.apply({aggregate(2, 200, 1, "objs")}); }},
        {"a folder no longer an instance", [](InstanceIndexTest& t) { t.apply({aggregate(4, 40)}); }},
        {"a folder removed", [](InstanceIndexTest& t) { t.remove(5); }},
        {"a folder with files removed", [](InstanceIndexTest& t) { t.remove(1); }},
        {"a file removed",
            [](InstanceIndexTest& t) {
                EXPECT_TRUE(t.here.removeNotableFile("/home/u/y.o").has_value());
                EXPECT_TRUE(t.onWorker.removeNotableFile("/home/u/y.o").has_value());
            }},
    };
    const ReviewIndex marks(
        {ReviewMark {"/home/u/b", 0, 0, 0, {}}, ReviewMark {"/home/u/z.o", 0, 0, 0, {}}}, "/home/u");
    const auto lists = [](InstanceIndex& index) {
        return [&index](const std::string& ruleID) { return index.instancesForRule(ruleID); };
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(*this);
        for (const std::string& ruleID : ruleIDs) {
            (void)onWorker.instancesForRule(ruleID);
        }
        runWorker();
        for (const std::string& ruleID : ruleIDs) {
            EXPECT_EQ(onWorker.instancesForRule(ruleID), here.instancesForRule(ruleID)) << ruleID;
        }
        EXPECT_TRUE(onWorker.takeListWork().empty());
        for (const bool includeReviewed : {false, true}) {
            for (const ReviewIndex& review : {ReviewIndex(), marks}) {
                EXPECT_EQ(makeRecommendations(rules, lists(onWorker), review, includeReviewed),
                    makeRecommendations(rules, lists(here), review, includeReviewed));
            }
        }
    }
}

TEST_F(InstanceIndexTest, TheWorkerAnswersOnlyItsNewestRoundAndTheLastListShowsMeanwhile)
{
    apply({aggregate(1, 100, 1, "deps"), aggregate(2, 200, 1, "deps")});
    // A first list is made at once, never left empty for the worker.
    const InstanceList first = onWorker.instancesForRule("deps");
    EXPECT_EQ(first, here.instancesForRule("deps"));
    EXPECT_TRUE(onWorker.takeListWork().empty());

    // Grown large, its list is made on the worker, from the list before and the changes since.
    apply({aggregate(3, 300, 1, "deps")});
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(first));
    std::vector<InstanceIndex::ListWork> older = onWorker.takeListWork();
    ASSERT_EQ(older.size(), 1U);
    // Asked once per change: another question before the answer asks nothing more.
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(first));
    EXPECT_TRUE(onWorker.takeListWork().empty());

    apply({aggregate(1, 900, 1, "deps")});
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(first));
    std::vector<InstanceIndex::ListWork> newer = onWorker.takeListWork();
    ASSERT_EQ(newer.size(), 1U);

    // The older round only takes in its changes; the newer one makes the list of both.
    EXPECT_FALSE(older.front().make().has_value());
    std::optional<InstanceList> made = newer.front().make();
    ASSERT_TRUE(made.has_value());
    EXPECT_EQ(*made, here.instancesForRule("deps"));
    EXPECT_TRUE(onWorker.acceptList(newer.front(), *made));
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(*made));
    // An answer of an older round, one that comes twice, or one after the index was cleared for a new
    // scan, is dropped.
    EXPECT_FALSE(onWorker.acceptList(older.front(), first));
    EXPECT_FALSE(onWorker.acceptList(newer.front(), first));
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(*made));
    onWorker.clear();
    EXPECT_FALSE(onWorker.acceptList(newer.front(), *made));
    EXPECT_TRUE(onWorker.instancesForRule("deps").empty());
}

TEST_F(InstanceIndexTest, WhileAScanStreamsTheFirstListOfALargeRecognizerComesFromTheWorker)
{
    apply({aggregate(1, 100, 1, "deps"), aggregate(2, 200, 1, "deps"), aggregate(3, 300, 1, "deps")});
    EXPECT_TRUE(onWorker.instancesForRule("deps", true).empty());
    ASSERT_EQ(runWorker(), 1);
    EXPECT_EQ(onWorker.instancesForRule("deps", true), here.instancesForRule("deps"));
    // A recognizer found small is listed at once even then.
    apply({aggregate(5, 50, 1, "objs")});
    EXPECT_EQ(onWorker.instancesForRule("objs", true), here.instancesForRule("objs"));
    EXPECT_TRUE(onWorker.takeListWork().empty());
}

TEST_F(InstanceIndexTest, ARemovalIsListedAtOnce)
{
    apply({aggregate(1, 100, 1, "deps"), aggregate(2, 200, 1, "deps"), aggregate(3, 300, 1, "deps")});
    (void)onWorker.instancesForRule("deps");
    apply({aggregate(1, 150, 1, "deps")});
    (void)onWorker.instancesForRule("deps");
    std::vector<InstanceIndex::ListWork> pending = onWorker.takeListWork();
    ASSERT_EQ(pending.size(), 1U);

    remove(3);
    const InstanceList after = onWorker.instancesForRule("deps");
    EXPECT_EQ(after, here.instancesForRule("deps"));
    ASSERT_EQ(after.size(), 2U);
    EXPECT_TRUE(onWorker.takeListWork().empty());
    // The round asked before the removal comes back too late to be shown.
    if (std::optional<InstanceList> made = pending.front().make()) {
        EXPECT_FALSE(onWorker.acceptList(pending.front(), *made));
    }
    EXPECT_TRUE(onWorker.instancesForRule("deps").isSameList(after));
}

} // namespace
} // namespace bytemere
