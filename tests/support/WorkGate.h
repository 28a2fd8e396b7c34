// A gate for tests of teardown with work in flight: work blocks on it (a read stalled on a dead mount),
// the test destroys the owner while it is closed, then opens it and waits until the work has ended and
// dropped everything it held, so nothing is still running or allocated when the test ends.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace bytemere::testing {

class WorkGate {
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        int reached = 0;
        bool open = false;
        bool released = false;
    };

public:
    // What the work captures by value; the gate counts it released once every copy is gone.
    class Pass {
    public:
        // Tells the gate the work got here, then blocks until the gate opens.
        void wait() const
        {
            std::unique_lock lock(state_->mutex);
            ++state_->reached;
            state_->changed.notify_all();
            state_->changed.wait(lock, [this] { return state_->open; });
        }

    private:
        friend class WorkGate;
        Pass(std::shared_ptr<State> state, std::shared_ptr<void> token)
            : state_(std::move(state))
            , token_(std::move(token))
        {
        }
        std::shared_ptr<State> state_;
        std::shared_ptr<void> token_;
    };

    WorkGate()
        : token_(nullptr, [state = state_](void*) {
            const std::lock_guard lock(state->mutex);
            state->released = true;
            state->changed.notify_all();
        })
    {
    }
    ~WorkGate() { open(); }
    WorkGate(const WorkGate&) = delete;
    WorkGate& operator=(const WorkGate&) = delete;

    [[nodiscard]] Pass pass() const { return Pass(state_, token_); }

    // Waits until `count` works are blocked on the gate; false after `guard`.
    bool waitUntilReached(int count = 1, std::chrono::seconds guard = std::chrono::seconds(30))
    {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, guard, [&] { return state_->reached >= count; });
    }

    void open()
    {
        const std::lock_guard lock(state_->mutex);
        state_->open = true;
        state_->changed.notify_all();
    }

    // Opens the gate and waits until every pass handed out is gone (the work ended and its captures
    // were destroyed); false after `guard`.
    bool openAndWaitUntilReleased(std::chrono::seconds guard = std::chrono::seconds(30))
    {
        open();
        token_.reset();
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, guard, [this] { return state_->released; });
    }

private:
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::shared_ptr<void> token_;
};

} // namespace bytemere::testing
