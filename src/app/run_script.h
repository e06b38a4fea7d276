#pragma once

#include <string>

#include "app/script_driver.h"

namespace app {

// Runs the script named by --script ("-" streams standard input line by line; a file is parsed
// whole first, so a typo fails before anything runs). `interactive` keeps frames running while
// standard input has no line yet (the real clock). Returns the exit code.
int RunScript(ScriptDriver& driver, const std::string& script, bool interactive);

}  // namespace app
