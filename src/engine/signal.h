#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

// A list of listeners that can leave at any time, even while it is being emitted: a listener
// removed during an emit is not called afterwards.
template <typename... Args>
class Signal {
  public:
    using Id = uint64_t;

    Id Connect(std::function<void(Args...)> listener) {
        Id id = nextId_++;
        listeners_.emplace_back(id, std::move(listener));
        return id;
    }
    void Disconnect(Id id) {
        std::erase_if(listeners_, [&](const auto& l) { return l.first == id; });
    }
    void Emit(Args... args) {
        std::vector<Id> ids;
        ids.reserve(listeners_.size());
        for (auto& l : listeners_) {
            ids.push_back(l.first);
        }
        for (Id id : ids) {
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
    Id nextId_ = 1;
    std::vector<std::pair<Id, std::function<void(Args...)>>> listeners_;
};

}  // namespace engine
