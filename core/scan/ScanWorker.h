// The walk of one scan: reads, classifies and sizes a tree depth first and sends the changes in batches.
#pragma once

#include "core/scan/DirIdentity.h"
#include "core/scan/DirectoryPrefetcher.h"
#include "core/scan/EventStream.h"
#include "core/scan/FileSystem.h"
#include "core/scan/IdentitySet.h"
#include "core/scan/InternedTexts.h"
#include "core/scan/ScanOptions.h"
#include "core/taxonomy/Classification.h"
#include "core/taxonomy/PathClassifier.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bytemere {

// Lives on the scan's own thread and is touched by nothing else, so it takes no lock. Folder totals
// sit in a vector of nodes indexed by folder id; the stack of steps is explicit, so neither the walk
// nor releasing the tree recurses.
//
// Events: pairs of snapshot and progress, at most one pair per 4096 examined entries or 80 ms; then
// a last snapshot when anything is pending, one progress and `finished`. A root that is missing or
// not a folder gives a single `failed` event instead.
class ScanWorker {
public:
    // Folder ids run from 0 to 4294967294; a scan with more folders leaves the rest out.
    static constexpr std::uint32_t maxFolderCount = 4294967295u;
    static constexpr std::int64_t flushEntryCount = 4096;
    static constexpr std::chrono::milliseconds flushInterval {80};
    static constexpr int maxReadyReads = 4096;
    // Entries walked between two looks at the stop request.
    static constexpr std::size_t stopCheckInterval = 256;

    ScanWorker(std::string rootPath, ScanOptions options, const FileSystem& fileSystem,
        const PathClassifier& classifier, EventSender sender, std::stop_token stop);
    ScanWorker(const ScanWorker&) = delete;
    ScanWorker& operator=(const ScanWorker&) = delete;
    ~ScanWorker();

    // Runs the whole scan and sends every event; the caller finishes the stream.
    void run();

    // `path` without "." and ".." components, repeated or trailing separators.
    [[nodiscard]] static std::string standardizedPath(std::string_view path);
    // Whether the walk reads the folder an entry names.
    [[nodiscard]] static bool shouldDescend(
        const RawEntry& entry, std::string_view childPath, const ScanOptions& options);
    // The names of the folders a finished read leads the walk into, in entry order: what the
    // prefetcher reads ahead.
    [[nodiscard]] static std::vector<std::string> prefetchCandidates(
        const FolderPlace& folder, const DirReadResult& read, const ScanOptions& options, std::uint64_t rootDev);
    // The text after the last "."; none without a ".", for a leading-only "." or a trailing ".".
    [[nodiscard]] static std::optional<std::string_view> nameExtension(std::string_view name);
    // The category of `own.inheriting(folder)`, without copying a rule id: the walk needs only this
    // for most files.
    [[nodiscard]] static FileCategory inheritedCategory(const Classification& own, const Classification& folder);

private:
    static constexpr std::uint32_t noParent = maxFolderCount;

    struct Node {
        NodeFlags flags {};
        bool dirty = false;
        bool removed = false; // gone before it was read: left out of the tree
        bool countedInParent = false; // read (or counted by its blocks alone), so its parent holds it
        std::int32_t totalCount = 0;
        std::int64_t ownBytes = 0;
        std::int64_t totalBytes = 0;
        std::int64_t newestMtimeSec = 0;
        std::array<std::int64_t, fileCategoryCount> bytesByCategory {};
        std::array<std::int64_t, stratumCount> bytesByStratum {};
        // The rule that matched the folder itself, interned in `ruleIDs_`: a node owns nothing, so
        // the tree is let go of without visiting every node again.
        const std::string* ruleID = nullptr;
    };

    // Every folder's node by id, in chunks that never move: a growing tree is never copied. A chunk
    // is one large page of address space whose nodes are made as they are added, so a small tree
    // touches little memory and a large one takes one page fault per large page instead of one per
    // 4 KiB, which on some virtual machines costs more than filling the nodes.
    class NodeStore {
    public:
        NodeStore() = default;
        NodeStore(const NodeStore&) = delete;
        NodeStore& operator=(const NodeStore&) = delete;
        ~NodeStore();
        Node& operator[](std::uint32_t id) { return chunks_[id / chunkSize][id % chunkSize]; }
        Node& emplace_back();

    private:
        static constexpr std::size_t chunkBytes = std::size_t {1} << 21;
        static constexpr std::uint32_t chunkSize = chunkBytes / sizeof(Node);
        std::vector<Node*> chunks_;
        std::uint32_t size_ = 0;
    };

    struct Step {
        enum class Kind : std::uint8_t { visit, complete };
        Kind kind = Kind::complete;
        std::uint32_t node = 0;
        // For a visit: the folder's classification after inheriting, which its entries inherit from;
        // its name (the whole path for the root), its depth below the root and its read.
        Classification classification {};
        std::string name {};
        std::uint32_t depth = 0;
        DirectoryPrefetcher::TicketPtr ticket {};
        // The blocks the folder occupies itself and its modification time, as its entry gave them.
        std::int64_t folderBytes = 0;
        std::int64_t modifiedSec = 0;
    };

    // What the entries of one folder add to it and to each of its ancestors.
    struct Contribution {
        std::int64_t bytes = 0;
        std::int64_t count = 0;
        std::int64_t newestMtimeSec = 0;
        bool any = false;
        std::array<std::int64_t, fileCategoryCount> bytesByCategory {};
        std::array<std::int64_t, stratumCount> bytesByStratum {};

