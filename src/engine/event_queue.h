#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace engine {

// The one door from network threads into the logic thread: any thread posts, the frame loop
// delivers everything posted so far, in arrival order, between frames.
class EventQueue {
  public:
    void Post(std::function<void()> event);
    // Runs every event posted before the call; returns how many ran.
    size_t Deliver();
    bool Empty() const;
    // Blocks until an event is posted or the timeout passes; true when one is waiting.
    bool WaitForEvent(std::chrono::milliseconds timeout);
    // Called from the posting thread after each post, so a frame loop sleeping somewhere else
    // (in the window system's event wait) wakes up; empty removes it. Never called after removal.
    void SetWakeUp(std::function<void()> wakeUp);

  private:
    std::function<void()> wakeUp_;
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> events_;
};

}  // namespace engine
