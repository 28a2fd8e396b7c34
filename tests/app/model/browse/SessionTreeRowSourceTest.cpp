// The outline's files as the session hands them out: the small files' bytes summed by the listing
// worker, and notable files shared rather than copied.
#include "app/model/browse/SessionTreeRowSource.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/session/SessionTestSupport.h"
#include "tests/support/ByteSizes.h"
#include "tests/support/QtEvents.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::MiB;

TEST(SessionTreeRowSourceTest, TakesTheSmallFilesBytesFromTheListingAndSharesNotableFiles)
{
    testing::qtApplication();
    VirtualFSBuilder builder("/data", 1);
    builder = std::move(builder).file("/data/big/large.bin", 5 * MiB).file("/data/big/mid.bin", 2 * MiB);
    for (int index = 0; index < 150; ++index) {
        builder.addFile("/data/big/s" + std::to_string(10000 + index), 4096 * (1 + index % 3));
    }
    ScanSessionModel session(HeuristicsDatabase(std::vector<HeuristicRule> {}),
        std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
    session.scanWithCompletion("/data");
    ASSERT_TRUE(testing::waitForSignal(&session, &ScanSessionModel::scanFinished));
    const DirNode& big = *session.nodeForPath("/data/big");

    SessionTreeRowSource source(session);
    // Until the listing is in: the notable files, the session's own list.
    EXPECT_FALSE(source.listing(big));
    const SharedFileList notable = source.notableFiles(big);
    ASSERT_EQ(notable->size(), 2u);
    EXPECT_EQ(source.notableFiles(big), session.filesInFolder(big));

    ASSERT_TRUE(testing::settleListings(session));
    const SharedFileList listing = source.listing(big);
    ASSERT_TRUE(listing);
    ASSERT_EQ(listing->size(), 152u);
    const ScanSessionModel::FolderListingAnswer answer = session.folderListing(big);
    EXPECT_EQ(answer.smallFrom, 2u);
    EXPECT_EQ(answer.smallBytes, 50 * 4096 * (1 + 2 + 3));
    EXPECT_EQ(source.bytesFrom(listing, answer.smallFrom), answer.smallBytes);
    // Any other position is summed as before.
    EXPECT_EQ(source.bytesFrom(listing, 1), answer.smallBytes + 2 * MiB);
}

} // namespace
} // namespace bytemere
