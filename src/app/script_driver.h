#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/script_parser.h"
#include "app/stdin_lines.h"

namespace engine {
class Engine;
class Node;
}  // namespace engine

namespace app {

// Runs script commands against a running engine, between frames. Input commands (tap, type,
// select, toggle, key) act like the player and are followed by one frame; wait and until advance
// the engine (on the virtual clock idle time is skipped, on the real clock frames are paced at
// about 60 per second). A command that cannot be done (a missing widget, a failed expectation,
// an until that timed out) stops the script with a message naming the line.
class ScriptDriver {
  public:
    struct Hooks {
        // Runs one frame without going past `limit` (game time); empty runs Engine::Frame, paced
        // on the real clock.
        std::function<void(double limit)> frame;
        // Writes a picture of the screen; empty makes `screenshot` fail.
        std::function<bool(const std::string& path)> screenshot;
        // Does a `window` change (minimize, restore, hide, show, focus, blur); empty makes
        // `window` fail.
        std::function<void(const std::string& change)> window;
    };
    static constexpr double kDefaultUntilSeconds = 10;

    ScriptDriver(engine::Engine& engine, Hooks hooks, std::ostream& out);

    // Runs one step; false when it failed (see Error()).
    bool Run(const ScriptStep& step);
    // The failure of the last step: "script line N (source): reason".
    const std::string& Error() const { return error_; }
    // A quit command ran, or the engine asked to quit.
    bool Finished() const;

    // Runs a parsed script; returns the process exit code (the engine's on quit, 1 on failure,
    // with the message on `err`).
    int RunAll(const std::vector<ScriptStep>& steps, std::ostream& err);
    // Reads, parses and runs line by line (standard input: a driver may wait on each dump). No
    // frames run while the next line is awaited.
    int RunStream(std::istream& in, std::ostream& err);
    // The same for a person at a terminal on the real clock: frames go on while they type.
    int RunInteractive(StdinLines& lines, std::ostream& err);

  private:
    // Parses and runs one line; false when the script must stop with `code`.
    bool RunLine(const std::string& text, int line, std::ostream& err, int& code);
    bool Fail(const ScriptStep& step, const std::string& reason);
    bool Advance(const std::function<bool()>& done, double seconds);
    void StepFrame();
    bool AnyVisible(const std::string& name);
    bool Web(const ScriptStep& step);
    engine::Node* Target(const ScriptStep& step, const std::string& name, std::string& reason);

    bool Tap(const ScriptStep& step);
    bool Type(const ScriptStep& step);
    bool Select(const ScriptStep& step);
    bool ToggleTo(const ScriptStep& step);
    bool Key(const ScriptStep& step);
    bool Until(const ScriptStep& step);
    bool Expect(const ScriptStep& step);
    bool Dump(const ScriptStep& step);

    engine::Engine& engine_;
    Hooks hooks_;
    std::ostream& out_;
    std::string error_;
    bool quit_ = false;
    double lastFrameReal_ = 0;
};

}  // namespace app
