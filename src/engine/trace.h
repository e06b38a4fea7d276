#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The game-event trace: one JSON object per line, written as events happen (turns, rolls, moves,
// captures, socket traffic). Simulations, bots and tests read it. Off unless a file is opened.
// The run's trace belongs to the application context and reaches the game through the engine.
class Trace {
  public:
    bool Open(const std::string& path);
    void Close();
    bool Enabled() const { return out_ != nullptr; }
    // Whether a written event goes anywhere (a file or a capture), so callers can skip building it.
    bool Active() const { return out_ != nullptr || capturing_; }
    // Writes {"t": game time, "event": event, ...fields}; fields must be a JSON object.
    void Write(const std::string& event, nlohmann::json fields = nlohmann::json::object());
    // Hands what was written since the last flush to the file, so a running game's trace can be
    // read (and survives a crash) up to its last frame. Costs nothing when nothing was written.
    void Flush();
    // In-memory capture for tests (every written line is also kept here while capturing).
    void StartCapture();
    std::vector<nlohmann::json> StopCapture();

  private:
    std::unique_ptr<std::ofstream> out_;
    bool capturing_ = false;
    bool unflushed_ = false;
    std::vector<nlohmann::json> captured_;
};

}  // namespace engine
