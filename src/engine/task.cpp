/*
 * Carries a task from registration to destruction. A promise registers with the thread's scheduler
 * when created and unregisters when destroyed, so its id is known only while its frame exists. The
 * awaits here raise the epoch, mark the task suspended and queue a Resumer holding that id and
 * epoch, which goes stale once the task moves on or dies.
 */
#include "engine/task.h"

#include "engine/future.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

Task::promise_type::promise_type() : scheduler(Scheduler::Current()) {
    if (scheduler == nullptr) {
        std::fputs("engine: a Task was started on a thread without a Scheduler\n", stderr);
        std::abort();
    }
    id = scheduler->RegisterTask(Handle::from_promise(*this), &epoch);
}

Task::promise_type::~promise_type() {
    scheduler->UnregisterTask(id);
}

Task& Task::operator=(Task&& other) noexcept {
    if (this != &other) {
        Reset();
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

void Task::ReleaseAwaiter() {
    auto& p = handle_.promise();
    Handle awaiting = std::exchange(p.continuation, {});
    // A finished task has already dealt with its awaiter, so only an unfinished one delivers the
    // failure.
    if (!awaiting || p.done || !p.scheduler->IsTaskAlive(p.continuationId)) {
        return;
    }
    awaiting.promise().awaitFailure = std::make_exception_ptr(FutureFailed("cancelled"));
    p.scheduler->Soon([resume = Resumer(awaiting)] { resume(); });
}

void Task::Reset() {
    if (!handle_) {
        return;
    }
    auto& p = handle_.promise();
    // Must come before the frame is destroyed, since the awaiter is recorded in its promise.
    ReleaseAwaiter();
    if (p.scheduler->IsRunning(p.id)) {
        // It is executing right now (it stopped itself or its owner): let it reach its next
        // suspension, then destroy it.
        Task doomed;
        doomed.handle_ = std::exchange(handle_, {});
        p.scheduler->Bury(std::move(doomed));
        return;
    }
    std::exchange(handle_, {}).destroy();
}

Resumer::Resumer(Task::Handle h)
    : scheduler_(h.promise().scheduler), id_(h.promise().id), epoch_(h.promise().epoch) {}

void Resumer::operator()() const {
    if (scheduler_ != nullptr) {
        scheduler_->ResumeTask(id_, epoch_);
    }
}

// The awaited object lives in the waiting coroutine, so stopping that task cancels its timer;
// after a normal resume timer_ is 0.
Wait::~Wait() {
    if (timer_ != 0 && scheduler_ != nullptr) {
        scheduler_->Cancel(timer_);
    }
}

void Wait::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    // Raised before the Resumer is built, because that copies the epoch.
    ++p.epoch;
    p.scheduler->MarkSuspended(p.id);
    scheduler_ = p.scheduler;
    timer_ = scheduler_->After(seconds_, [resume = Resumer(h)] { resume(); });
}

void NextFrame::await_suspend(Task::Handle h) {
    auto& p = h.promise();
    ++p.epoch;
    p.scheduler->MarkSuspended(p.id);
    p.scheduler->NextFrame([resume = Resumer(h)] { resume(); });
}

}  // namespace engine
