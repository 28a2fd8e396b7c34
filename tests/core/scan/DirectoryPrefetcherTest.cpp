/*
 * Tests DirectoryPrefetcher, which reads folders ahead of a depth-first scan walk on reader
 * threads and hands each listing over when the walk takes its ticket. The walk requests a ticket
 * per folder, takes it to get the listing, then requests tickets for the subfolders; readers
 * meanwhile use the subfolder callback to queue children, ranked by an order vector so that
 * read-ahead follows the walk's own visiting order. The tests cover that order, the limit on
 * listings waiting, the budget of folders held open so children can be read from their parent,
 * abandon, stop, reader priority, and that every folder is handed over once with the listing a
 * direct read gives.
 */
#include "core/scan/DirectoryPrefetcher.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/core/scan/ScanTestSupport.h"
#include "tests/support/TemporaryFolder.h"

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The largest rank: a folder's first listed subfolder gets top, the next top - 1 and so on; as the
// read orders below show, smaller orders are read first, so the last listed subfolder, which the
// walk pops first, is read first.
constexpr std::uint32_t top = std::numeric_limits<std::uint32_t>::max();

// Every readable subfolder, in entry order: what the walk would descend into.
std::vector<std::string> childPaths(const std::string& path, const DirReadResult& result)
{
    std::vector<std::string> children;
    for (const RawEntry& entry : result.entries) {
        if (entry.objType == ObjType::directory) {
            // Joins without doubling the slash when the parent is the root "/".
            children.push_back(path == "/" ? "/" + entry.name : path + "/" + entry.name);
        }
    }
    return children;
}

// The prefetcher's subfolders: the names of the folders a read lists.
std::vector<std::string> childFolders(const FolderPlace&, const DirReadResult& result)
{
    std::vector<std::string> children;
    for (const RawEntry& entry : result.entries) {
        if (entry.objType == ObjType::directory) {
            children.push_back(entry.name);
        }
    }
    return children;
}

// Every folder below `root` as the scan walks them (depth first, subfolders pushed in entry order),
// with the read the walk was handed for each.
std::map<std::string, DirReadResult> walkAll(DirectoryPrefetcher& prefetcher, const std::string& root)
{
    std::map<std::string, DirReadResult> reads;
    std::vector<std::pair<std::string, DirectoryPrefetcher::TicketPtr>> stack;
    // The root's ticket comes first; a child's ticket is requested only after its parent has been
    // taken, as the scan walk does.
    stack.emplace_back(root, prefetcher.requestTicket(root));
    while (!stack.empty()) {
        // Popping from the back walks the subfolder pushed last first, depth first.
        auto [path, ticket] = std::move(stack.back());
        stack.pop_back();
        DirReadResult result = prefetcher.take(*ticket);
        for (const std::string& child : childPaths(path, result)) {
            stack.emplace_back(child, prefetcher.requestTicket(child));
        }
        // emplace fails for a path seen before, which flags a folder handed over twice.
        EXPECT_TRUE(reads.emplace(path, std::move(result)).second) << "handed over twice: " << path;
    }
    return reads;
}

// Leaves every folder it reads open as a token naming the folder; counts the tokens alive and the
// reads made from a parent, and checks that each such parent is the folder's own.
class HoldingFileSystem final : public FileSystem {
public:
    explicit HoldingFileSystem(const FileSystem& inner)
        : inner_(inner)
    {
    }

    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        // A read by path passes no parent, no listed identity and no place to keep the folder
        // open.
        return readDirectoryFrom(path, nullptr, nullptr, nullptr, nullptr);
    }
    DirReadResult readDirectoryFrom(const FolderPlace& folder, const OpenFolder* parent, const DirIdentity* listed,
        WorkSharing*, std::unique_ptr<OpenFolder>* keep) const override
    {
        const std::string path = folder.path();
        // When the prefetcher passes the identity it listed for the folder, it must match the
        // folder's real identity.
        if (listed != nullptr && inner_.dirIdentity(path) != *listed) {
            ++wrongIdentities_;
        }
        if (parent != nullptr) {
            ++fromParent_;
            const auto* token = dynamic_cast<const Token*>(parent);
            // The parent token's path plus the last component of this path must give this path, so
            // a folder read from a parent is read from its own.
            if (token == nullptr || path != token->path + "/" + path.substr(path.rfind('/') + 1)) {
                ++wrongParents_;
            }
        }
        DirReadResult result = inner_.readDirectory(path);
        // Only a successful read leaves a token, standing for a folder kept open to read its
        // children from.
        if (keep != nullptr && result.isSuccess()) {
            *keep = std::make_unique<Token>(path, *this);
        }
        return result;
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_.readPrefix(path, count);
    }

    int fromParent() const { return fromParent_; }
    int wrongParents() const { return wrongParents_; }
    int wrongIdentities() const { return wrongIdentities_; }
    int alive() const { return alive_; }
    int peakAlive() const { return peak_; }

