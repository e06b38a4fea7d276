#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <string>
#include <utility>

#include "engine/scheduler.h"

namespace engine {

// A timed sequence: a C++20 coroutine that starts at once (its first step runs inside the call)
// and resumes on later frames. The Task object owns the coroutine: destroying it stops the
// sequence, running the destructors of everything it holds. Await `Wait(s)`, `NextFrame()`,
// another Task (resumes when that one has finished), or a Future.
class [[nodiscard]] Task {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        Scheduler* scheduler;
        uint64_t id = 0;
        uint64_t epoch = 0;
        // The task awaiting this one, if any.
        std::coroutine_handle<promise_type> continuation;
        uint64_t continuationId = 0;
        bool done = false;
        std::exception_ptr error;
        // Set when the task this one awaits went away before finishing; thrown where it waits.
        std::exception_ptr awaitFailure;

        promise_type();
        ~promise_type();
        Task get_return_object() { return Task(Handle::from_promise(*this)); }
        auto initial_suspend() noexcept {
            struct Start {
                promise_type* p;
                bool await_ready() const noexcept { return true; }
                void await_suspend(std::coroutine_handle<>) const noexcept {}
                void await_resume() const noexcept { p->scheduler->MarkRunning(p->id); }
            };
            return Start{this};
        }
        auto final_suspend() noexcept {
            struct Finish {
                promise_type* p;
                bool await_ready() const noexcept { return false; }
                std::coroutine_handle<> await_suspend(Handle) const noexcept {
                    p->done = true;
                    p->scheduler->MarkSuspended(p->id);
                    // The awaiting task may have been stopped meanwhile: resume only a live one.
                    if (p->continuation && p->scheduler->IsTaskAlive(p->continuationId)) {
                        p->scheduler->MarkRunning(p->continuationId);
                        return p->continuation;
                    }
                    return std::noop_coroutine();
                }
                void await_resume() const noexcept {}
            };
            return Finish{this};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    Task() = default;
    Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Task& operator=(Task&& other) noexcept;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.promise().done; }
    uint64_t Id() const { return handle_ ? handle_.promise().id : 0; }
    // The failure that ended the task, if it threw.
    std::exception_ptr Error() const { return handle_ ? handle_.promise().error : nullptr; }
    void Reset();

    // Awaiting a task resumes the awaiter when the task has finished (at once if it already has);
    // a failure inside it is rethrown in the awaiter. When the task is stopped before it
    // finishes (its scope ended), the awaiter gets FutureFailed("cancelled") instead of waiting
    // for ever.
    auto operator co_await() && noexcept {
        struct Awaiter {
            Handle child;
            Handle parent{};
            bool await_ready() const noexcept { return !child || child.promise().done; }
            void await_suspend(Handle awaiting) noexcept {
                parent = awaiting;
                auto& p = awaiting.promise();
                ++p.epoch;
                p.scheduler->MarkSuspended(p.id);
                child.promise().continuation = awaiting;
                child.promise().continuationId = p.id;
            }
            void await_resume() const {
                if (parent) {
                    if (auto failure = std::exchange(parent.promise().awaitFailure, nullptr)) {
                        std::rethrow_exception(failure);
                    }
                }
                if (child && child.promise().error) {
                    std::rethrow_exception(child.promise().error);
                }
            }
        };
        return Awaiter{handle_};
    }

  private:
    explicit Task(Handle handle) : handle_(handle) {}
    // The task is going before it finished: its awaiter, if still alive, resumes with a failure.
    void ReleaseAwaiter();
    Handle handle_;
};

// A weak way to resume the task that is suspended right now at one particular point; calling it
// later does nothing if the task has gone or has moved on.
class Resumer {
  public:
    Resumer() = default;
    explicit Resumer(Task::Handle h);
    void operator()() const;
    bool Valid() const { return scheduler_ != nullptr; }

  private:
    Scheduler* scheduler_ = nullptr;
    uint64_t id_ = 0;
    uint64_t epoch_ = 0;
};

// co_await Wait(seconds): resumes once that much game time has passed.
class Wait {
  public:
    explicit Wait(double seconds) : seconds_(seconds) {}
    Wait(const Wait&) = delete;
    Wait& operator=(const Wait&) = delete;
    ~Wait();
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() noexcept { timer_ = 0; }

  private:
    double seconds_;
    Scheduler* scheduler_ = nullptr;
    TimerId timer_ = 0;
};

// co_await NextFrame(): resumes in the next frame.
class NextFrame {
  public:
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h);
    void await_resume() const noexcept {}
};

}  // namespace engine
