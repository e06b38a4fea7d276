#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "engine/subscription.h"

namespace engine {

// A list of listeners that can leave at any time, even while it is being emitted: a listener
// whose subscription ends during an emit is not called afterwards.
template <typename... Args>
class Signal {
  public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    Subscription Connect(std::function<void(Args...)> listener) {
        uint64_t id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return Subscription(lifetime_, [this, id] {
            std::erase_if(listeners_, [&](const auto& l) { return l.first == id; });
        });
    }
    void Emit(Args... args) {
        std::vector<uint64_t> ids;
        ids.reserve(listeners_.size());
        for (auto& l : listeners_) {
            ids.push_back(l.first);
        }
        for (uint64_t id : ids) {
            for (auto& l : listeners_) {
                if (l.first == id) {
                    auto fn = l.second;
                    fn(args...);
                    break;
                }
            }
        }
    }
    size_t Count() const { return listeners_.size(); }

  private:
    uint64_t nextId_ = 1;
    std::vector<std::pair<uint64_t, std::function<void(Args...)>>> listeners_;
    SubscriptionLifetime lifetime_ = MakeSubscriptionLifetime();
};

}  // namespace engine