private:
    struct Token final : OpenFolder {
        Token(std::string folder, const HoldingFileSystem& owner)
            : path(std::move(folder))
            , owner(owner)
        {
            // Counts the token alive and raises peak_ to the new count; compare_exchange_weak
            // reloads peak on failure, so the loop ends once peak_ is at least now, even with
            // readers racing.
            const int now = ++owner.alive_;
            int peak = owner.peak_.load();
            while (now > peak && !owner.peak_.compare_exchange_weak(peak, now)) { }
        }
        // Tokens refer back to their owner, so the file system must outlive every token the
        // prefetcher keeps.
        ~Token() override { --owner.alive_; }
        const std::string path;
        const HoldingFileSystem& owner;
    };

    const FileSystem& inner_;
    // Atomics and mutable: the counters change inside const overrides that several reader threads
    // call at once.
    mutable std::atomic<int> fromParent_ = 0;
    mutable std::atomic<int> wrongParents_ = 0;
    mutable std::atomic<int> wrongIdentities_ = 0;
    mutable std::atomic<int> alive_ = 0;
    mutable std::atomic<int> peak_ = 0;
};

TEST(DirectoryPrefetcherTest, SubfoldersAreReadFromTheirOpenParentWithinTheBudget)
{
    VirtualFSBuilder builder("/r", 1);
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 4; ++b) {
            builder.addFile("/r/a" + std::to_string(a) + "/b" + std::to_string(b) + "/c/f", 1);
        }
    }
    const InMemoryFileSystem tree = builder.build();
    // 55 folders: the root, 6 a folders, and 24 each of b and c.
    const int folders = static_cast<int>(tree.dirs().size());
    for (int readers : {0, 1, 4}) {
        for (int budget : {0, 1, 3, 4096}) {
            SCOPED_TRACE("readers " + std::to_string(readers) + ", budget " + std::to_string(budget));
            // A fresh file system per run, so every counter starts at zero.
            const HoldingFileSystem fs(tree);
            {
                DirectoryPrefetcher prefetcher(fs, readers, 4096, childFolders, budget);
                const std::map<std::string, DirReadResult> reads = walkAll(prefetcher, "/r");
                ASSERT_EQ(static_cast<int>(reads.size()), folders);
                for (const auto& [path, read] : reads) {
                    EXPECT_EQ(read, tree.readDirectory(path)) << path;
                }
                prefetcher.stop();
            }
            // Checked after the prefetcher's block ended, so alive shows whether its destruction
            // released every kept folder.
            EXPECT_EQ(fs.wrongParents(), 0);
            EXPECT_EQ(fs.wrongIdentities(), 0) << "a subfolder's listed identity is its own";
            EXPECT_LE(fs.peakAlive(), budget) << "never more folders open than the budget";
            EXPECT_EQ(fs.alive(), 0) << "every folder is closed in the end";
            // Without readers, or with no budget to keep parents open, nothing is read from a
            // parent; with an ample budget all 54 folders below the root are; budgets in between
            // are not pinned to a count.
            if (readers == 0 || budget == 0) {
                EXPECT_EQ(fs.fromParent(), 0) << "every folder is read by its path";
            } else if (budget == 4096) {
                EXPECT_EQ(fs.fromParent(), folders - 1) << "every folder but the root is read from its parent";
            }
        }
    }
}

