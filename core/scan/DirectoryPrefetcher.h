// Reads folders ahead of the scan walk, on reader threads, in the order the walk will want them.
#pragma once

#include "core/scan/DirReadResult.h"
#include "core/scan/FileSystem.h"
#include "core/scan/FolderPlace.h"
#include "core/scan/WorkSharing.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace bytemere {

// The walk asks for a ticket when it pushes a folder and takes the ticket when it visits the folder.
// Readers read folders in increasing ticket order; a finished read queues the subfolders it leads to
// (read-ahead), ranked so that reading in order is reading in walk order, depth first. At most
// `maxReady` finished reads wait untaken (reads in flight included), which bounds the memory
// read-ahead can hold.
//
// A finished read carries its subfolders' tickets; when the walk takes it, they become the walk's
// own, to be found by name when it asks for the subfolders it pushes, as it does right after taking
// their parent. A ticket knows its folder by its place (its parent's place and its name), so that
// read-ahead deep in a tree costs names, not whole paths. Asking for a folder so needs no lock unless it was not read
// ahead; read-ahead the walk has not asked for by the time it takes the next folder is dropped.
//
// One mutex guards the shared state; the file system and the subdirectories function are only ever
// called outside it, and the walk takes a finished read without it. The walk never waits for a read
// that has not started: it reads such a folder itself. With no reader threads every read happens
// in `take`.
//
// Wake-ups are targeted, because a folder read from a warm cache takes only a few microseconds and a
// wake-up of every thread per read would cost more than the reads: readers wait on one condition
// and are woken one at a time (a woken reader that leaves work behind wakes the next one); the walk
// waits on another, and only a read of the very ticket it waits for wakes it.
//
// A read that offers part of a large folder's work (WorkSharing) is helped by the readers that have
// nothing to read, and by the walk while it waits for that read.
//
// A folder whose read leads to subfolders stays open, when the file system allows it, until the last
// of those subfolders has been read from it (or dropped), so that their reads need not walk the whole
// path again. At most `maxOpenFolders` folders are held open at once; past that a subfolder is read
// by its path, as it is without read-ahead.
class DirectoryPrefetcher final : private WorkSharing {
    // One open folder shared by the tickets of its subfolders; closed, and its place in the budget
    // given back, when the last of them lets go.
    class HeldFolder;

public:
    // The names of the subfolders that a finished read of a folder leads to, in the folder's entry order.
    using Subdirectories = std::function<std::vector<std::string>(const FolderPlace& folder, const DirReadResult&)>;

    // The folders held open at once by default: far below the process's descriptor limit.
    static constexpr int defaultMaxOpenFolders = 256;

    class Ticket {
    public:
        Ticket(std::shared_ptr<const FolderPlace> place, std::vector<std::uint32_t> order);
        [[nodiscard]] const FolderPlace& place() const { return *place_; }
        // The folder's whole path, built on each call.
        [[nodiscard]] std::string path() const { return place_->path(); }
        // Read-ahead rank: lexicographic, a proper prefix first, the empty order before all others.
        [[nodiscard]] const std::vector<std::uint32_t>& order() const { return order_; }

    private:
        friend class DirectoryPrefetcher;
        enum class State : std::uint8_t { pending, reading, done, taken, abandoned };

        const std::shared_ptr<const FolderPlace> place_;
        const std::vector<std::uint32_t> order_;
        // The open folder this ticket's folder is an entry of, while its read has not begun; owned by
        // the thread that reads the ticket once it has begun.
        std::shared_ptr<const HeldFolder> parent_;
        // The identity the parent's listing gave the folder, when the folder lies on the parent's
        // device; never changes once the ticket is published.
        std::optional<DirIdentity> listed_;
        // Changed under the prefetcher's mutex, except that the walk takes a done ticket without it
        // (only the walk ever moves a ticket it holds out of done).
        std::atomic<State> state_ {State::pending};
        // While done: written under the mutex before the state says so, then the walk's.
        DirReadResult result_;
        // The read-ahead tickets of the folder's subfolders, in entry order: written by the thread
        // that reads the folder before the state says done; the walk's once it takes the ticket.
        std::vector<std::shared_ptr<Ticket>> children_;
        // The threads whose heaps hold the ticket and its read: a reader's number, or `byWalk`.
        // `madeBy_` never changes once the ticket is published; `readBy_` is set, under the
        // mutex, when a reader starts the read.
        static constexpr std::uint32_t byWalk = std::numeric_limits<std::uint32_t>::max();
        std::uint32_t madeBy_ = byWalk;
        std::uint32_t readBy_ = byWalk;
    };
    using TicketPtr = std::shared_ptr<Ticket>;

