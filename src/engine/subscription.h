#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine {

// The handle of one subscription (a signal listener, a back or key handler, a per-frame update, a
// socket event handler): the subscription ends when the handle is reset or destroyed, so an
// owner that holds its handles as fields is never called after it has gone. Ending one whose
// source has already gone does nothing. Move-only; a default handle holds nothing.
class [[nodiscard]] Subscription {
  public:
    Subscription() = default;
    // `source` is the lifetime of what was subscribed to; `end` removes the listener from it.
    Subscription(std::weak_ptr<const void> source, std::function<void()> end)
        : source_(std::move(source)), end_(std::move(end)) {}
    Subscription(Subscription&& other) noexcept
        : source_(std::move(other.source_)), end_(std::exchange(other.end_, {})) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            source_ = std::move(other.source_);
            end_ = std::exchange(other.end_, {});
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    // Ends the subscription now; its listener is not called again, not even by an emit that is
    // in progress.
    void Reset() {
        auto end = std::exchange(end_, {});
        if (end && !source_.expired()) {
            end();
        }
        source_.reset();
    }
    // Still subscribed: not reset, and its source is alive.
    bool Active() const { return end_ && !source_.expired(); }

  private:
    std::weak_ptr<const void> source_;
    std::function<void()> end_;
};

// The lifetime token a source hands its subscriptions; destroyed with the source.
using SubscriptionLifetime = std::shared_ptr<const char>;
inline SubscriptionLifetime MakeSubscriptionLifetime() {
    return std::make_shared<const char>('\0');
}

}  // namespace engine
