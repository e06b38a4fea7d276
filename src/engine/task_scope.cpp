/*
 * Holds started tasks until they finish or are stopped. Finished tasks stay in the list until the
 * next Start() prunes them and logs their failures, which is why the queries also check Done().
 */
#include "engine/task_scope.h"

#include <algorithm>
#include <exception>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
void ReportFailure(const Task& task) {
    if (auto error = task.Error()) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            spdlog::error("task {} failed: {}", task.Id(), e.what());
        } catch (...) {
            spdlog::error("task {} failed", task.Id());
        }
    }
}
}  // namespace

TaskHandle TaskScope::Start(Task task) {
    Prune();
    // The id is read before the task is moved into the list.
    TaskHandle handle{task.Id()};
    // A task may finish in its first step; it is then reported here and not stored.
    if (task.Done()) {
        ReportFailure(task);
        return handle;
    }
    tasks_.push_back(std::move(task));
    return handle;
}

void TaskScope::Stop(TaskHandle& handle) {
    auto it = std::find_if(tasks_.begin(), tasks_.end(),
                           [&](const Task& t) { return t.Id() == handle.id; });
    if (it != tasks_.end()) {
        // Taken out of the list first, so destructors run by the stopped task find the list
        // already consistent.
        Task doomed = std::move(*it);
        tasks_.erase(it);
    }
    handle = {};
}

void TaskScope::StopAll() {
    // The tasks die at return, when tasks_ is already empty.
    auto doomed = std::move(tasks_);
    tasks_.clear();
}

bool TaskScope::IsRunning(TaskHandle handle) const {
    return handle && std::any_of(tasks_.begin(), tasks_.end(),
                                 [&](const Task& t) { return t.Id() == handle.id && !t.Done(); });
}

size_t TaskScope::RunningCount() const {
    return std::count_if(tasks_.begin(), tasks_.end(), [](const Task& t) { return !t.Done(); });
}

void TaskScope::Prune() {
    auto done = std::stable_partition(tasks_.begin(), tasks_.end(),
                                      [](const Task& t) { return !t.Done(); });
    for (auto it = done; it != tasks_.end(); ++it) {
        ReportFailure(*it);
    }
    tasks_.erase(done, tasks_.end());
}

}  // namespace engine