    // How many steps nicer than the calling thread the readers run. With more threads than cores,
    // the walk (which paces the scan, and takes reads only in its own order) would otherwise wait
    // for a core behind its own readers, while the reads it needs next are already done.
    static constexpr int readerNiceness = 1;

    // Starts max(readerCount, 0) reader threads ("bm-reader-N"), which run `readerNiceness` steps
    // nicer than the calling thread. `fileSystem` must outlive the prefetcher.
    // Once `stop` is requested, reads in progress give up between entries (the file system is told
    // through WorkSharing::stopRequested); what they return then is not to be used.
    DirectoryPrefetcher(const FileSystem& fileSystem, int readerCount, int maxReady, Subdirectories subdirectories,
        int maxOpenFolders = defaultMaxOpenFolders, std::stop_token stop = {});
    // Stops and joins the readers; a read in progress completes first.
    ~DirectoryPrefetcher() override;
    DirectoryPrefetcher(const DirectoryPrefetcher&) = delete;
    DirectoryPrefetcher& operator=(const DirectoryPrefetcher&) = delete;

    // A ticket for a folder the walk has just pushed, known by its path: the read-ahead one when the
    // folder is a subfolder of the folder taken last and was read ahead, else a new ticket that goes
    // ahead of all read-ahead work. Each read-ahead ticket is handed out once. Called by the walk only.
    [[nodiscard]] TicketPtr requestTicket(const std::string& path);

    // requestTicket for each path in turn, with at most one trip through the lock.
    [[nodiscard]] std::vector<TicketPtr> requestTickets(std::span<const std::string_view> paths);

    // As requestTickets for the subfolders of the folder taken last, known by their names: the walk
    // pushes them together right after taking their parent. Only after a `take`.
    [[nodiscard]] std::vector<TicketPtr> requestChildTickets(std::span<const std::string_view> names);

    // The read of the ticket's folder; blocks only while a reader is reading it. Each ticket is taken
    // exactly once, and never after it was abandoned. Drops the read-ahead of the previously taken
    // folder's subfolders that the walk has not asked for. Called by the walk only.
    [[nodiscard]] DirReadResult take(Ticket& ticket);

    // Drops read-ahead work strictly below the folder the walk took last, which it will not walk.
    void abandon();

    // Gives a taken read and its ticket back once the walk is done with them, so that the readers
    // that allocated them free them: freeing memory that another thread allocated takes that
    // thread's heap lock, which would hold up the walk (it paces the scan) and, among readers,
    // make each one wait for the others. Called by the walk only; without readers both are freed
    // at once.
    void recycle(DirReadResult read, TicketPtr ticket);

    // Ends read-ahead: queued work is dropped and the readers end after their current read.
    void stop();

    [[nodiscard]] int readerCount() const { return readerCount_; }

    // Finished reads not yet taken or abandoned.
    [[nodiscard]] int readyCount() const;

    // Blocks until every reader waits for work, with nothing readable queued or the ready limit
    // reached; returns at once without readers or after stop. Lets tests observe a settled state.
    void waitUntilIdle() const;

private:
    // Folders that may still be held open; shared with the held folders, which may outlive the
    // prefetcher inside tickets.
    using OpenBudget = std::shared_ptr<std::atomic<int>>;

    // Tickets waiting for a reader, as a binary min-heap by order.
    class TicketHeap {
    public:
        void push(TicketPtr ticket);
        [[nodiscard]] TicketPtr popMin();
        [[nodiscard]] bool empty() const { return items_.empty(); }
        void clear() { items_.clear(); }

    private:
        // The ticket with the first levels of its (never changing) order, and a view of the rest, so
        // that comparing two items seldom reaches memory outside the heap: the heap is searched with
        // the lock held. One cache line.
        struct Item {
            static constexpr std::size_t headLevels = 8;
            std::array<std::uint32_t, headLevels> head {};
            std::span<const std::uint32_t> order;
            TicketPtr ticket;
        };
        static bool later(const Item& a, const Item& b);
        std::vector<Item> items_;
    };

    // What the walk is done with, to be freed by the one thread whose heap it came from.
    struct Spent {
        std::vector<DirReadResult> reads;
        std::vector<TicketPtr> tickets;
        [[nodiscard]] std::size_t size() const { return reads.size() + tickets.size(); }
        // Moves everything of `other` here and leaves it empty; frees nothing.
        void take(Spent& other);
        // Exchanges contents, so that emptied vectors keep their room for the next batch.
        void swap(Spent& other) noexcept;
        // Frees what is held; the vectors keep their room.
        void clear();
    };

