#pragma once

namespace engine {
class Engine;
}

namespace app {

struct Options;

// Runs the game in a window until it is closed or the game quits; with a script, until the
// script ends. Returns the exit code.
int RunWindow(engine::Engine& engine, const Options& options);

}  // namespace app
