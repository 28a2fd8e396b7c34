// Saving one of the user's stores off the interface thread without ever showing as kept what the disk
// does not hold. A change is shown at once and written on an ordered worker; a state replaced before its
// turn is never written, so the file ends with the newest. The store remembers the last state written:
// when writing the newest state fails, the owner gets that state back to show again, with the reason. A
// caller that must know whether its change reached the disk (a sheet that closes only then) is answered
// by the first write that carries it, or by the failure that takes it back. A save started before the
// owner goes is still written: the pool's owner waits for it at quit.
#pragma once

#include "app/model/common/WorkerPool.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace bytemere {

template <class State, class Written = std::monostate>
class StoreSaves {
public:
    // Runs on the worker: writes `state`, throwing a std::exception on failure, and gives what the owner
    // takes from a written state. Must hold everything it needs by value.
    using Write = std::function<Written(const State& state)>;
    // On the owner's thread, in the order of the writes.
    struct Handlers {
        // `state` is on disk now.
        std::function<void(const State& state, Written written)> written;
        // Writing the newest state failed: `kept` is the last state written. `answered`: a caller waiting
        // for this change was told (it tells the user its own way).
        std::function<void(const State& kept, const QString& reason, bool answered)> failed;
    };
    // Whether the change reached the disk; on the owner's thread.
    using Answer = std::function<void(bool saved)>;

    // `saved` is what the disk holds now (what was loaded).
    StoreSaves(WorkerPool& pool, QObject* context, State saved, Write write, Handlers handlers)
        : slot_(std::make_shared<Slot>())
        , write_(std::move(write))
        , handlers_(std::move(handlers))
        , saved_(std::move(saved))
        , work_(pool, context)
    {
    }

    // The last state known to be on disk.
    [[nodiscard]] const State& saved() const noexcept { return saved_; }

    // Writes `state` on the worker; `answer`, when given, learns whether it reached the disk.
    void save(State state, Answer answer = {})
    {
        const std::uint64_t number = ++latest_;
        if (answer) {
            waiting_.emplace_back(number, std::move(answer));
        }
        {
            const std::lock_guard lock(slot_->mutex);
            slot_->newest = Pending {number, std::move(state)};
        }
        // One job per save; the first to run takes the newest state, the ones after find nothing left.
        work_.runToEnd(
            [slot = slot_, write = write_]() -> std::optional<Outcome> {
                std::optional<Pending> pending;
                {
                    const std::lock_guard lock(slot->mutex);
                    pending = std::exchange(slot->newest, std::nullopt);
                }
                if (!pending) {
                    return std::nullopt;
                }
                Outcome outcome {pending->number, std::move(pending->state), {}, {}};
                try {
                    outcome.written = write(outcome.state);
                } catch (const std::exception& error) {
                    outcome.failure = QString::fromUtf8(error.what());
                }
                return outcome;
            },
            [this](std::optional<Outcome> outcome) {
                if (outcome) {
                    apply(std::move(*outcome));
                }
            });
    }

private:
    struct Pending {
        std::uint64_t number = 0;
        State state;
    };
    struct Slot {
        std::mutex mutex;
        std::optional<Pending> newest; // the state waiting for its turn, if any
    };
    struct Outcome {
        std::uint64_t number = 0;
        State state;
        std::optional<Written> written;
        std::optional<QString> failure;
    };

    void apply(Outcome outcome)
    {
        if (!outcome.failure) {
            saved_ = std::move(outcome.state);
            const std::vector<Answer> due = takeAnswersUpTo(outcome.number);
            if (handlers_.written) {
                handlers_.written(saved_, std::move(*outcome.written));
            }
            for (const Answer& answer : due) {
                answer(true);
            }
            return;
        }
        // A newer state is on its way to the disk and carries this change too: its write decides.
        if (outcome.number != latest_) {
            return;
        }
        // The owner shows the kept state before any caller hears of the failure.
        const std::vector<Answer> due = takeAnswersUpTo(outcome.number);
        if (handlers_.failed) {
            handlers_.failed(saved_, *outcome.failure, !due.empty());
        }
        for (const Answer& answer : due) {
            answer(false);
        }
    }

    std::vector<Answer> takeAnswersUpTo(std::uint64_t number)
    {
        std::vector<Answer> due;
        std::erase_if(waiting_, [&](auto& entry) {
            if (entry.first > number) {
                return false;
            }
            due.push_back(std::move(entry.second));
            return true;
        });
        return due;
    }

    std::shared_ptr<Slot> slot_;
    Write write_;
    Handlers handlers_;
    State saved_;
    std::uint64_t latest_ = 0;
    std::vector<std::pair<std::uint64_t, Answer>> waiting_;
    BackgroundWork work_; // last, so no answer arrives while the rest goes
};

} // namespace bytemere
