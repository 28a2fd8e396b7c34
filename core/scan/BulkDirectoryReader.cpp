#include "core/scan/BulkDirectoryReader.h"

#include "core/platform/DirectoryStream.h"
#include "core/platform/FileStatus.h"
#include "core/platform/LargePages.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <system_error>
#include <utility>

namespace bytemere {

void applyStatus(RawEntry& entry, const platform::FileStatus& status)
{
    entry.objType = status.kind;
    entry.fileID = status.inode;
    entry.createdSec = status.createdSec;
    entry.modifiedSec = status.modifiedSec;
    entry.accessedSec = status.accessedSec;
    entry.linkCount = status.linkCount;
    entry.logicalSize = status.logicalSize;
    entry.allocatedSize = status.allocatedSize;
    entry.dev = status.device;
}

namespace {

std::span<std::byte> threadBuffer()
{
    constexpr std::size_t size = platform::DirectoryStream::preferredBufferSize;
    thread_local std::unique_ptr<std::byte[]> buffer = std::make_unique_for_overwrite<std::byte[]>(size);
    return {buffer.get(), size};
}

[[noreturn]] void fail(int error)
{
    throw std::system_error(error != 0 ? error : EIO, std::generic_category());
}

struct Tally {
    std::size_t vanished = 0;
    std::size_t refused = 0;
    bool stopped = false;
};

// How many entries are described between two looks at whether the read is still wanted: a look
// costs an atomic load, a statx about a microsecond.
constexpr std::size_t stopCheckInterval = 64;

bool stopRequested(const WorkSharing* sharing)
{
    return sharing != nullptr && sharing->stopRequested();
}

// Describes the entries at `indices`, in that order, unless the read stops being wanted.
Tally describeEntries(
    int fd, std::vector<RawEntry>& entries, std::span<const std::uint32_t> indices, const WorkSharing* sharing)
{
    Tally tally;
    for (std::size_t position = 0; position < indices.size(); ++position) {
        if (position % stopCheckInterval == 0 && stopRequested(sharing)) {
            tally.stopped = true;
            return tally;
        }
        RawEntry& entry = entries[indices[position]];
        platform::SysResult<platform::FileStatus> status = platform::statEntry(fd, entry.name.c_str());
        if (!status) {
            entry.entryError = status.error();
            tally.vanished += status.error() == ENOENT;
            tally.refused += status.error() == EACCES;
            continue;
        }
        applyStatus(entry, *status);
    }
    return tally;
}

// One folder's describing in pieces of consecutive inode order, so that every thread still reads
// the disk in inode order. Each entry is written by the one thread that claimed its piece, and the
// owner reads the entries only once every claimed piece is reported done.
class DescribeTask final : public SharedTask {
public:
    DescribeTask(
        int fd, std::vector<RawEntry>& entries, std::span<const std::uint32_t> order, const WorkSharing& sharing)
        : fd_(fd)
        , entries_(entries)
        , order_(order)
        , sharing_(sharing)
    {
    }

    void help() override
    {
        for (;;) {
            const std::size_t first = next_.fetch_add(pieceSize, std::memory_order_relaxed);
            if (first >= order_.size()) {
                return;
            }
            const std::size_t count = std::min(pieceSize, order_.size() - first);
            // A piece left undescribed once the read is no longer wanted still counts as done.
            const Tally tally = describeEntries(fd_, entries_, order_.subspan(first, count), &sharing_);
            vanished_.fetch_add(tally.vanished, std::memory_order_relaxed);
            refused_.fetch_add(tally.refused, std::memory_order_relaxed);
            if (tally.stopped) {
                stopped_.store(true, std::memory_order_relaxed);
            }
            if (done_.fetch_add(count, std::memory_order_acq_rel) + count == order_.size()) {
                done_.notify_all();
            }
        }
    }

    [[nodiscard]] bool exhausted() const override { return next_.load(std::memory_order_relaxed) >= order_.size(); }

    // Waits until every piece is described; for the owner, once it has stopped claiming.
    [[nodiscard]] Tally finish()
    {
        for (std::size_t done = done_.load(std::memory_order_acquire); done != order_.size();
             done = done_.load(std::memory_order_acquire)) {
            done_.wait(done, std::memory_order_acquire);
        }
        return Tally {vanished_.load(std::memory_order_relaxed), refused_.load(std::memory_order_relaxed),
            stopped_.load(std::memory_order_relaxed)};
    }

private:
    // About a millisecond of statx on a warm cache: claims are rare, and the last piece is short.
    static constexpr std::size_t pieceSize = 1024;

