#include "core/scan/DirectoryPrefetcher.h"

#include "core/platform/CurrentThread.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <limits>
#include <utility>

namespace bytemere {

namespace {

// The critical sections here last well under a microsecond, while sleeping on a contended mutex and
// being woken again costs several: try the lock for a while before blocking on it. With nine threads
// queueing for the lock a waiter often needs several holders' turns, hence the generous count
// (about 20 us of pauses at most; 256 measured 8% slower on a warm 500,000-entry scan).
void lockSpinningFirst(std::unique_lock<std::mutex>& lock)
{
    for (int spin = 0; spin < 1024; ++spin) {
        if (lock.try_lock()) {
            return;
        }
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }
    lock.lock();
}

} // namespace

class DirectoryPrefetcher::HeldFolder {
public:
    HeldFolder(std::unique_ptr<OpenFolder> folder, OpenBudget budget)
        : folder_(std::move(folder))
        , budget_(std::move(budget))
    {
    }
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    ~HeldFolder()
    {
        folder_.reset();
        budget_->fetch_add(1, std::memory_order_relaxed);
    }

    [[nodiscard]] const OpenFolder* folder() const { return folder_.get(); }

private:
    std::unique_ptr<OpenFolder> folder_;
    const OpenBudget budget_;
};

DirectoryPrefetcher::Ticket::Ticket(std::shared_ptr<const FolderPlace> place, std::vector<std::uint32_t> order)
    : place_(std::move(place))
    , order_(std::move(order))
{
}

// A min-heap on std::*_heap, which keep the greatest element first.
bool DirectoryPrefetcher::TicketHeap::later(const Item& a, const Item& b)
{
    const std::size_t levels = std::min({a.order.size(), b.order.size(), Item::headLevels});
    for (std::size_t level = 0; level < levels; ++level) {
        if (a.head[level] != b.head[level]) {
            return a.head[level] > b.head[level];
        }
    }
    if (levels < Item::headLevels) {
        return a.order.size() > b.order.size(); // a proper prefix ranks first
    }
    return std::lexicographical_compare(
        b.order.begin() + levels, b.order.end(), a.order.begin() + levels, a.order.end());
}

void DirectoryPrefetcher::TicketHeap::push(TicketPtr ticket)
{
    const std::span<const std::uint32_t> order = ticket->order();
    Item item {{}, order, std::move(ticket)};
    std::copy_n(order.begin(), std::min(order.size(), Item::headLevels), item.head.begin());
    items_.push_back(std::move(item));
    std::push_heap(items_.begin(), items_.end(), later);
}

DirectoryPrefetcher::TicketPtr DirectoryPrefetcher::TicketHeap::popMin()
{
    if (items_.empty()) {
        return nullptr;
    }
    std::pop_heap(items_.begin(), items_.end(), later);
    TicketPtr first = std::move(items_.back().ticket);
    items_.pop_back();
    return first;
}

DirectoryPrefetcher::DirectoryPrefetcher(const FileSystem& fileSystem, int readerCount, int maxReady,
    Subdirectories subdirectories, int maxOpenFolders, std::stop_token stop)
    : fileSystem_(fileSystem)
    , readerCount_(std::max(readerCount, 0))
    , maxReady_(maxReady)
    , subdirectories_(std::move(subdirectories))
    , openBudget_(std::make_shared<std::atomic<int>>(std::max(maxOpenFolders, 0)))
    , stop_(std::move(stop))
    , spent_(static_cast<std::size_t>(readerCount_))
    , walkSpent_(static_cast<std::size_t>(readerCount_))
{
    readers_.reserve(static_cast<std::size_t>(readerCount_));
    for (int number = 0; number < readerCount_; ++number) {
        readers_.emplace_back([this, number] {
            platform::setCurrentThreadName("bm-reader-" + std::to_string(number));
            platform::lowerCurrentThreadPriority(readerNiceness);
            readerLoop(static_cast<std::uint32_t>(number));
        });
    }
}

void DirectoryPrefetcher::Spent::take(Spent& other)
{
    std::move(other.reads.begin(), other.reads.end(), std::back_inserter(reads));
    std::move(other.tickets.begin(), other.tickets.end(), std::back_inserter(tickets));
    // Moved-from reads and tickets own nothing: clearing them frees nothing.
    other.reads.clear();
    other.tickets.clear();
}

void DirectoryPrefetcher::Spent::swap(Spent& other) noexcept
{
    reads.swap(other.reads);
    tickets.swap(other.tickets);
}

void DirectoryPrefetcher::Spent::clear()
{
    reads.clear();
    tickets.clear();
}

DirectoryPrefetcher::~DirectoryPrefetcher()
{
    stop();
    for (std::thread& reader : readers_) {
        reader.join();
    }
}

DirectoryPrefetcher::TicketPtr DirectoryPrefetcher::requestTicket(const std::string& path)
{
    const std::string_view paths[] = {path};
    return std::move(requestTickets(paths).front());
}

std::vector<DirectoryPrefetcher::TicketPtr> DirectoryPrefetcher::requestTickets(std::span<const std::string_view> paths)
{
    return issueTickets(
        paths.size(), [&](std::size_t i) { return claimAdopted(paths[i]); },
        [&](std::size_t i) { return std::make_shared<const FolderPlace>(std::string(paths[i])); });
}

std::vector<DirectoryPrefetcher::TicketPtr> DirectoryPrefetcher::requestChildTickets(
    std::span<const std::string_view> names)
{
    return issueTickets(
        names.size(), [&](std::size_t i) { return claimAdoptedNamed(names[i]); },
        [&](std::size_t i) { return std::make_shared<const FolderPlace>(taken_, std::string(names[i])); });
}

template <typename Claim, typename Place>
std::vector<DirectoryPrefetcher::TicketPtr> DirectoryPrefetcher::issueTickets(
    std::size_t count, Claim claim, Place place)
{
    std::vector<TicketPtr> tickets;
    tickets.reserve(count);
    bool missed = false;
    for (std::size_t i = 0; i < count; ++i) {
        if (TicketPtr found = claim(i)) {
            tickets.push_back(std::move(found));
            continue;
        }
        // No read-ahead: a ticket that goes ahead of all read-ahead work.
        tickets.push_back(std::make_shared<Ticket>(place(i), std::vector<std::uint32_t> {}));
        missed = true;
    }
    if (!missed || readerCount_ < 1) {
        return tickets;
    }
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinningFirst(lock);
    if (stopped_) {
        return tickets;
    }
    for (const TicketPtr& ticket : tickets) {
        if (ticket->order().empty()) { // made above: read-ahead tickets always have an order
            pending_.push(ticket);
        }
    }
    lock.unlock();
    readerCond_.notify_one();
    return tickets;
}

DirReadResult DirectoryPrefetcher::take(Ticket& ticket)
{
    taken_ = ticket.place_;
    // Most reads are finished by the time the walk comes to them: take those without the lock.
    if (ticket.state_.load(std::memory_order_acquire) == Ticket::State::done) {
        return takeDone(ticket);
    }
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinningFirst(lock);
    if (ticket.state_ == Ticket::State::reading) {
        awaited_ = &ticket;
        while (ticket.state_ == Ticket::State::reading) {
            // The awaited read may be a large folder's: help with it rather than sleep.
            if (helpWithOfferedTask(lock)) {
                continue;
            }
            walkCond_.wait(lock);
        }
        awaited_ = nullptr;
    }
    switch (ticket.state_.load(std::memory_order_relaxed)) {
    case Ticket::State::done: lock.unlock(); return takeDone(ticket);
    case Ticket::State::pending: {
        // Nobody has started it: read it here rather than wait behind read-ahead work.
        ticket.state_.store(Ticket::State::taken, std::memory_order_relaxed);
        lock.unlock();
        if (readerCount_ < 1) {
            return readFolder(ticket, nullptr);
        }
        DirReadResult result = readWithChildren(ticket, Ticket::byWalk);
        if (!ticket.children_.empty()) {
            lockSpinningFirst(lock);
            enqueueChildren(ticket);
            lock.unlock();
            readerCond_.notify_one();
        }
        adoptChildren(ticket);
        return result;
    }
    case Ticket::State::reading:
    case Ticket::State::taken:
    case Ticket::State::abandoned: break;
    }
    assert(!"a ticket is taken exactly once and never after it was abandoned");
    return DirReadResult::inaccessible();
}

DirReadResult DirectoryPrefetcher::takeDone(Ticket& ticket)
{
    ticket.state_.store(Ticket::State::taken, std::memory_order_relaxed);
    DirReadResult result = std::move(ticket.result_);
    adoptChildren(ticket);
    readyCount_.fetch_sub(1);
    // Pairs with the reader that announces its wait and then looks at the count again: either it
    // sees the freed slot, or this sees its announcement.
    if (slotWanted_.load()) {
        {
            std::unique_lock lock(mutex_, std::defer_lock);
            lockSpinningFirst(lock);
            slotWanted_.store(false);
        }
        readerCond_.notify_one();
    }
    return result;
}

void DirectoryPrefetcher::abandon()
{
    // The adopted tickets are the subfolders of the folder taken last.
    dropAdopted([](const Ticket&) { return true; });
}

DirectoryPrefetcher::TicketPtr DirectoryPrefetcher::claimAdopted(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (adopted_.empty() || taken_ == nullptr || slash == std::string_view::npos) {
        return nullptr;
    }
    const std::string_view parent = slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
    if (parent.size() != taken_->pathSize() || taken_->path() != parent) {
        return nullptr;
    }
    return claimAdoptedNamed(path.substr(slash + 1));
}

DirectoryPrefetcher::TicketPtr DirectoryPrefetcher::claimAdoptedNamed(std::string_view name)
{
    // The walk asks for the subfolders in the order they were listed, so the next one is almost
    // always where the last one was found.
    const std::size_t count = adopted_.size();
    for (std::size_t step = 0; step < count; ++step) {
        const std::size_t index = (adoptedCursor_ + step) % count;
        if (adopted_[index] && adopted_[index]->place_->name() == name) {
            adoptedCursor_ = index + 1;
            return std::move(adopted_[index]);
        }
    }
    return nullptr;
}

void DirectoryPrefetcher::adoptChildren(Ticket& ticket)
{
    // What the walk did not ask for right after taking their parent it never will.
    dropAdopted([](const Ticket&) { return true; });
    adopted_.clear();
    adopted_.swap(ticket.children_);
    adoptedCursor_ = 0;
}

template <typename Predicate>
void DirectoryPrefetcher::dropAdopted(Predicate dropped)
{
    std::vector<TicketPtr> dropping;
    for (TicketPtr& ticket : adopted_) {
        if (ticket && dropped(*ticket)) {
            dropping.push_back(std::move(ticket));
        }
    }
    if (dropping.empty()) {
        return;
    }
    {
        std::unique_lock lock(mutex_, std::defer_lock);
        lockSpinningFirst(lock);
        for (const TicketPtr& ticket : dropping) {
            markAbandoned(*ticket);
        }
    }
    // Slots may have been given back.
    readerCond_.notify_all();
}

void DirectoryPrefetcher::recycle(DirReadResult read, TicketPtr ticket)
{
    if (readerCount_ < 1) {
        return;
    }
    // What the walk made or read itself is freed here, at once.
    if (const std::uint32_t reader = ticket->readBy_; reader < walkSpent_.size()) {
        walkSpent_[reader].reads.push_back(std::move(read));
        ++walkSpentCount_;
    }
    if (const std::uint32_t maker = ticket->madeBy_; maker < walkSpent_.size()) {
        walkSpent_[maker].tickets.push_back(std::move(ticket));
        ++walkSpentCount_;
    }
    handBackSpent();
}

void DirectoryPrefetcher::handBackSpent()
{
    constexpr std::size_t batch = 64;
    // A reader that has not come by for this long (stuck on a slow folder, or idle at the end of
    // the scan) has its share freed here instead, so that what waits for it stays bounded.
    constexpr std::size_t unclaimed = 32 * batch;
    if (walkSpentCount_ < batch) {
        return;
    }
    Spent overdue;
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinningFirst(lock);
    for (std::size_t reader = 0; reader < spent_.size(); ++reader) {
        Spent& waiting = spent_[reader];
        if (waiting.size() == 0) {
            waiting.swap(walkSpent_[reader]);
        } else {
            if (waiting.size() >= unclaimed) {
                overdue.take(waiting);
            }
            waiting.take(walkSpent_[reader]);
        }
    }
    lock.unlock();
    walkSpentCount_ = 0;
}

void DirectoryPrefetcher::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        pending_.clear();
    }
    readerCond_.notify_all();
    walkCond_.notify_all();
}