// A read without its entries' access times: reading a subfolder moves its access time on, so a
// folder listed before and after that differs there.
DirReadResult withoutAccessTimes(DirReadResult read)
{
    for (RawEntry& entry : read.entries) {
        // Zeroes every access time, the one field that reading the subfolder itself changes.
        entry.accessedSec = 0;
    }
    return read;
}

// The same walk on a real tree: a folder read from its open parent and one read by its path, because
// the budget ran out, are listed alike.
TEST(DirectoryPrefetcherTest, RealFoldersReadFromTheirParentOrByPathAlike)
{
    const testing::TemporaryFolder folder;
    for (int a = 0; a < 5; ++a) {
        for (int b = 0; b < 3; ++b) {
            const std::string below = folder / ("a" + std::to_string(a) + "/b" + std::to_string(b) + "/c");
            std::filesystem::create_directories(below);
            std::ofstream(below + "/file") << std::string(static_cast<std::size_t>(a * 100 + b), 'x');
        }
    }
    const RealFileSystem fs;
    for (int budget : {0, 1, 2, 4096}) {
        SCOPED_TRACE("budget " + std::to_string(budget));
        DirectoryPrefetcher prefetcher(fs, 4, 4096, childFolders, budget);
        const std::map<std::string, DirReadResult> reads = walkAll(prefetcher, folder.path());
        // 36 folders: the root, 5 a folders, and for each of them 3 b folders with a c below.
        EXPECT_EQ(reads.size(), 1u + 5u * (1u + 3u * 2u));
        for (const auto& [path, read] : reads) {
            ASSERT_TRUE(read.isSuccess()) << path;
            // Compared with a direct read by path, access times aside.
            EXPECT_EQ(withoutAccessTimes(read), withoutAccessTimes(fs.readDirectory(path))) << path;
        }
        prefetcher.stop();
    }
}

TEST(DirectoryPrefetcherTest, WithoutReadersEveryReadHappensInTake)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).file("/r/a/f", 1).build();
    // A negative reader count is treated like zero.
    for (int readers : {0, -3}) {
        const testing::RecordingFileSystem fs(tree);
        std::atomic<int> subdirectoryCalls = 0;
        DirectoryPrefetcher prefetcher(fs, readers, 4096, [&](const FolderPlace& folder, const DirReadResult& result) {
            ++subdirectoryCalls;
            return childFolders(folder, result);
        });
        EXPECT_EQ(prefetcher.readerCount(), 0);
        auto root = prefetcher.requestTicket("/r");
        // A ticket not derived from a taken parent has an empty order, ahead of every ranked one.
        EXPECT_TRUE(root->order().empty());
        prefetcher.waitUntilIdle();
        // With no readers nothing is read until take.
        EXPECT_TRUE(fs.reads().empty()) << "nothing is read before the walk takes it";

        const DirReadResult result = prefetcher.take(*root);
        ASSERT_TRUE(result.isSuccess());
        EXPECT_EQ(result.entries.size(), 1u);
        // abandon with nothing read ahead leaves the next request and take working as before.
        prefetcher.abandon();
        auto child = prefetcher.requestTicket("/r/a");
        // Without readers no order is given, even to a child of a taken folder.
        EXPECT_TRUE(child->order().empty());
        EXPECT_TRUE(prefetcher.take(*child).isSuccess());

        EXPECT_EQ(fs.reads(), (std::vector<std::string> {"/r", "/r/a"}));
        // Every read ran on the calling thread.
        for (std::thread::id reader : fs.readingThreads()) {
            EXPECT_EQ(reader, std::this_thread::get_id());
        }
        // The subfolder callback only feeds read-ahead, so without readers it never runs.
        EXPECT_EQ(subdirectoryCalls, 0);
    }
}