    const int fd_;
    std::vector<RawEntry>& entries_;
    const std::span<const std::uint32_t> order_;
    const WorkSharing& sharing_;
    std::atomic<std::size_t> next_ {0};
    std::atomic<std::size_t> done_ {0};
    std::atomic<std::size_t> vanished_ {0};
    std::atomic<std::size_t> refused_ {0};
    std::atomic<bool> stopped_ {false};
};

} // namespace

std::vector<RawEntry> BulkDirectoryReader::readEntries(int fd) const
{
    std::uint64_t selfInode = 0;
    return readEntriesOf(fd, nullptr, selfInode);
}

std::vector<RawEntry> BulkDirectoryReader::readEntriesOf(int fd, WorkSharing* sharing, std::uint64_t& selfInode) const
{
    std::vector<RawEntry> entries = listNames(fd, &selfInode, sharing);
    describe(fd, entries, sharing);
    return entries;
}

std::vector<RawEntry> BulkDirectoryReader::listNames(int fd, std::uint64_t* selfInode, const WorkSharing* sharing)
{
    // The names go to this thread's compact buffers first, so that the entry list is allocated once
    // at its final size: growing a list of a million entries step by step copies it over and over.
    struct Listed {
        std::uint64_t inode;
        std::uint32_t nameLength; // one name fits in the batch buffer
        ObjType kind;
    };
    thread_local std::vector<Listed> listed;
    thread_local std::string names;
    listed.clear();
    names.clear();
    platform::DirectoryStream stream(fd, threadBuffer());
    while (std::optional<platform::DirectoryName> name = stream.next()) {
        names += name->name;
        listed.push_back(Listed {name->inode, static_cast<std::uint32_t>(name->name.size()), name->kind});
        if (listed.size() % 4096 == 0 && stopRequested(sharing)) {
            fail(ECANCELED);
        }
    }
    if (stream.error() != 0) {
        fail(stream.error());
    }
    if (selfInode != nullptr) {
        *selfInode = stream.selfInode();
    }
    std::vector<RawEntry> entries;
    entries.reserve(listed.size());
    platform::preferLargePages(entries.data(), listed.size() * sizeof(RawEntry));
    std::size_t nameStart = 0;
    for (std::size_t index = 0; index < listed.size(); ++index) {
        if (index % 4096 == 0 && stopRequested(sharing)) {
            fail(ECANCELED);
        }
        RawEntry& entry = entries.emplace_back();
        entry.name.assign(names, nameStart, listed[index].nameLength);
        entry.objType = listed[index].kind;
        entry.fileID = listed[index].inode;
        nameStart += listed[index].nameLength;
    }
    if (listed.capacity() > sharedFrom) {
        // A large folder's buffers are kept no longer than its read.
        listed = {};
        names = {};
    }
    return entries;
}

void BulkDirectoryReader::describe(int fd, std::vector<RawEntry>& entries, WorkSharing* sharing)
{
    if (entries.empty()) {
        return;
    }
    if (stopRequested(sharing)) {
        fail(ECANCELED);
    }
    // Pairs rather than indices into the entries: sorting them reads no entry, which for a large
    // folder is most of the sorting time.
    thread_local std::vector<std::pair<std::uint64_t, std::uint32_t>> byInode;
    byInode.resize(entries.size());
    for (std::uint32_t index = 0; index < entries.size(); ++index) {
        byInode[index] = {entries[index].fileID, index};
    }
    std::sort(byInode.begin(), byInode.end());
    thread_local std::vector<std::uint32_t> order;
    order.resize(entries.size());
    std::transform(byInode.begin(), byInode.end(), order.begin(), [](const auto& item) { return item.second; });
    if (byInode.capacity() > sharedFrom) {
        // Only a large folder needs the pairs for long; the order is kept for the next folder.
        byInode = {};
    }

    Tally tally;
    if (sharing != nullptr && entries.size() >= sharedFrom) {
        auto task = std::make_shared<DescribeTask>(fd, entries, order, *sharing);
        sharing->offer(task);
        task->help();
        sharing->withdraw(*task);
        tally = task->finish();
    } else {
        tally = describeEntries(fd, entries, order, sharing);
    }
    if (tally.stopped) {
        fail(ECANCELED);
    }

    if (tally.refused == entries.size()) {
        fail(EACCES);
    }
    if (tally.vanished != 0) {
        std::erase_if(entries, [](const RawEntry& entry) { return entry.entryError == ENOENT; });
    }
}

} // namespace bytemere
