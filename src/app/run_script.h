#pragma once

#include <string>

#include "app/script_driver.h"

namespace app {

// Runs the script named by --script ("-" streams standard input line by line; a file is parsed
// whole first, so a typo fails before anything runs). Returns the exit code.
int RunScript(ScriptDriver& driver, const std::string& script);

}  // namespace app
