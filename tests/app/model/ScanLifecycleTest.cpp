// Whole scans through the real engine over the demonstration trees and gated in-memory trees.
#include "SessionTestSupport.h"

#include "core/scan/ScanFixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::qtApplication;

// Parameterised by fixture name. `SetUp` makes the Qt application that the session's signals and
// spies need.
class ScanLifecycleTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { qtApplication(); }
};

// Waits for the current scan to end, on the session's own signal.
bool waitUntilIdle(ScanSessionModel& session)
{
    QSignalSpy scanning(&session, &ScanSessionModel::isScanningChanged);
    // Waits up to 10 s for each change of the scanning flag, until the flag is false. A timeout
    // returns false.
    while (session.isScanning()) {
        if (!scanning.wait(10000)) {
            return false;
        }
    }
    return true;
}

TEST_P(ScanLifecycleTest, StreamingScanBuildsTheSameTreeAsTheEngine)
{
    // The fixture named by the parameter, dereferenced as it must exist.
    const ScanFixture fixture = *Fixtures::named(GetParam());
    const HeuristicsDatabase heuristics = HeuristicsDatabase::builtIn(fixture.homePath);
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);

    // The expected result comes from running the engine directly, with the same heuristics and the
    // session's own scan options.
    ScanEngine engine(fixture.fileSystem, std::make_shared<const HeuristicsDatabase>(heuristics));
    const ScanResult expected = engine.scan(fixture.rootPath, session.scanOptions());

    // `scan` returns with the scan still running, so the results are read only after waiting.
    session.scan(fixture.rootPath);
    EXPECT_TRUE(session.isScanning());
    ASSERT_TRUE(waitUntilIdle(session));

    ASSERT_NE(session.root(), nullptr);
    EXPECT_EQ(session.root()->path(), fixture.rootPath);
    ASSERT_TRUE(session.summary());
    EXPECT_EQ(session.summary()->totalBytes, expected.summary.totalBytes);
    EXPECT_EQ(session.root()->totalBytes(), expected.summary.totalBytes);
    // One node per directory record of the engine's result.
    EXPECT_EQ(session.nodesByID().size(), expected.directories.size());
    for (const DirRecord& record : expected.directories) {
        const DirNode* node = session.nodeForPath(record.path);
        ASSERT_NE(node, nullptr) << record.path;
        const DirAggregate& aggregate = expected.aggregates.at(record.id);
        EXPECT_EQ(node->totalBytes(), aggregate.totalBytes) << record.path;
        EXPECT_EQ(node->totalCount(), aggregate.totalCount) << record.path;
        EXPECT_EQ(node->bytesByCategory(), aggregate.bytesByCategory) << record.path;
    }
    EXPECT_EQ(session.fileInstances().size(), expected.notableFiles.size());
    // The session's category totals must equal the root's bytes by category.
    EXPECT_EQ(session.categoryTotals(), session.root()->bytesByCategory());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanLifecycleTest,
    ::testing::Values("busy-developer", "mostly-system", "long-tail-heavy"),
    [](const auto& info) {
        // Test names allow no hyphens, so "busy-developer" becomes "busydeveloper".
        std::string name = info.param;
        std::erase(name, '-');
        return name;
    });

} // namespace
} // namespace bytemere