int DirectoryPrefetcher::readyCount() const
{
    return readyCount_.load();
}

void DirectoryPrefetcher::waitUntilIdle() const
{
    std::unique_lock lock(mutex_);
    walkCond_.wait(
        lock, [&] { return stopped_ || (idleReaders_ == readerCount_ && (pending_.empty() || !belowReadyLimit())); });
}

void DirectoryPrefetcher::markAbandoned(Ticket& ticket)
{
    std::vector<Ticket*> below {&ticket};
    while (!below.empty()) {
        Ticket& next = *below.back();
        below.pop_back();
        const Ticket::State state = next.state_.load(std::memory_order_relaxed);
        if (state == Ticket::State::done) {
            readyCount_.fetch_sub(1);
            // Only a finished read has children; one still being read drops its own.
            for (const TicketPtr& child : next.children_) {
                below.push_back(child.get());
            }
        }
        if (state == Ticket::State::pending) {
            // A ticket being read still needs its parent; its reader lets go of it.
            next.parent_.reset();
        }
        if (state != Ticket::State::taken) {
            next.state_.store(Ticket::State::abandoned, std::memory_order_relaxed);
            next.result_ = {};
        }
    }
}

std::vector<DirectoryPrefetcher::TicketPtr> DirectoryPrefetcher::childTickets(std::vector<std::string> names,
    const Ticket& parent, const DirReadResult& read, const std::shared_ptr<const HeldFolder>& folder,
    std::uint32_t maker)
{
    // The walk visits children last to first, so later children rank first; every descendant of a
    // child ranks before the next child to be walked. A ticket's order never changes, so the
    // parent's can be read without the lock.
    std::vector<TicketPtr> children;
    children.reserve(names.size());
    std::uint32_t rank = std::numeric_limits<std::uint32_t>::max();
    // The names are entries of the read in entry order, so one pass over the entries finds them all.
    auto entry = read.entries.begin();
    for (std::string& name : names) {
        const auto start = entry;
        while (entry != read.entries.end() && entry->name != name) {
            ++entry;
        }
        std::optional<DirIdentity> listed;
        if (entry == read.entries.end()) {
            entry = start; // not an entry of the read after all
        } else {
            // A folder on another device than its parent (a mount point) is always asked itself:
            // the roots of file systems share a few inode numbers.
            if (entry->dev == 0 || entry->dev == read.identity.dev) {
                listed = DirIdentity {read.identity.dev, entry->fileID};
            }
            ++entry;
        }
        std::vector<std::uint32_t> order;
        order.reserve(parent.order().size() + 1);
        order = parent.order();
        order.push_back(rank--);
        auto child = std::make_shared<Ticket>(
            std::make_shared<const FolderPlace>(parent.place_, std::move(name)), std::move(order));
        child->parent_ = folder;
        child->listed_ = listed;
        child->madeBy_ = maker;
        children.push_back(std::move(child));
    }
    return children;
}

