// A large folder described by several threads at once gives exactly what one thread gives.
#include "core/scan/BulkDirectoryReader.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/taxonomy/DefaultClassifier.h"

#include "tests/core/scan/ScanTestSupport.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

// Spare threads of its own: each offered task gets `helpers` threads that help until it is done.
class HelperThreads final : public WorkSharing {
public:
    // The number of threads started for each task offered.
    explicit HelperThreads(int helpers)
        : helpers_(helpers)
    {
    }
    // Joins here so that no helper thread outlives the object or the task it captured.
    ~HelperThreads() override { join(); }

    // Each offer starts `helpers_` new threads that call help() on the same task. The lambda holds
    // a copy of the shared_ptr, so the task stays alive until every helper returns, and `offers`
    // lets a test see whether describing was shared at all.
    void offer(std::shared_ptr<SharedTask> task) override
    {
        ++offers;
        for (int i = 0; i < helpers_; ++i) {
            threads_.emplace_back([task] { task->help(); });
        }
    }
    // Joining every helper means that by the time withdraw returns, no thread is still inside
    // help().
    void withdraw(const SharedTask&) override { join(); }

    int offers = 0;

private:
    void join()
    {
        for (std::thread& thread : threads_) {
            thread.join();
        }
        threads_.clear();
    }

    const int helpers_;
    std::vector<std::thread> threads_;
};

// Entries come back in an order that depends on the threads, so lists are compared only after
// sorting them by name.
std::vector<RawEntry> sortedByName(std::vector<RawEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const RawEntry& a, const RawEntry& b) { return a.name < b.name; });
    return entries;
}

class SharedDescribingTest : public ::testing::Test {
protected:
    // A folder large enough to be shared: files of several sizes, a few names for one file, a
    // symbolic link and a subfolder.
    void SetUp() override
    {
        fs::create_directories(big);
        // Every seventh file holds 5000 bytes and the rest hold i % 3 bytes (0, 1 or 2), so some
        // files are empty.
        for (std::size_t i = 0; i < BulkDirectoryReader::sharedFrom + 500; ++i) {
            folder.write("big/file-" + std::to_string(i), std::string(i % 7 == 0 ? 5000 : i % 3, 'x'));
        }
        for (int i = 0; i < 3; ++i) {
            // Three more names for file-7, one of the 5000-byte files, all sharing its inode.
            fs::create_hard_link(big + "/file-7", big + "/again-" + std::to_string(i));
        }
        fs::create_symlink("file-1", big + "/link");
        folder.write("big/sub/inner", std::string(100, 'y'));
    }

    testing::TemporaryFolder folder;
    const std::string big = folder.path() + "/big";
};

TEST_F(SharedDescribingTest, SharedDescribingGivesTheSameEntriesAsOneThreadAndDropsVanishedOnes)
{
    const int fd = ::open(big.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Both describe calls start from one listing, so any difference can come only from how the
    // entries were described.
    std::vector<RawEntry> alone = BulkDirectoryReader::listNames(fd);
    std::vector<RawEntry> shared = alone;
    ASSERT_GE(shared.size(), BulkDirectoryReader::sharedFrom);
    // Gone between listing and describing: spread over the inode order, so over several pieces.
    for (int i = 0; i < 40; ++i) {
        // These files are removed after the listing, so describe meets names that no longer exist,
        // and both the shared and the single-thread paths must drop them.
        ASSERT_TRUE(fs::remove(big + "/file-" + std::to_string(i * 211 + 5)));
    }

    HelperThreads helpers(7);
    // The shared call gets seven helper threads; the second call runs on this thread alone, over
    // the same descriptor.
    BulkDirectoryReader::describe(fd, shared, &helpers);
    BulkDirectoryReader::describe(fd, alone);
    ::close(fd);

    EXPECT_EQ(helpers.offers, 1);
    // The files, plus three hard-link names, plus the symbolic link and "sub", minus the 40
    // removed.
    EXPECT_EQ(shared.size(), BulkDirectoryReader::sharedFrom + 500 + 3 + 2 - 40);
    EXPECT_EQ(sortedByName(shared), sortedByName(alone));
    for (const RawEntry& entry : shared) {
        EXPECT_EQ(entry.entryError, 0) << entry.name;
        // A nonzero modification time shows that each entry was actually described and not just
        // left as listed.
        EXPECT_NE(entry.modifiedSec, 0) << entry.name;
    }
}

// A read whose scan was stopped: nobody helps, and the read is no longer wanted.
class StoppedSharing final : public WorkSharing {
public:
    // Offered tasks are dropped, so no other thread ever helps.
    void offer(std::shared_ptr<SharedTask>) override { }
    void withdraw(const SharedTask&) override { }
    bool stopRequested() const override { return true; }
};

TEST_F(SharedDescribingTest, AReadNoLongerWantedGivesUp)
{
    const int fd = ::open(big.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    StoppedSharing stopped;
    std::uint64_t selfInode = 0;
    try {
        (void)BulkDirectoryReader().readEntriesOf(fd, &stopped, selfInode);
        ADD_FAILURE() << "a stopped read gives no entries";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ECANCELED);
    }
    std::vector<RawEntry> entries = BulkDirectoryReader::listNames(fd);
    try {
        // Describing on its own also checks for a stop and throws the same error.
        BulkDirectoryReader::describe(fd, entries, &stopped);
        ADD_FAILURE() << "a stopped describing gives no entries";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ECANCELED);
    }
    ::close(fd);
    // The file system reads such a folder as unreadable; the walk does not use that read.
    EXPECT_EQ(RealFileSystem().readDirectoryFrom(big, nullptr, nullptr, &stopped, nullptr).status,
        DirReadResult::Status::inaccessible);
}