TEST(DirectoryPrefetcherTest, ReadsAheadInWalkOrder)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1)
                                        .directory("/r/a/a1")
                                        .directory("/r/a/a2")
                                        .directory("/r/b")
                                        .directory("/r/c/c1/deep")
                                        .build();
    const testing::RecordingFileSystem fs(tree);
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    // The one reader reads the whole tree ahead, since the ready limit of 4096 is never reached.
    prefetcher.waitUntilIdle();

    // Depth first, last child first: the order in which the walk visits the folders.
    EXPECT_EQ(fs.reads(),
        (std::vector<std::string> {"/r", "/r/c", "/r/c/c1", "/r/c/c1/deep", "/r/b", "/r/a", "/r/a/a2", "/r/a/a1"}));
    // All eight folders wait as ready listings.
    EXPECT_EQ(prefetcher.readyCount(), 8);

    // The walk asks for a folder's subfolders once it has taken the folder.
    const DirReadResult rootRead = prefetcher.take(*root);
    EXPECT_EQ(rootRead, tree.readDirectory("/r"));
    // Taking a listing frees its slot.
    EXPECT_EQ(prefetcher.readyCount(), 7);
    const auto a = prefetcher.requestTicket("/r/a");
    // a, listed first under the root, gets top; b gets top - 1 and c top - 2, so c, the smallest,
    // was read first.
    EXPECT_EQ(a->order(), (std::vector<std::uint32_t> {top}));
    EXPECT_EQ(prefetcher.requestTicket("/r/b")->order(), (std::vector<std::uint32_t> {top - 1}));
    const auto c = prefetcher.requestTicket("/r/c");
    EXPECT_EQ(c->order(), (std::vector<std::uint32_t> {top - 2}));
    EXPECT_TRUE(prefetcher.take(*c).isSuccess());
    // A child's order is its parent's with its own rank appended: c1 is c's first subfolder.
    EXPECT_EQ(prefetcher.requestTicket("/r/c/c1")->order(), (std::vector<std::uint32_t> {top - 2, top}));
    EXPECT_TRUE(prefetcher.take(*a).isSuccess());
    // a2 is the second subfolder of a, so top - 1.
    EXPECT_EQ(prefetcher.requestTicket("/r/a/a2")->order(), (std::vector<std::uint32_t> {top, top - 1}));
    // Three taken (root, c and a): 8 - 3 = 5 remain.
    EXPECT_EQ(prefetcher.readyCount(), 5);
    EXPECT_EQ(fs.reads().size(), 8u) << "a finished read is handed over, not read again";
}

TEST(DirectoryPrefetcherTest, ReadsAheadInWalkOrderFarBelowTheRoot)
{
    // Orders this long differ only past their first levels.
    std::string deep = "/r";
    // Eleven levels d0 to d10 below /r, so the branch point lies twelve levels down.
    for (int level = 0; level < 11; ++level) {
        deep += "/d" + std::to_string(level);
    }
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1)
                                        .directory(deep + "/a/a1")
                                        .directory(deep + "/a/a2")
                                        .directory(deep + "/b")
                                        .directory(deep + "/c/c1")
                                        .build();
    const testing::RecordingFileSystem fs(tree);
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    prefetcher.waitUntilIdle();
    const std::vector<std::string> reads = fs.reads();
    // /r, the 11 levels and the 6 folders below the deepest: 18 reads.
    ASSERT_EQ(reads.size(), 18u);
    // The six after the deepest level must still come in walk order, though their orders share
    // their first eleven ranks.
    EXPECT_EQ(reads[11], deep);
    EXPECT_EQ(std::vector<std::string>(reads.begin() + 12, reads.end()),
        (std::vector<std::string> {
            deep + "/c", deep + "/c/c1", deep + "/b", deep + "/a", deep + "/a/a2", deep + "/a/a1"}));
}

