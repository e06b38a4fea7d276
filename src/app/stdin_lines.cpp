/*
 * Moves lines from a blocking reader thread to the caller of Next through a queue guarded by one
 * mutex.
 */
#include "app/stdin_lines.h"

#include <condition_variable>
#include <deque>
#include <iostream>
#include <mutex>
#include <thread>

namespace app {

struct StdinLines::State {
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::string> lines;
    bool ended = false;
};

StdinLines::StdinLines() : state_(std::make_shared<State>()) {
    // The thread copies the shared_ptr, so State outlives a StdinLines destroyed while getline is
    // still blocked.
    std::thread([state = state_] {
        std::string line;
        while (std::getline(std::cin, line)) {
            std::lock_guard lock(state->mutex);
            state->lines.push_back(std::move(line));
            state->ready.notify_one();
        }
        std::lock_guard lock(state->mutex);
        state->ended = true;
        state->ready.notify_one();
    }).detach();
}

StdinLines::Result StdinLines::Next(std::string& line, std::chrono::milliseconds timeout) {
    std::unique_lock lock(state_->mutex);
    state_->ready.wait_for(lock, timeout, [&] { return !state_->lines.empty() || state_->ended; });
    // Queued lines are handed out before End is reported, so lines read before the input closed
    // still arrive.
    if (!state_->lines.empty()) {
        line = std::move(state_->lines.front());
        state_->lines.pop_front();
        return Result::Line;
    }
    return state_->ended ? Result::End : Result::Timeout;
}

}  // namespace app