    void offer(std::shared_ptr<SharedTask> task) override;
    void withdraw(const SharedTask& task) override;
    [[nodiscard]] bool stopRequested() const override { return stop_.stop_requested(); }
    // An offered task with pieces left, dropping the exhausted ones; lock held.
    [[nodiscard]] std::shared_ptr<SharedTask> offeredTask();
    // Helps with an offered task, letting go of the lock meanwhile; false, with nothing done, when
    // none is offered. Lock held on entry and on return.
    bool helpWithOfferedTask(std::unique_lock<std::mutex>& lock);
    // Reads the ticket's folder, from its parent when that is held open; with `keep`, the folder
    // may be left open in it. Lets go of the parent.
    [[nodiscard]] DirReadResult readFolder(Ticket& ticket, std::unique_ptr<OpenFolder>* keep);
    // Reads the ticket's folder and makes the read-ahead tickets of its subfolders, into the
    // ticket's children, without the lock.
    [[nodiscard]] DirReadResult readWithChildren(Ticket& ticket, std::uint32_t self);

    void readerLoop(std::uint32_t self);
    // Hands the walk's batches of what it is done with to the readers, once they are big enough.
    void handBackSpent();
    // Read-ahead tickets for the subfolders of a finished read, made without the lock; each shares
    // `folder` when it is not null, and carries the identity `read` lists it with.
    [[nodiscard]] static std::vector<TicketPtr> childTickets(std::vector<std::string> names, const Ticket& parent,
        const DirReadResult& read, const std::shared_ptr<const HeldFolder>& folder, std::uint32_t maker);
    // Takes one place in the budget of open folders; false when none is left.
    [[nodiscard]] bool reserveOpenFolder() const;
    // Queues the ticket's children for reading; lock held.
    void enqueueChildren(const Ticket& ticket);
    // Makes a taken ticket's children the walk's to hand out, dropping those of the previous one
    // it did not ask for; walk only.
    void adoptChildren(Ticket& ticket);
    // The adopted ticket for the path, taken out; null when there is none. Walk only.
    [[nodiscard]] TicketPtr claimAdopted(std::string_view path);
    // The adopted ticket of the subfolder `name` of the folder taken last, taken out; null when there
    // is none. Walk only.
    [[nodiscard]] TicketPtr claimAdoptedNamed(std::string_view name);
    // Tickets for `count` folders: claim(i) when it gives one, else a new ticket at place(i) that
    // goes ahead of all read-ahead work, queued with at most one trip through the lock.
    template <typename Claim, typename Place>
    [[nodiscard]] std::vector<TicketPtr> issueTickets(std::size_t count, Claim claim, Place place);
    // Abandons the adopted tickets the predicate picks, with all read-ahead below them; walk only.
    template <typename Predicate>
    void dropAdopted(Predicate dropped);
    // Abandons the ticket and all read-ahead below it; lock held.
    void markAbandoned(Ticket& ticket);
    // Whether a reader may start another read; lock held.
    [[nodiscard]] bool belowReadyLimit() const { return readyCount_.load() + readsInFlight_ < maxReady_; }
    // Takes a finished read out of its ticket and wakes a reader waiting for the freed slot.
    [[nodiscard]] DirReadResult takeDone(Ticket& ticket);

    const FileSystem& fileSystem_;
    const int readerCount_;
    const int maxReady_;
    const Subdirectories subdirectories_;
    const OpenBudget openBudget_;
    const std::stop_token stop_;

    mutable std::mutex mutex_;
    std::condition_variable readerCond_; // readers: a ticket queued, a ready slot freed, stop
    mutable std::condition_variable walkCond_; // the awaited read finished, every reader idle, stop
    TicketHeap pending_;
    std::vector<std::shared_ptr<SharedTask>> offered_;
    // The read-ahead tickets of the subfolders of the folder the walk took last, in entry order; a
    // ticket handed out leaves an empty place. Walk only.
    std::vector<TicketPtr> adopted_;
    std::size_t adoptedCursor_ = 0;
    // The place of the folder the walk took last, the parent of the adopted tickets. Walk only.
    std::shared_ptr<const FolderPlace> taken_;
    const Ticket* awaited_ = nullptr; // the ticket the walk waits for while a reader reads it
    // What the walk gave back, by the reader that is to free it.
    std::vector<Spent> spent_;
    // The walk's own batches of what it gives back, handed over a few dozen at a time; walk only.
    std::vector<Spent> walkSpent_;
    std::size_t walkSpentCount_ = 0;
    // Finished reads not yet taken; changed by the walk without the mutex when it takes one.
    std::atomic<int> readyCount_ {0};
    // A reader waits for a ready slot to be freed: the walk wakes one when it frees a slot.
    std::atomic<bool> slotWanted_ {false};
    int readsInFlight_ = 0;
    int idleReaders_ = 0;
    bool stopped_ = false;

    std::vector<std::thread> readers_;
};

} // namespace bytemere