TEST(DirectoryPrefetcherTest, ChildOrdersExtendTheParentOrder)
{
    const InMemoryFileSystem tree
        = VirtualFSBuilder("/r", 1).directory("/r/x/p").directory("/r/x/q").directory("/r/x/s").build();
    const testing::RecordingFileSystem fs(tree);
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    prefetcher.waitUntilIdle();
    // s, listed last, is read first.
    EXPECT_EQ(fs.reads(), (std::vector<std::string> {"/r", "/r/x", "/r/x/s", "/r/x/q", "/r/x/p"}));
    EXPECT_TRUE(prefetcher.take(*root).isSuccess());
    const auto x = prefetcher.requestTicket("/r/x");
    EXPECT_EQ(x->order(), (std::vector<std::uint32_t> {top}));
    EXPECT_TRUE(prefetcher.take(*x).isSuccess());
    // p, first under x, gets x's order extended by top.
    EXPECT_EQ(prefetcher.requestTicket("/r/x/p")->order(), (std::vector<std::uint32_t> {top, top}));
    EXPECT_EQ(prefetcher.requestTicket("/r/x/q")->order(), (std::vector<std::uint32_t> {top, top - 1}));
    EXPECT_EQ(prefetcher.requestTicket("/r/x/s")->order(), (std::vector<std::uint32_t> {top, top - 2}));
}

TEST(DirectoryPrefetcherTest, ABatchOfRequestsAnswersAsSingleRequestsDo)
{
    const InMemoryFileSystem tree
        = VirtualFSBuilder("/r", 1).directory("/r/a").directory("/r/b").directory("/elsewhere").build();
    for (int readers : {0, 1}) {
        const testing::RecordingFileSystem fs(tree);
        DirectoryPrefetcher prefetcher(fs, readers, 4096, childFolders);
        auto root = prefetcher.requestTicket("/r");
        EXPECT_TRUE(prefetcher.take(*root).isSuccess());
        prefetcher.waitUntilIdle();

        const std::string_view paths[] = {"/r/a", "/elsewhere", "/r/b"};
        // requestTickets takes several paths at once and returns the tickets in the same order.
        const std::vector<DirectoryPrefetcher::TicketPtr> tickets = prefetcher.requestTickets(paths);
        ASSERT_EQ(tickets.size(), 3u);
        for (std::size_t i = 0; i < tickets.size(); ++i) {
            EXPECT_EQ(tickets[i]->path(), paths[i]);
            EXPECT_TRUE(prefetcher.take(*tickets[i]).isSuccess()) << paths[i];
        }
        // Read ahead with the root's children's orders, or (without readers, or without read-ahead)
        // a fresh ticket ahead of everything.
        const auto order = [&](std::uint32_t rank) {
            return readers == 0 ? std::vector<std::uint32_t> {} : std::vector<std::uint32_t> {rank};
        };
        EXPECT_EQ(tickets[0]->order(), order(top));
        // /elsewhere is no subfolder of a taken folder, so its order stays empty.
        EXPECT_TRUE(tickets[1]->order().empty());
        EXPECT_EQ(tickets[2]->order(), order(top - 1));
        // /r, /r/a, /r/b and /elsewhere, each once.
        EXPECT_EQ(fs.reads().size(), 4u) << "every folder read once";
    }
}

TEST(DirectoryPrefetcherTest, ReadyLimitHoldsReadersBack)
{
    VirtualFSBuilder builder("/r", 1);
    for (const char* name : {"e0", "e1", "e2", "e3", "e4"}) {
        builder.ensureDirectory(std::string("/r/") + name);
    }
    const InMemoryFileSystem tree = builder.build();
    const testing::RecordingFileSystem fs(tree);
    // Three readers, but at most two listings may wait untaken.
    DirectoryPrefetcher prefetcher(fs, 3, 2, childFolders);

    auto root = prefetcher.requestTicket("/r");
    EXPECT_TRUE(prefetcher.take(*root).isSuccess());
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.readyCount(), 2);
    // The root and the two read ahead; the third reader stays idle.
    EXPECT_EQ(fs.reads().size(), 3u);

    // The two read ahead are the ones the walk visits first; taking one frees one slot.
    std::vector<DirectoryPrefetcher::TicketPtr> children;
    for (const char* path : {"/r/e0", "/r/e1", "/r/e2", "/r/e3", "/r/e4"}) {
        children.push_back(prefetcher.requestTicket(path));
    }
    // e4, listed last, is visited first, so it and e3 were the two read ahead; taking e4 lets one
    // more in, e2, next in walk order.
    EXPECT_TRUE(prefetcher.take(*children.back()).isSuccess());
    prefetcher.waitUntilIdle();
    EXPECT_EQ(prefetcher.readyCount(), 2);
    // Several readers: the two read ahead first may be recorded in either order.
    const std::vector<std::string> reads = fs.reads();
    ASSERT_EQ(reads.size(), 4u);
    EXPECT_EQ(std::set<std::string>(reads.begin() + 1, reads.begin() + 3), (std::set<std::string> {"/r/e3", "/r/e4"}));
    EXPECT_EQ(reads[3], "/r/e2");
}