bool DirectoryPrefetcher::reserveOpenFolder() const
{
    int left = openBudget_->load(std::memory_order_relaxed);
    do {
        if (left <= 0) {
            return false;
        }
    } while (!openBudget_->compare_exchange_weak(left, left - 1, std::memory_order_relaxed));
    return true;
}

void DirectoryPrefetcher::enqueueChildren(const Ticket& ticket)
{
    if (stopped_) {
        return;
    }
    for (const TicketPtr& child : ticket.children_) {
        pending_.push(child);
    }
}

void DirectoryPrefetcher::offer(std::shared_ptr<SharedTask> task)
{
    {
        std::unique_lock lock(mutex_, std::defer_lock);
        lockSpinningFirst(lock);
        offered_.push_back(std::move(task));
    }
    readerCond_.notify_all();
    walkCond_.notify_all();
}

void DirectoryPrefetcher::withdraw(const SharedTask& task)
{
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinningFirst(lock);
    std::erase_if(offered_, [&](const std::shared_ptr<SharedTask>& item) { return item.get() == &task; });
}

std::shared_ptr<SharedTask> DirectoryPrefetcher::offeredTask()
{
    std::erase_if(offered_, [](const std::shared_ptr<SharedTask>& item) { return item->exhausted(); });
    return offered_.empty() ? nullptr : offered_.front();
}

