#pragma once

#include <functional>

namespace engine {

class Scheduler;

// App-wide delayed calls in game time. Calls are independent and cannot be cancelled; one still
// runs after the scene that asked for it has gone, so the action must hold only weak references.
class CallBackDelay {
  public:
    // The one instance, created the first time it is asked for (on the current scheduler).
    static CallBackDelay& Instace();
    explicit CallBackDelay(Scheduler& scheduler) : scheduler_(scheduler) {}

    void LateCall(double seconds, std::function<void()> action);

  private:
    Scheduler& scheduler_;
};

}  // namespace engine
