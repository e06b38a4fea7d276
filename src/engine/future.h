#pragma once

#include <memory>
#include <optional>
#include <utility>

#include "engine/task.h"

namespace engine {

// A value that arrives later on the logic thread (an HTTP answer, a socket acknowledgement).
// `co_await future` suspends until it is resolved; the awaiting task resumes in the task phase
// of the frame in which the value was delivered, never inside the resolver's call stack.
template <typename T>
class Future {
  public:
    struct State {
        std::optional<T> value;
        Resumer waiter;
    };

    explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

    bool Ready() const { return state_->value.has_value(); }
    const T& Peek() const { return *state_->value; }

    bool await_ready() const noexcept { return Ready(); }
    void await_suspend(Task::Handle h) {
        auto& p = h.promise();
        ++p.epoch;
        p.scheduler->MarkSuspended(p.id);
        state_->waiter = Resumer(h);
    }
    T await_resume() { return std::move(*state_->value); }

  private:
    std::shared_ptr<State> state_;
};

// Resolves its Future once; later calls are ignored. Copyable, so a callback can carry it.
template <typename T>
class Resolver {
  public:
    explicit Resolver(std::shared_ptr<typename Future<T>::State> state)
        : state_(std::move(state)) {}

    void operator()(T value) const {
        if (state_->value) {
            return;
        }
        state_->value = std::move(value);
        if (state_->waiter.Valid()) {
            if (auto* scheduler = Scheduler::Current()) {
                scheduler->Soon([waiter = state_->waiter] { waiter(); });
            }
        }
    }

  private:
    std::shared_ptr<typename Future<T>::State> state_;
};

template <typename T>
std::pair<Future<T>, Resolver<T>> MakeFuture() {
    auto state = std::make_shared<typename Future<T>::State>();
    return {Future<T>(state), Resolver<T>(state)};
}

}  // namespace engine