bool DirectoryPrefetcher::helpWithOfferedTask(std::unique_lock<std::mutex>& lock)
{
    std::shared_ptr<SharedTask> task = offeredTask();
    if (!task) {
        return false;
    }
    lock.unlock();
    task->help();
    task.reset(); // the last reference may free the task's buffers: not under the lock
    lockSpinningFirst(lock);
    return true;
}

DirReadResult DirectoryPrefetcher::readFolder(Ticket& ticket, std::unique_ptr<OpenFolder>* keep)
{
    const std::shared_ptr<const HeldFolder> parent = std::move(ticket.parent_);
    // Without readers nobody helps with a large folder, but its read still learns when it is no
    // longer wanted.
    return fileSystem_.readDirectoryFrom(
        *ticket.place_, parent ? parent->folder() : nullptr, ticket.listed_ ? &*ticket.listed_ : nullptr, this, keep);
}

DirReadResult DirectoryPrefetcher::readWithChildren(Ticket& ticket, std::uint32_t self)
{
    // The place in the budget is taken before the read, so that no more folders than the budget
    // allows are ever open at once, counting those whose subfolders are not known yet.
    const bool reserved = reserveOpenFolder();
    std::unique_ptr<OpenFolder> opened;
    DirReadResult result = readFolder(ticket, reserved ? &opened : nullptr);
    std::vector<std::string> names = subdirectories_(*ticket.place_, result);
    std::shared_ptr<const HeldFolder> held;
    if (opened && !names.empty()) {
        held = std::make_shared<const HeldFolder>(std::move(opened), openBudget_);
    } else if (reserved) {
        opened.reset();
        openBudget_->fetch_add(1, std::memory_order_relaxed);
    }
    if (!names.empty()) {
        ticket.children_ = childTickets(std::move(names), ticket, result, held, self);
    }
    return result;
}

