#include "app/window_loop.h"

#include <iostream>

#include "app/options.h"
#include "engine/engine.h"

namespace app {

int RunWindow(engine::Engine&, const Options&) {
    std::cerr << "ludo: this build has no window front-end yet; run with --headless" << std::endl;
    return 2;
}

}  // namespace app