TEST(DirectoryPrefetcherTest, AbandonDropsReadAheadStrictlyBelowAFolder)
{
    const InMemoryFileSystem tree
        = VirtualFSBuilder("/r", 1).directory("/r/a/b/c").directory("/r/ab/x").directory("/r/z").build();
    const testing::RecordingFileSystem fs(tree);
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    prefetcher.waitUntilIdle();
    // /r, /r/a, /r/a/b, /r/a/b/c, /r/ab, /r/ab/x and /r/z.
    ASSERT_EQ(fs.reads().size(), 7u);
    EXPECT_EQ(prefetcher.readyCount(), 7);
    EXPECT_TRUE(prefetcher.take(*root).isSuccess());
    const auto a = prefetcher.requestTicket("/r/a");
    const auto ab = prefetcher.requestTicket("/r/ab");
    const auto z = prefetcher.requestTicket("/r/z");
    EXPECT_TRUE(prefetcher.take(*a).isSuccess());
    // The root and /r/a taken: 7 - 2 = 5 remain.
    EXPECT_EQ(prefetcher.readyCount(), 5);

    // The walk has taken /r/a and will not walk it (counted already).
    prefetcher.abandon();
    EXPECT_EQ(prefetcher.readyCount(), 3) << "/r/a/b and /r/a/b/c give their slots back";

    // /r/ab shares the prefix text but is not below /r/a: still read ahead.
    EXPECT_TRUE(prefetcher.take(*ab).isSuccess());
    // Taking /r/ab hands over its read-ahead without reading it again.
    EXPECT_EQ(fs.reads().size(), 7u);
    EXPECT_EQ(prefetcher.readyCount(), 2) << "/r/ab/x and /r/z";

    // An abandoned folder is read afresh if the walk asks for it after all. Taking it drops the
    // read-ahead of /r/ab/x, which the walk did not ask for after taking /r/ab.
    auto b = prefetcher.requestTicket("/r/a/b");
    // An abandoned folder gets a fresh, empty order.
    EXPECT_TRUE(b->order().empty());
    EXPECT_TRUE(prefetcher.take(*b).isSuccess());
    prefetcher.waitUntilIdle();
    EXPECT_EQ(fs.reads().size(), 9u) << "/r/a/b and /r/a/b/c read again";
    EXPECT_EQ(prefetcher.readyCount(), 2) << "/r/z, and /r/a/b/c read ahead again";

    // Abandoning drops the read-ahead left below the folder taken last; what the walk has asked for
    // stays its own.
    prefetcher.abandon();
    EXPECT_EQ(prefetcher.readyCount(), 1);
    EXPECT_TRUE(prefetcher.take(*z).isSuccess());
    // Nothing left waiting once /r/z is taken.
    EXPECT_EQ(prefetcher.readyCount(), 0);
}

TEST(DirectoryPrefetcherTest, TheWalkReadsAFolderNoReaderHasStarted)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).directory("/r/a").directory("/other").build();
    // Reads are held until released, as releaseReads and releaseAll below let them go.
    const testing::RecordingFileSystem fs(tree, true);
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    fs.waitForReads(1); // the only reader is now busy with /r

    // Requested while the only reader is held in /r, so the walk's take must read /other itself.
    auto other = prefetcher.requestTicket("/other");
    // Reads are released only once the walk has started /other: released earlier, the reader could
    // finish /r and pick /other up first.
    std::thread releaser([&] {
        fs.waitForReads(2);
        fs.releaseReads(2);
    });
    EXPECT_TRUE(prefetcher.take(*other).isSuccess());
    releaser.join();
    const std::vector<std::string> reads = fs.reads();
    ASSERT_GE(reads.size(), 2u);
    // /other was read second, on the walk's own thread.
    EXPECT_EQ(reads[1], "/other");
    EXPECT_EQ(fs.readingThreads()[1], std::this_thread::get_id());

    fs.releaseAll();
    // The root is still being read by the reader, so take waits for that read instead of starting
    // another.
    EXPECT_TRUE(prefetcher.take(*root).isSuccess()) << "waits for the reader that has it";
    EXPECT_NE(fs.readingThreads()[0], std::this_thread::get_id());
}