TEST_F(SharedDescribingTest, ASmallFolderIsNotOffered)
{
    // One entry is far below sharedFrom, so describing stays on this thread.
    folder.write("small/one", "1");
    const int fd = ::open((folder.path() + "/small").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<RawEntry> entries = BulkDirectoryReader::listNames(fd);
    HelperThreads helpers(2);
    BulkDirectoryReader::describe(fd, entries, &helpers);
    ::close(fd);
    EXPECT_EQ(helpers.offers, 0);
    ASSERT_EQ(entries.size(), 1u);
    // The entry is still described: its logical size is the one byte written.
    EXPECT_EQ(entries[0].logicalSize, 1);
}

TEST_F(SharedDescribingTest, ScansWithAnyNumberOfReadersAgreeWithHardLinksCountedOnce)
{
    // The folders' own blocks count too, the root's included.
    struct stat rootStatus { };
    // `expected` adds the root's blocks to the blocks of every entry below it. st_blocks counts
    // 512-byte units.
    ASSERT_EQ(::lstat(big.c_str(), &rootStatus), 0);
    std::int64_t expected = static_cast<std::int64_t>(rootStatus.st_blocks) * 512;
    std::int64_t count = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(big)) {
        struct stat status { };
        ASSERT_EQ(::lstat(entry.path().c_str(), &status), 0);
        ++count;
        // The "again-" names share file-7's inode, so only file-7 itself is added; the scan must
        // also count that inode once. `count` still includes every name.
        if (entry.path().filename().string().rfind("again-", 0) != 0) {
            expected += static_cast<std::int64_t>(status.st_blocks) * 512;
        }
    }

    // No readers, one reader and eight readers must all give the same totals.
    for (int readers : {0, 1, 8}) {
        SCOPED_TRACE(readers);
        ScanEngine engine(std::make_shared<RealFileSystem>(), std::make_shared<DefaultClassifier>());
        ScanOptions options;
        options.readerThreads = readers;
        EventStream stream = engine.events(big, options);
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        testing::expectWellFormedEvents(events);
        const ScanResult result = testing::foldEvents(events);
        ASSERT_FALSE(result.error.has_value());
        EXPECT_EQ(result.summary.totalBytes, expected);
        EXPECT_EQ(result.summary.totalCount, count);
        // Only "big" and "big/sub" are folders; the symbolic link is not followed.
        EXPECT_EQ(result.summary.directoriesSeen, 2u);
        ASSERT_NE(result.rootAggregate(), nullptr);
        // The root aggregate must hold the same total as the summary.
        EXPECT_EQ(result.rootAggregate()->totalBytes, expected);
    }
}

} // namespace
} // namespace bytemere
