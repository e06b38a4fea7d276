/*
 * Chooses how a script reaches the driver: polled input, blocking input or a whole file. A file
 * that cannot be read or parsed gives exit code 2; otherwise the driver's own code is returned.
 */
#include "app/run_script.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace app {

int RunScript(ScriptDriver& driver, const std::string& script, bool interactive) {
    if (script == "-" && interactive) {
        StdinLines lines;
        return driver.RunInteractive(lines, std::cerr);
    }
    // Reading blocks here, so no frame runs until the next line arrives.
    if (script == "-") {
        return driver.RunStream(std::cin, std::cerr);
    }
    std::ifstream file(script);
    if (!file) {
        std::cerr << "ludo: cannot read the script " << script << std::endl;
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    ParsedScript parsed = ParseScript(text.str());
    if (!parsed.error.empty()) {
        std::cerr << "ludo: " << script << ": " << parsed.error << std::endl;
        return 2;
    }
    return driver.RunAll(parsed.steps, std::cerr);
}

}  // namespace app
