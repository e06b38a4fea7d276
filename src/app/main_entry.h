#pragma once

namespace app {

// Parses the command line and runs the chosen mode (window, headless, simulation).
int MainEntry(int argc, char** argv);

}  // namespace app
