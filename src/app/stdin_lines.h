#pragma once

#include <chrono>
#include <memory>
#include <string>

namespace app {

// Standard input, read line by line on its own thread, so the game keeps running its frames
// (answering the server, ticking timers) while a person types the next command. The thread is
// detached: it may sit in a read until the process ends.
class StdinLines {
  public:
    enum class Result { Line, Timeout, End };

    StdinLines();
    // The next line, waiting at most `timeout`.
    Result Next(std::string& line, std::chrono::milliseconds timeout);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace app