void DirectoryPrefetcher::readerLoop(std::uint32_t self)
{
    // Kept from one read to the next, and emptied only without the lock.
    Spent spent;
    std::unique_lock lock(mutex_, std::defer_lock);
    lockSpinningFirst(lock);
    while (!stopped_) {
        TicketPtr ticket;
        // Reads in flight count against the limit too, so it holds however many readers there are.
        if (belowReadyLimit()) {
            while ((ticket = pending_.popMin())
                && ticket->state_.load(std::memory_order_relaxed) != Ticket::State::pending) {
                // Taken by the walk or abandoned meanwhile.
            }
        }
        if (!ticket) {
            if (helpWithOfferedTask(lock)) {
                continue;
            }
            if (!belowReadyLimit()) {
                slotWanted_.store(true);
                if (belowReadyLimit()) {
                    continue; // the walk freed a slot meanwhile
                }
            }
            if (++idleReaders_ == readerCount_) {
                walkCond_.notify_all();
            }
            readerCond_.wait(lock);
            --idleReaders_;
            continue;
        }

        ticket->state_.store(Ticket::State::reading, std::memory_order_relaxed);
        ticket->readBy_ = self;
        ++readsInFlight_;
        // Work left over and a reader asleep: wake it, and it wakes the next one in turn.
        const bool wakeAnother = idleReaders_ > 0 && !pending_.empty() && belowReadyLimit();
        spent.swap(spent_[self]);
        lock.unlock();
        if (wakeAnother) {
            readerCond_.notify_one();
        }
        spent.clear();
        DirReadResult result = readWithChildren(*ticket, self);
        lockSpinningFirst(lock);
        --readsInFlight_;
        if (ticket->state_.load(std::memory_order_relaxed) == Ticket::State::abandoned) {
            // Free the unwanted listing outside the lock.
            lock.unlock();
            result = {};
            ticket->children_.clear();
            lockSpinningFirst(lock);
            continue;
        }
        ticket->result_ = std::move(result);
        readyCount_.fetch_add(1); // before the walk can take it, and count it down
        enqueueChildren(*ticket);
        ticket->state_.store(Ticket::State::done, std::memory_order_release);
        if (awaited_ == ticket.get()) {
            walkCond_.notify_all();
        }
    }
}

} // namespace bytemere