// Holds every read of one folder until opened.
class GateFileSystem final : public testing::ForwardingFileSystem {
public:
    GateFileSystem(const FileSystem& inner, std::string gated)
        : ForwardingFileSystem(inner)
        , gated_(std::move(gated))
    {
    }
    DirReadResult readDirectory(const std::string& path) const override
    {
        // A read of the gated path marks itself waiting, wakes waitUntilHeld and blocks until
        // open; other paths pass straight through.
        if (path == gated_) {
            std::unique_lock lock(mutex_);
            waiting_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return open_; });
        }
        return inner().readDirectory(path);
    }
    void waitUntilHeld() const
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return waiting_; });
    }
    // Once opened the gate stays open for every later read of the path.
    void open() const
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }

private:
    const std::string gated_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable bool waiting_ = false;
    mutable bool open_ = false;
};

TEST(DirectoryPrefetcherTest, AFolderTheWalkReadsItselfDropsTheReadAheadItDidNotAskFor)
{
    const InMemoryFileSystem tree
        = VirtualFSBuilder("/r", 1).directory("/r/c1").directory("/r/c2").directory("/other").build();
    const testing::RecordingFileSystem recording(tree);
    const GateFileSystem fs(recording, "/r/c2");
    DirectoryPrefetcher prefetcher(fs, 1, 4096, childFolders);
    auto root = prefetcher.requestTicket("/r");
    fs.waitUntilHeld(); // the only reader now holds /r/c2, the first child the walk visits
    EXPECT_TRUE(prefetcher.take(*root).isSuccess());
    auto c2 = prefetcher.requestTicket("/r/c2"); // but not /r/c1

    // /other is read by the walk itself, the reader being busy; taking it drops /r/c1.
    auto other = prefetcher.requestTicket("/other");
    EXPECT_TRUE(prefetcher.take(*other).isSuccess());
    EXPECT_EQ(recording.readingThreads().back(), std::this_thread::get_id());
    fs.open();
    EXPECT_TRUE(prefetcher.take(*c2).isSuccess());
    prefetcher.waitUntilIdle();
    // /r/c1 was dropped before any read of it, and /r/c2 was read only once, by the held reader.
    EXPECT_EQ(recording.reads(), (std::vector<std::string> {"/r", "/other", "/r/c2"}));
}

TEST(DirectoryPrefetcherTest, StopLetsTheCurrentReadFinishAndQueuesNothing)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).directory("/r/a").directory("/r/b").build();
    // Reads wait until released.
    const testing::RecordingFileSystem fs(tree, true);
    {
        DirectoryPrefetcher prefetcher(fs, 2, 4096, childFolders);
        auto root = prefetcher.requestTicket("/r");
        fs.waitForReads(1);
        // stop while the first reader is inside /r.
        prefetcher.stop();
        fs.releaseAll();
        // The read under way still finishes and is handed over.
        const DirReadResult result = prefetcher.take(*root);
        EXPECT_EQ(result, tree.readDirectory("/r"));
        prefetcher.waitUntilIdle();
    } // joins every reader
    // After stop, the subfolders of /r were never queued, so /r is the only read.
    EXPECT_EQ(fs.reads(), std::vector<std::string> {"/r"});
}

