#pragma once

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <queue>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/clock.h"

namespace engine {

class Task;
using TimerId = uint64_t;

// Owns the timed callbacks and the resumption of tasks on the logic thread. Timers fire in
// deadline order (ties in creation order); a timer created while due timers run never fires in
// the same pass, so a task that waits zero seconds in a loop cannot starve a frame. Tasks are
// known by id: a stale id resolves to nothing, so a late timer can never resume a dead task.
class Scheduler {
  public:
    explicit Scheduler(Clock& clock);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The scheduler of the logic thread (the one most recently created there and still alive).
    static Scheduler* Current();

    Clock& GetClock() { return clock_; }
    double Now() const { return clock_.Now(); }

    TimerId At(double gameTime, std::function<void()> fn);
    TimerId After(double seconds, std::function<void()> fn) {
        return At(Now() + seconds, std::move(fn));
    }
    void Cancel(TimerId id);
    // Runs fn in the next frame's task phase; a pending one makes that frame happen.
    void NextFrame(std::function<void()> fn);
    // Runs fn in the current (or, outside the task phase, the next) task phase, in order.
    void Soon(std::function<void()> fn);

    // The task phase of a frame: queued Soon work, last frame's NextFrame work, then due timers.
    void RunDue();
    std::optional<double> NextDeadline();
    bool WantsFrame() const { return !soon_.empty() || !nextFrame_.empty(); }
    size_t PendingTimers() const { return timers_.size() - cancelled_.size(); }
    // Tweens alive on this clock; while any is, the picture may change in every frame.
    void TweenBorn() { ++liveTweens_; }
    void TweenDied() { --liveTweens_; }
    size_t LiveTweens() const { return liveTweens_; }

    // Task bookkeeping, used by Task and its awaiters.
    uint64_t RegisterTask(std::coroutine_handle<> handle, uint64_t* epoch);
    void UnregisterTask(uint64_t id);
    bool IsTaskAlive(uint64_t id) const { return tasks_.count(id) != 0; }
    void ResumeTask(uint64_t id, uint64_t epoch);
    void MarkRunning(uint64_t id) { running_.push_back(id); }
    void MarkSuspended(uint64_t id);
    bool IsRunning(uint64_t id) const;
    // Destroys the task at the next safe point (it is running now, so it cannot die in place).
    void Bury(Task task);
    void EmptyGraveyard();

  private:
    struct Timer {
        double deadline;
        TimerId id;
        bool operator>(const Timer& o) const {
            return deadline != o.deadline ? deadline > o.deadline : id > o.id;
        }
    };
    struct TaskEntry {
        std::coroutine_handle<> handle;
        uint64_t* epoch;
    };
    // Runs the queued Soon work, with what it queues in turn; most passes find none.
    void RunSoon() {
        if (!soon_.empty()) {
            DrainSoon();
        }
    }
    void DrainSoon();

    Clock& clock_;
    Scheduler* previous_;
    TimerId nextTimer_ = 1;
    uint64_t nextTask_ = 1;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers_;
    std::unordered_map<TimerId, std::function<void()>> timerFns_;
    std::unordered_set<TimerId> cancelled_;
    std::vector<std::function<void()>> soon_;
    std::vector<std::function<void()>> nextFrame_;
    std::unordered_map<uint64_t, TaskEntry> tasks_;
    std::vector<uint64_t> running_;
    std::vector<std::unique_ptr<Task>> graveyard_;
    bool inTaskPhase_ = false;
    size_t liveTweens_ = 0;
};

}  // namespace engine
