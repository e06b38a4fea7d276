#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

// The app-wide objects (sound, loading indicator, popup, connectivity watcher, delayed calls):
// one of each type for the whole run, kept across scene changes. The first one offered becomes
// the instance; a later one (a scene that holds it was loaded again) is destroyed at once.
class AppObjects {
  public:
    ~AppObjects() { Clear(); }

    template <typename T>
    T* Get() const {
        auto it = objects_.find(typeid(T));
        return it == objects_.end() ? nullptr : static_cast<T*>(it->second.get());
    }

    template <typename T>
    T* Offer(std::unique_ptr<T> candidate) {
        if (T* existing = Get<T>()) {
            return existing;
        }
        T* raw = candidate.get();
        std::shared_ptr<void> held(candidate.release(), [](void* p) { delete static_cast<T*>(p); });
        objects_.emplace(typeid(T), held);
        order_.push_back(held);
        return raw;
    }

    // Destroys every object, newest first.
    void Clear() {
        objects_.clear();
        while (!order_.empty()) {
            order_.pop_back();
        }
    }

  private:
    std::unordered_map<std::type_index, std::shared_ptr<void>> objects_;
    std::vector<std::shared_ptr<void>> order_;
};

}  // namespace engine
