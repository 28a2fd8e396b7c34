#include "core/scan/DirectoryPrefetcher.h"

#include "core/platform/CurrentThread.h"

#include <algorithm>
#include <cassert>
#include <limits>
#include <utility>

namespace bytemere {

namespace {

// A min-heap on std::*_heap, which keep the greatest element first.
bool laterOrder(const DirectoryPrefetcher::TicketPtr& a, const DirectoryPrefetcher::TicketPtr& b)
{
    return b->order() < a->order();
}

} // namespace

DirectoryPrefetcher::Ticket::Ticket(std::string path, std::vector<std::uint32_t> order)
    : path_(std::move(path))
    , order_(std::move(order))
{
}

void DirectoryPrefetcher::TicketHeap::push(TicketPtr ticket)
{
    items_.push_back(std::move(ticket));
    std::push_heap(items_.begin(), items_.end(), laterOrder);
}

DirectoryPrefetcher::TicketPtr DirectoryPrefetcher::TicketHeap::popMin()
{
    if (items_.empty()) {
        return nullptr;
    }
    std::pop_heap(items_.begin(), items_.end(), laterOrder);
    TicketPtr first = std::move(items_.back());
    items_.pop_back();
    return first;
}

DirectoryPrefetcher::DirectoryPrefetcher(
    const FileSystem& fileSystem, int readerCount, int maxReady, Subdirectories subdirectories)
    : fileSystem_(fileSystem)
    , readerCount_(std::max(readerCount, 0))
    , maxReady_(maxReady)
    , subdirectories_(std::move(subdirectories))
{
    readers_.reserve(static_cast<std::size_t>(readerCount_));
    for (int number = 0; number < readerCount_; ++number) {
        readers_.emplace_back([this, number] {
            platform::setCurrentThreadName("bm-reader-" + std::to_string(number));
            readerLoop();
        });
    }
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
    if (readerCount_ < 1) {
        return std::make_shared<Ticket>(path, std::vector<std::uint32_t> {});
    }
    std::lock_guard lock(mutex_);
    if (const auto found = speculative_.find(path); found != speculative_.end()) {
        TicketPtr ticket = std::move(found->second);
        speculative_.erase(found);
        return ticket;
    }
    auto ticket = std::make_shared<Ticket>(path, std::vector<std::uint32_t> {});
    if (!stopped_) {
        pending_.push(ticket);
        // All, not one: a thread in waitUntilIdle must not swallow the wake-up meant for a reader.
        cond_.notify_all();
    }
    return ticket;
}

DirReadResult DirectoryPrefetcher::take(Ticket& ticket)
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [&] { return ticket.state_ != Ticket::State::reading; });
    switch (ticket.state_) {
    case Ticket::State::done: {
        ticket.state_ = Ticket::State::taken;
        --readyCount_;
        DirReadResult result = std::move(ticket.result_);
        lock.unlock();
        cond_.notify_all();
        return result;
    }
    case Ticket::State::pending: {
        // Nobody has started it: read it here rather than wait behind read-ahead work.
        ticket.state_ = Ticket::State::taken;
        lock.unlock();
        DirReadResult result = fileSystem_.readDirectory(ticket.path());
        if (readerCount_ >= 1) {
            std::vector<std::string> children = subdirectories_(ticket.path(), result);
            lock.lock();
            enqueueChildren(std::move(children), ticket);
        }
        return result;
    }
    case Ticket::State::reading:
    case Ticket::State::taken:
    case Ticket::State::abandoned:
        break;
    }
    assert(!"a ticket is taken exactly once and never after it was abandoned");
    return DirReadResult::inaccessible();
}

void DirectoryPrefetcher::abandon(std::string_view folderPath)
{
    if (readerCount_ < 1) {
        return;
    }
    std::string prefix(folderPath);
    if (prefix != "/") {
        prefix += '/';
    }
    {
        std::lock_guard lock(mutex_);
        std::erase_if(speculative_, [&](auto& item) {
            if (!item.first.starts_with(prefix)) {
                return false;
            }
            markAbandoned(*item.second);
            return true;
        });
    }
    cond_.notify_all();
}

void DirectoryPrefetcher::stop()
{
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        pending_.clear();
        speculative_.clear();
    }
    cond_.notify_all();
}

int DirectoryPrefetcher::readyCount() const
{
    std::lock_guard lock(mutex_);
    return readyCount_;
}

void DirectoryPrefetcher::waitUntilIdle() const
{
    std::unique_lock lock(mutex_);
    cond_.wait(lock, [&] {
        return stopped_ || (idleReaders_ == readerCount_ && (pending_.empty() || readyCount_ >= maxReady_));
    });
}

void DirectoryPrefetcher::markAbandoned(Ticket& ticket)
{
    if (ticket.state_ == Ticket::State::done) {
        --readyCount_;
    }
    ticket.state_ = Ticket::State::abandoned;
    ticket.result_ = {};
}

void DirectoryPrefetcher::enqueueChildren(std::vector<std::string> paths, const Ticket& parent)
{
    if (stopped_ || paths.empty()) {
        return;
    }
    // The walk visits children last to first, so later children rank first; every descendant of a
    // child ranks before the next child to be walked.
    std::uint32_t rank = std::numeric_limits<std::uint32_t>::max();
    for (std::string& path : paths) {
        std::vector<std::uint32_t> order;
        order.reserve(parent.order().size() + 1);
        order = parent.order();
        order.push_back(rank--);
        auto ticket = std::make_shared<Ticket>(std::move(path), std::move(order));
        auto [slot, inserted] = speculative_.try_emplace(ticket->path(), ticket);
        if (!inserted) {
            // The same path listed twice: the walk can only ever ask for the newer ticket, so the
            // older one would otherwise hold a ready slot for good.
            markAbandoned(*slot->second);
            slot->second = ticket;
        }
        pending_.push(std::move(ticket));
    }
    cond_.notify_all();
}

void DirectoryPrefetcher::readerLoop()
{
    std::unique_lock lock(mutex_);
    while (!stopped_) {
        TicketPtr ticket;
        // Reads in flight count against the limit too, so it holds however many readers there are.
        if (readyCount_ + readsInFlight_ < maxReady_) {
            while ((ticket = pending_.popMin()) && ticket->state_ != Ticket::State::pending) {
                // Taken by the walk or abandoned meanwhile.
            }
        }
        if (!ticket) {
            if (++idleReaders_ == readerCount_) {
                cond_.notify_all();
            }
            cond_.wait(lock);
            --idleReaders_;
            continue;
        }

        ticket->state_ = Ticket::State::reading;
        ++readsInFlight_;
        lock.unlock();
        DirReadResult result = fileSystem_.readDirectory(ticket->path());
        std::vector<std::string> children = subdirectories_(ticket->path(), result);
        lock.lock();
        --readsInFlight_;
        if (ticket->state_ == Ticket::State::abandoned) {
            // Free the unwanted listing outside the lock.
            lock.unlock();
            result = {};
            children = {};
            lock.lock();
        } else {
            ticket->result_ = std::move(result);
            ticket->state_ = Ticket::State::done;
            ++readyCount_;
            enqueueChildren(std::move(children), *ticket);
        }
        cond_.notify_all();
    }
}

} // namespace bytemere
