#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/task.h"

namespace engine {

// Why a wait ended without its value: "disconnected" (an acknowledgement discarded when the
// link dropped), "cancelled" (the request, the client or the awaited task went away), "failed"
// (the request could not be made), "timed out" (WithTimeout).
class FutureFailed : public std::runtime_error {
  public:
    explicit FutureFailed(const std::string& reason) : std::runtime_error(reason) {}
    std::string Reason() const { return what(); }
};

// A value that arrives later on the logic thread (an HTTP answer, a socket acknowledgement), or
// the reason it never will. `co_await future` suspends until it is settled; the awaiting task
// resumes in the task phase of the frame in which it was settled, never inside the resolver's
// call stack, and gets the value, or FutureFailed with the reason thrown at it (which ends the
// task unless it catches it).
template <typename T>
class Future {
  public:
    struct State {
        std::optional<T> value;
        std::optional<std::string> failure;
        Resumer waiter;
        // Called once, synchronously, when the future settles (WithTimeout uses it).
        std::function<void(State&)> onSettled;
        bool Settled() const { return value.has_value() || failure.has_value(); }
    };

    explicit Future(std::shared_ptr<State> state) : state_(std::move(state)) {}

    // Holds its value.
    bool Ready() const { return state_->value.has_value(); }
    // Holds its value or its failure.
    bool Settled() const { return state_->Settled(); }
    bool Failed() const { return state_->failure.has_value(); }
    const std::string& Failure() const { return *state_->failure; }
    const T& Peek() const { return *state_->value; }
    // Runs `fn` when the future settles (at once if it has); one observer per future.
    void OnSettled(std::function<void(State&)> fn) {
        if (state_->Settled()) {
            fn(*state_);
        } else {
            state_->onSettled = std::move(fn);
        }
    }

    bool await_ready() const noexcept { return Settled(); }
    void await_suspend(Task::Handle h) {
        auto& p = h.promise();
        ++p.epoch;
        p.scheduler->MarkSuspended(p.id);
        state_->waiter = Resumer(h);
    }
    T await_resume() {
        if (state_->failure) {
            throw FutureFailed(*state_->failure);
        }
        return std::move(*state_->value);
    }

  private:
    std::shared_ptr<State> state_;
};

// Settles its Future once, with a value or a failure; later calls are ignored. Copyable, so a
// callback can carry it.
template <typename T>
class Resolver {
  public:
    explicit Resolver(std::shared_ptr<typename Future<T>::State> state)
        : state_(std::move(state)) {}

    void operator()(T value) const {
        if (state_->Settled()) {
            return;
        }
        state_->value = std::move(value);
        Settle();
    }
    void Fail(std::string reason) const {
        if (state_->Settled()) {
            return;
        }
        state_->failure = std::move(reason);
        Settle();
    }

  private:
    void Settle() const {
        if (auto observer = std::exchange(state_->onSettled, {})) {
            observer(*state_);
        }
        if (state_->waiter.Valid()) {
            if (auto* scheduler = Scheduler::Current()) {
                scheduler->Soon([waiter = state_->waiter] { waiter(); });
            }
        }
    }

    std::shared_ptr<typename Future<T>::State> state_;
};

template <typename T>
std::pair<Future<T>, Resolver<T>> MakeFuture() {
    auto state = std::make_shared<typename Future<T>::State>();
    return {Future<T>(state), Resolver<T>(state)};
}

// The future's value if it comes within `seconds` of game time, else a failure "timed out"; a
// failure of the future passes through. Takes over the future (its one observer).
template <typename T>
Future<T> WithTimeout(Future<T> inner, double seconds) {
    auto [outer, resolve] = MakeFuture<T>();
    Scheduler* scheduler = Scheduler::Current();
    TimerId timer = 0;
    if (scheduler != nullptr) {
        timer = scheduler->After(seconds, [resolve = resolve] { resolve.Fail("timed out"); });
    }
    inner.OnSettled([resolve = resolve, timer](typename Future<T>::State& settled) {
        if (auto* current = Scheduler::Current(); current != nullptr && timer != 0) {
            current->Cancel(timer);
        }
        if (settled.value) {
            resolve(std::move(*settled.value));
        } else {
            resolve.Fail(*settled.failure);
        }
    });
    return outer;
}

}  // namespace engine