        void add(const Contribution& other);
    };

    // The existence test handed to the classifier. A rule's confirming file is most often a
    // sibling of the folder being classified ("../package.json"), so an entry of the folder being
    // walked: a name listed there, cleanly and as anything but a link, exists without asking the
    // disk again. Links, unlisted names and paths elsewhere go to the file system.
    class ExistsTest {
    public:
        explicit ExistsTest(const FileSystem& fileSystem)
            : fileSystem_(&fileSystem)
        {
        }
        // The folder whose listing answers, until the next call: the first `size` bytes of `path`,
        // read at each question, since the text grows and shrinks meanwhile; nullptr for none.
        void setFolder(const std::string* path, std::size_t size, const std::vector<RawEntry>* entries);
        bool operator()(std::string_view path) const;

    private:
        [[nodiscard]] const RawEntry* listed(std::string_view name) const;

        const FileSystem* fileSystem_;
        const std::string* folder_ = nullptr;
        std::size_t folderSize_ = 0;
        const std::vector<RawEntry>* entries_ = nullptr;
        // The names of a large folder, built on its first question.
        mutable std::unordered_map<std::string_view, const RawEntry*> names_;
        mutable bool indexed_ = false;
    };

    void visit(Step& step);
    void walkFolder(const Step& step, const DirReadResult& read);
    // Makes `path_` the path of the step's folder, whose parent's path it holds at its start.
    void enterFolder(const Step& step);
    // Tickets for the folders pushed from stack_[firstChildStep] on, asked for together.
    void requestChildTickets(std::size_t firstChildStep);
    // `rootPath` is the root's path, and empty for every other folder.
    std::uint32_t makeNode(std::uint32_t parent, std::string_view name, std::string_view rootPath, NodeFlags flags);
    // A folder's totals reach its ancestors lazily, so that a deep folder costs its own update and not
    // one per ancestor: what the folder at `depth` on the walk's path takes in waits in pending_ at
    // that depth, and moves one level up when another folder takes the place or at a flush, which
    // passes everything up to the root before reading the totals.
    void addToChain(std::uint32_t depth, const Contribution& contribution);
    // Passes what waits deeper than `depth` up to the folder at `depth`.
    void collapsePending(std::uint32_t depth);
    void addToNode(std::uint32_t id, const Contribution& contribution);
    // A folder's own blocks, in its own category and the stratum of its modification time.
    void addFolderBlocks(
        Contribution& contribution, FileCategory category, std::int64_t bytes, std::int64_t modifiedSec) const;
    // Counts the blocks of a folder whose entries add nothing: one that could not be read or is
    // never read.
    void countBlocksOnly(
        std::uint32_t folder, std::uint32_t depth, FileCategory category, std::int64_t bytes, std::int64_t modifiedSec);
    void markDirty(std::uint32_t id);
    bool isPackage(std::string_view extension);
    void flushIfDue();
    void flush(bool final);
    void emitProgress();

    const std::string rootURLPath_;
    const ScanOptions options_;
    const FileSystem& fileSystem_;
    const PathClassifier& classifier_;
    const EventSender sender_;
    const std::stop_token stop_;
    ExistsTest exists_;
    std::int64_t refDateSec_ = 0;

    std::unique_ptr<DirectoryPrefetcher> prefetcher_;
    std::uint32_t nextID_ = 0;
    // Every rule id a folder has matched, once each (few distinct ones in any scan).
    InternedTexts ruleIDs_;
    NodeStore nodes_;
    std::uint64_t rootDev_ = 0;
    IdentitySet hardLinks_; // multiply linked files already counted, by device and inode
    IdentitySet visitedDirs_;
    std::vector<Step> stack_;

    std::vector<DirRecord> pendingNewDirs_;
    std::vector<std::uint32_t> dirtyIDs_; // each id once, guarded by Node::dirty
    std::vector<FileRecord> pendingNotable_;
    std::vector<std::uint32_t> pendingRemovedDirs_;

    std::int64_t entriesSeen_ = 0;
    std::int64_t bytesSeen_ = 0;
    std::int64_t entriesSinceFlush_ = 0;
    // The folder walked last and the deepest common ancestor of those walked since the last progress
    // event, by their depths: both lie on the path in `path_`.
    std::optional<std::uint32_t> currentDepth_;
    std::optional<std::uint32_t> windowDepth_;
    std::chrono::steady_clock::time_point lastFlush_;

    // The path of the folder walked last, with the name of the entry being looked at while it is
    // walked; pathEnds_[d] is where the path of its ancestor at depth d ends. A folder's path is
    // made from its parent's by adding its name, so a step costs its name however deep it lies.
    std::string path_;
    std::vector<std::size_t> pathEnds_;
    // What the classifier knows of each of those folders' paths, by depth; their ids, and what they
    // took in that their ancestors have not yet (see addToChain).
    std::vector<FolderTraits> traits_;
    std::vector<std::uint32_t> chainIDs_;
    std::vector<Contribution> pending_;
    std::uint32_t pendingDepth_ = 0;
    std::vector<std::string_view> childNames_; // reused for every folder's ticket requests
    std::string lowerExtension_; // reused for the package test
};

} // namespace bytemere
