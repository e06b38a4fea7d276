#pragma once

namespace engine {
class Engine;
}

namespace app {

struct Options;

// Runs the game without a window: the script when one is given (the run ends with it), else
// frames until the game quits. Returns the exit code.
int RunHeadless(engine::Engine& engine, const Options& options);

}  // namespace app
