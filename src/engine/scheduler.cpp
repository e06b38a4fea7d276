/*
 * Runs queued callbacks, timers and coroutine resumptions on the thread that calls it. RunDue is
 * one pass: soon work, then the work queued for this frame, then due timers, with RunSoon after
 * each callback, and finally the destruction of buried tasks. Timer callbacks are kept by id apart
 * from the timer queue, so cancelling needs no search of the queue.
 */
#include "engine/scheduler.h"

#include <algorithm>

#include "engine/task.h"

namespace engine {

namespace {
thread_local Scheduler* currentScheduler = nullptr;
}

Scheduler::Scheduler(Clock& clock) : clock_(clock), previous_(currentScheduler) {
    currentScheduler = this;
}

Scheduler::~Scheduler() {
    EmptyGraveyard();
    // Schedulers nest on a thread; the earlier one comes back only if this one is still current.
    if (currentScheduler == this) {
        currentScheduler = previous_;
    }
}

Scheduler* Scheduler::Current() {
    return currentScheduler;
}

TimerId Scheduler::At(double gameTime, std::function<void()> fn) {
    TimerId id = nextTimer_++;
    timers_.push(Timer{std::max(gameTime, Now()), id});
    timerFns_.emplace(id, std::move(fn));
    return id;
}

void Scheduler::Cancel(TimerId id) {
    // Only a timer that has not fired is marked, so a late Cancel leaves no stale id behind.
    if (timerFns_.erase(id) != 0) {
        cancelled_.insert(id);
    }
}

void Scheduler::NextFrame(std::function<void()> fn) {
    nextFrame_.push_back(std::move(fn));
}

void Scheduler::Soon(std::function<void()> fn) {
    soon_.push_back(std::move(fn));
}

void Scheduler::DrainSoon() {
    // Work queued by this work joins the end of the queue and runs in this pass too.
    for (size_t i = 0; i < soon_.size(); ++i) {
        // Moved out before the call, since a callback that queues more work may make the container
        // relocate its elements.
        auto fn = std::move(soon_[i]);
        fn();
    }
    soon_.clear();
}

void Scheduler::RunDue() {
    inTaskPhase_ = true;
    std::vector<std::function<void()>> frameWork;
    // Work that these callbacks queue for the next frame lands in the emptied list and waits for
    // the next pass.
    frameWork.swap(nextFrame_);
    RunSoon();
    for (auto& fn : frameWork) {
        fn();
        RunSoon();
    }
    // Timers created during this pass have ids from here on and are left for a later one;
    // otherwise a callback that re-arms itself for now could keep the loop going forever.
    const TimerId firstNew = nextTimer_;
    const double now = Now();
    while (!timers_.empty() && timers_.top().deadline <= now && timers_.top().id < firstNew) {
        TimerId id = timers_.top().id;
        timers_.pop();
        if (cancelled_.erase(id) != 0) {
            continue;
        }
        auto it = timerFns_.find(id);
        auto fn = std::move(it->second);
        timerFns_.erase(it);
        fn();
        RunSoon();
    }
    inTaskPhase_ = false;
    EmptyGraveyard();
}

std::optional<double> Scheduler::NextDeadline() {
    while (!timers_.empty() && cancelled_.count(timers_.top().id) != 0) {
        cancelled_.erase(timers_.top().id);
        timers_.pop();
    }
    if (timers_.empty()) {
        return std::nullopt;
    }
    return timers_.top().deadline;
}

uint64_t Scheduler::RegisterTask(std::coroutine_handle<> handle, uint64_t* epoch) {
    uint64_t id = nextTask_++;
    tasks_.emplace(id, TaskEntry{handle, epoch});
    return id;
}

void Scheduler::UnregisterTask(uint64_t id) {
    tasks_.erase(id);
    MarkSuspended(id);
}

void Scheduler::ResumeTask(uint64_t id, uint64_t epoch) {
    auto it = tasks_.find(id);
    // A resume request is dropped when the task is gone, is already running, or has moved on: one
    // made at epoch 3 does nothing once the counter reads 4.
    if (it == tasks_.end() || *it->second.epoch != epoch || IsRunning(id)) {
        return;
    }
    MarkRunning(id);
    it->second.handle.resume();
}

void Scheduler::MarkSuspended(uint64_t id) {
    auto it = std::find(running_.rbegin(), running_.rend(), id);
    if (it != running_.rend()) {
        // A reverse iterator's base is one element further on, so stepping first makes the erase
        // hit the match itself.
        running_.erase(std::next(it).base());
    }
}

bool Scheduler::IsRunning(uint64_t id) const {
    return std::find(running_.begin(), running_.end(), id) != running_.end();
}

void Scheduler::Bury(Task task) {
    graveyard_.push_back(std::make_unique<Task>(std::move(task)));
}

void Scheduler::EmptyGraveyard() {
    std::vector<std::unique_ptr<Task>> stillRunning;
    while (!graveyard_.empty()) {
        // Destroying a task may bury others, so the list is taken out first and the outer loop
        // repeats until no new ones arrive.
        auto dead = std::move(graveyard_);
        graveyard_.clear();
        for (auto& task : dead) {
            // A coroutine may be destroyed only while suspended, so running ones are kept for a
            // later call.
            if (IsRunning(task->Id())) {
                stillRunning.push_back(std::move(task));
            } else {
                task.reset();
            }
        }
    }
    graveyard_ = std::move(stillRunning);
}

}  // namespace engine
