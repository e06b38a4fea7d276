/*
 * Carries work from any thread to the one that runs frames. Post appends under the lock and wakes
 * a sleeper; Deliver takes the whole batch and runs it. WaitForEvent sleeps in the plugged-in
 * waiter if it can, otherwise on the condition variable.
 */
#include "engine/event_queue.h"

namespace engine {

void EventQueue::Post(std::function<void()> event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        if (wakeUp_) {
            // Called under the lock, so once SetWakeUp returns the old callback is no longer
            // running. The callback must not use this queue, or it would deadlock.
            wakeUp_();
        }
        if (waiterBusy_ && waiter_ != nullptr && waiting_ != std::this_thread::get_id()) {
            waiter_->Wake();
        }
    }
    posted_.notify_one();
}

void EventQueue::SetWakeUp(std::function<void()> wakeUp) {
    std::lock_guard lock(mutex_);
    wakeUp_ = std::move(wakeUp);
}

bool EventQueue::SetWaiter(EventWaiter* waiter) {
    std::lock_guard lock(mutex_);
    if (waiter_ != nullptr) {
        return false;
    }
    waiter_ = waiter;
    return true;
}

void EventQueue::RemoveWaiter(EventWaiter* waiter) {
    std::lock_guard lock(mutex_);
    if (waiter_ == waiter) {
        waiter_ = nullptr;
    }
}

size_t EventQueue::Deliver() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Events run without the lock, so they may post; what they post waits for the next
        // Deliver.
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

bool EventQueue::Ready() const {
    std::lock_guard lock(mutex_);
    return !events_.empty();
}

bool EventQueue::WaitForEvent(std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    EventWaiter* waiter = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!events_.empty()) {
            return true;
        }
        if (waiter_ != nullptr && !waiterBusy_) {
            waiter = waiter_;
            waiterBusy_ = true;
            waiting_ = std::this_thread::get_id();
        }
    }
    bool waited = false;
    if (waiter != nullptr) {
        // The lock is free here because Ready() and Post() take it.
        waited = waiter->WaitHere(deadline, [this] { return Ready(); });
    }
    std::unique_lock lock(mutex_);
    waiterBusy_ = false;
    waiting_ = {};
    if (waited) {
        return !events_.empty();
    }
    // If the waiter could not wait, this uses what is left until the same deadline.
    return posted_.wait_until(lock, deadline, [this] { return !events_.empty(); });
}

}  // namespace engine
