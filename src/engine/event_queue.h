#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace engine {

// Something the logic thread can wait in instead of the queue's condition variable: a network
// event loop that runs on the waiting thread, so that what it reads is handled there with no
// thread wake-up in between.
class EventWaiter {
  public:
    virtual ~EventWaiter() = default;
    // Runs on the calling thread until `ready()` holds or the deadline passes; false when it
    // cannot wait here now (the caller then waits on the queue itself).
    virtual bool WaitHere(std::chrono::steady_clock::time_point deadline,
                          const std::function<bool()>& ready) = 0;
    // From any thread while WaitHere runs: an event was posted, `ready()` must be looked at.
    virtual void Wake() = 0;
};

// The one door from network threads into the logic thread: any thread posts, the frame loop
// delivers everything posted so far, in arrival order, between frames.
class EventQueue {
  public:
    void Post(std::function<void()> event);
    // Runs every event posted before the call; returns how many ran.
    size_t Deliver();
    bool Empty() const;
    // Blocks until an event is posted or the timeout passes; true when one is waiting. Logic
    // thread only.
    bool WaitForEvent(std::chrono::milliseconds timeout);
    // Called from the posting thread after each post, so a frame loop sleeping somewhere else
    // (in the window system's event wait) wakes up; empty removes it. Never called after removal.
    void SetWakeUp(std::function<void()> wakeUp);
    // WaitForEvent waits in `waiter` from now on; false (and nothing changes) when another one
    // is set. Logic thread only, like WaitForEvent: never used after RemoveWaiter.
    bool SetWaiter(EventWaiter* waiter);
    void RemoveWaiter(EventWaiter* waiter);

  private:
    bool Ready() const;

    std::function<void()> wakeUp_;
    EventWaiter* waiter_ = nullptr;
    // The thread inside waiter_->WaitHere, if any: its own posts need no Wake().
    std::thread::id waiting_;
    bool waiterBusy_ = false;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> events_;
};

}  // namespace engine