// Records, for every read, whether it ran on the walk's thread and at what scheduling priority.
class PriorityRecordingFileSystem final : public testing::ForwardingFileSystem {
public:
    using ForwardingFileSystem::ForwardingFileSystem;
    // getpriority with PRIO_PROCESS and a thread id gives that thread's nice value on Linux, so
    // each read records the niceness of the thread it ran on.
    DirReadResult readDirectory(const std::string& path) const override
    {
        {
            std::lock_guard lock(mutex_);
            niceness_.emplace_back(std::this_thread::get_id(), ::getpriority(PRIO_PROCESS, ::gettid()));
        }
        return inner().readDirectory(path);
    }
    std::vector<std::pair<std::thread::id, int>> niceness() const
    {
        std::lock_guard lock(mutex_);
        return niceness_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::pair<std::thread::id, int>> niceness_;
};

TEST(DirectoryPrefetcherTest, ReadersRunOneStepNicerThanTheWalk)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).directory("/r/a/b").directory("/r/c").build();
    const PriorityRecordingFileSystem fs(tree);
    // On a thread of its own, so that nothing here changes the test runner's priority.
    std::thread walk([&] {
        const int walkNiceness = ::getpriority(PRIO_PROCESS, ::gettid());
        // 19 is the highest nice value on Linux; a walk already too close to it cannot show
        // readers readerNiceness nicer, so the check is skipped.
        if (walkNiceness + DirectoryPrefetcher::readerNiceness > 19) {
            return; // already as nice as a thread can be
        }
        DirectoryPrefetcher prefetcher(fs, 2, 4096, childFolders);
        EXPECT_EQ(walkAll(prefetcher, "/r").size(), 4u);
        prefetcher.stop();
        const auto reads = fs.niceness();
        ASSERT_EQ(reads.size(), 4u);
        for (const auto& [thread, niceness] : reads) {
            const bool onWalk = thread == std::this_thread::get_id();
            // Reads on the walk's thread keep its niceness; reader threads add readerNiceness.
            EXPECT_EQ(niceness, onWalk ? walkNiceness : walkNiceness + DirectoryPrefetcher::readerNiceness);
        }
        EXPECT_EQ(::getpriority(PRIO_PROCESS, ::gettid()), walkNiceness) << "the walk keeps its priority";
    });
    walk.join();
}

// Walks a tree the way the scan does, with many readers, and checks that every folder is handed over
// exactly once with the same listing a direct read gives.
TEST(DirectoryPrefetcherTest, ManyReadersHandEveryFolderOverOnce)
{
    // 373 folders: the root, 12 t, 72 u and 288 v.
    VirtualFSBuilder builder("/", 1);
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 6; ++b) {
            for (int c = 0; c < 4; ++c) {
                builder.addFile(
                    "/t" + std::to_string(a) + "/u" + std::to_string(b) + "/v" + std::to_string(c) + "/f", 1);
            }
        }
    }
    const InMemoryFileSystem tree = builder.build();
    // From a ready limit of one, where readers wait at nearly every step, up to one never reached.
    for (int maxReady : {1, 8, 4096}) {
        const testing::RecordingFileSystem fs(tree);
        DirectoryPrefetcher prefetcher(fs, 8, maxReady, childFolders);
        std::vector<std::pair<std::string, DirectoryPrefetcher::TicketPtr>> stack;
        stack.emplace_back("/", prefetcher.requestTicket("/"));
        std::multiset<std::string> visited;
        while (!stack.empty()) {
            auto [path, ticket] = std::move(stack.back());
            stack.pop_back();
            DirReadResult result = prefetcher.take(*ticket);
            ASSERT_EQ(result, tree.readDirectory(path)) << path;
            visited.insert(path);
            for (const std::string& child : childPaths(path, result)) {
                stack.emplace_back(child, prefetcher.requestTicket(child));
            }
            // Handed back to be freed by a reader, as the scan walk does.
            prefetcher.recycle(std::move(result), std::move(ticket));
        }
        prefetcher.stop();
        EXPECT_EQ(visited.size(), tree.dirs().size());
        // A multiset keeps duplicates, so equal sizes mean no folder was visited twice.
        EXPECT_EQ(std::set<std::string>(visited.begin(), visited.end()).size(), visited.size());
        // The reads match the folder count, so no folder was read twice behind the walk's back
        // either.
        EXPECT_EQ(fs.reads().size(), tree.dirs().size()) << "no folder is read twice";
    }
}

} // namespace
} // namespace bytemere
