#include "engine/event_queue.h"

namespace engine {

void EventQueue::Post(std::function<void()> event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        if (wakeUp_) {
            wakeUp_();
        }
    }
    posted_.notify_one();
}

void EventQueue::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

size_t EventQueue::Deliver() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        batch.swap(events_);
    }
    for (auto& event : batch) {
        event();
    }
    return batch.size();
}

bool EventQueue::Empty() const {
    std::lock_guard lock(mutex_);
    return events_.empty();
}

bool EventQueue::WaitForEvent(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return posted_.wait_for(lock, timeout, [this] { return !events_.empty(); });
}

}  // namespace engine
