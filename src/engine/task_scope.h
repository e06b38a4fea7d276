#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/task.h"

namespace engine {

// A weak name for a task in a scope: it resolves to nothing once the task has gone.
struct TaskHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const TaskHandle&) const = default;
};

// Owns the tasks of one controller. Stop one (the turn timer), stop all (the skip button); the
// destructor stops what is left, so no task ever resumes into a destroyed controller.
class TaskScope {
  public:
    TaskScope() = default;
    TaskScope(const TaskScope&) = delete;
    TaskScope& operator=(const TaskScope&) = delete;
    ~TaskScope() { StopAll(); }

    // Adopts a started task (its first step has already run).
    TaskHandle Start(Task task);
    // Stops the task if it is still running and clears the handle.
    void Stop(TaskHandle& handle);
    void StopAll();
    bool IsRunning(TaskHandle handle) const;
    size_t RunningCount() const;

  private:
    void Prune();
    std::vector<Task> tasks_;
};

}  // namespace engine
