#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// One command of a driver script, as parsed from its line.
struct ScriptStep {
    int line = 0;
    // The line as written, without surrounding blanks, for messages.
    std::string source;
    std::string verb;
    std::vector<std::string> args;
};

// The outcome of parsing one line: a step, nothing (blank or comment), or an error.
struct ParsedLine {
    std::optional<ScriptStep> step;
    std::string error;
    bool Ok() const { return error.empty(); }
};

// Grammar, one command per line; blank lines and lines starting with '#' are skipped:
//   tap NAME | type NAME TEXT | select NAME INDEX | toggle NAME on|off | key KEY
//   window minimize|restore|hide|show|focus|blur
//   wait SECONDS | until NAME visible|hidden [SECONDS] | expect text NAME TEXT
//   expect visible|hidden NAME | dump [FILE] | screenshot FILE | quit
//   web type NAME TEXT | web press BUTTON | web message PATH | web close | web script JS
//   | web screenshot FILE  (the open web view)
// Words are separated by blanks; any word may be double-quoted, with \" \\ \n \t escapes. TEXT
// is either one quoted word ("" for none) or the rest of the line as written (inner blanks kept).
ParsedLine ParseScriptLine(std::string_view text, int line);

// Parses a whole script; stops at the first error, which names the line.
struct ParsedScript {
    std::vector<ScriptStep> steps;
    std::string error;
};
ParsedScript ParseScript(std::string_view text);

// The keys a script may press.
bool IsScriptKey(std::string_view name);

}  // namespace app
