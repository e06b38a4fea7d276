/*
 * Turns script text into checked steps without running anything. ParseScript cuts the text at
 * newlines and passes each line to ParseScriptLine, which trims it, reads the verb and lets the
 * branch for that verb pull its arguments through a Cursor. The cursor only moves forward over a
 * view of the caller's text, and words are copied out of it into the step. Arguments stay strings
 * even when they were checked as numbers. An empty error means success, and the first bad line
 * empties the whole script's result.
 */
#include "app/script_parser.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace app {

namespace {

constexpr std::array kKeys = {"back", "enter", "space", "backspace", "tab", "up",
                              "down", "left",  "right", "m",         "n"};
constexpr std::array kWindowChanges = {"minimize", "restore", "hide", "show", "focus", "blur"};

// Carriage return counts as blank so that lines with CRLF endings parse like the others. Newline
// is absent because ParseScript splits on it.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) {
        s.remove_prefix(1);
    }
    while (!s.empty() && IsBlank(s.back())) {
        s.remove_suffix(1);
    }
    return s;
}

// Reads words off a line, left to right.
class Cursor {
  public:
    explicit Cursor(std::string_view s) : s_(s) {}

    bool AtEnd() {
        Skip();
        return s_.empty();
    }

    // A bare word up to the next blank, or a quoted one; false (with error_) at the end or on an
    // unterminated quote.
    bool Word(std::string& out) {
        Skip();
        if (s_.empty()) {
            return false;
        }
        if (s_.front() == '"') {
            return Quoted(out);
        }
        size_t end = 0;
        while (end < s_.size() && !IsBlank(s_[end])) {
            ++end;
        }
        out = std::string(s_.substr(0, end));
        s_.remove_prefix(end);
        return true;
    }

    // One quoted word that must end the line, or the rest of the line verbatim.
    bool Rest(std::string& out) {
        Skip();
        if (!s_.empty() && s_.front() == '"') {
            if (!Quoted(out)) {
                return false;
            }
            if (!AtEnd()) {
                error_ = "unexpected text after the closing quote";
                return false;
            }
            return true;
        }
        // With nothing left this gives an empty string and false while error_ stays empty, so the
        // caller shows its usage text. An intended empty text has to be written as "", which the
        // quoted path accepts.
        out = std::string(Trim(s_));
        s_ = {};
        return !out.empty();
    }

    const std::string& Error() const { return error_; }

  private:
    void Skip() {
        while (!s_.empty() && IsBlank(s_.front())) {
            s_.remove_prefix(1);
        }
    }

    bool Quoted(std::string& out) {
        out.clear();
        // Starts at 1 to pass the opening quote. On success the closing quote is consumed too; on
        // failure s_ stays where it was and out holds a partial word, so the result decides
        // whether out is usable.
        for (size_t i = 1; i < s_.size(); ++i) {
            char c = s_[i];
            if (c == '"') {
                s_.remove_prefix(i + 1);
                return true;
            }
            // A backslash takes the next character with it, so \" does not close the word: "a\"b"
            // gives a"b. Apart from n and t, the escaped character stands for itself.
            if (c == '\\' && i + 1 < s_.size()) {
                char e = s_[++i];
                out += e == 'n' ? '\n' : e == 't' ? '\t' : e;
            } else {
                out += c;
            }
        }
        error_ = "missing closing quote";
        return false;
    }

    std::string_view s_;
    std::string error_;
};

// strtod must consume the whole string, so 5s fails, and v != v rejects NaN, which v < 0 would let
// through. The integer form then allows digits alone: 1.5, 1e3 and +1 are numbers but not
// whole-number arguments.
bool IsNumber(const std::string& s, bool integer) {
    if (s.empty()) {
        return false;
    }
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size() || v < 0 || v != v) {
        return false;
    }
    return !integer || s.find_first_not_of("0123456789") == std::string::npos;
}

ParsedLine Fail(std::string message) {
    ParsedLine result;
    result.error = std::move(message);
    return result;
}

}  // namespace

bool IsScriptKey(std::string_view name) {
    for (const char* key : kKeys) {
        if (name == key) {
            return true;
        }
    }
    // Digits are matched here rather than listed in kKeys. The length check comes first so that an
    // empty name is not indexed.
    return name.size() == 1 && name[0] >= '0' && name[0] <= '9';
}

ParsedLine ParseScriptLine(std::string_view text, int line) {
    std::string_view trimmed = Trim(text);
    if (trimmed.empty() || trimmed.front() == '#') {
        return {};
    }
    ScriptStep step;
    step.line = line;
    step.source = std::string(trimmed);
    Cursor cursor(trimmed);
    cursor.Word(step.verb);
    auto& args = step.args;
    auto word = [&]() -> bool {
        std::string w;
        if (!cursor.Word(w)) {
            return false;
        }
        args.push_back(std::move(w));
        return true;
    };
    // Tells two causes apart: a bad quote left its reason in the cursor, while a line that is too
    // short, or has a wrong choice such as toggle NAME maybe, gets the usage text.
    auto missing = [&](const char* usage) {
        return Fail(cursor.Error().empty() ? std::string("usage: ") + usage : cursor.Error());
    };
    auto rest = [&]() -> bool {
        std::string r;
        if (!cursor.Rest(r)) {
            return false;
        }
        args.push_back(std::move(r));
        return true;
    };
    const std::string& v = step.verb;
    if (v == "tap" || v == "screenshot") {
        const char* usage = v == "tap" ? "tap NAME" : "screenshot FILE";
        if (!word()) {
            return missing(usage);
        }
    } else if (v == "type") {
        // NAME is one word and TEXT the rest, so type chat hi  all gives the arguments "chat" and
        // "hi  all", with both inner blanks.
        if (!word() || !rest()) {
            return missing("type NAME TEXT");
        }
    } else if (v == "select") {
        if (!word() || !word()) {
            return missing("select NAME INDEX");
        }
        if (!IsNumber(args[1], true)) {
            return Fail("select: INDEX must be a whole number 0 or above, not \"" + args[1] + "\"");
        }
    } else if (v == "toggle") {
        // The order of the || matters: args[1] is read only after both words were pushed.
        if (!word() || !word() || (args[1] != "on" && args[1] != "off")) {
            return missing("toggle NAME on|off");
        }
    } else if (v == "key") {
        if (!word()) {
            return missing("key back|enter|space|backspace|tab|up|down|left|right|m|n|0-9");
        }
        if (!IsScriptKey(args[0])) {
            return Fail("key: unknown key \"" + args[0] + "\"");
        }
    } else if (v == "window") {
        const char* usage = "window minimize|restore|hide|show|focus|blur";
        if (!word()) {
            return missing(usage);
        }
        if (std::find(kWindowChanges.begin(), kWindowChanges.end(), args[0]) ==
            kWindowChanges.end()) {
            return Fail("window: unknown change \"" + args[0] +
                        "\" (minimize, restore, hide, show, focus or blur)");
        }
    } else if (v == "wait") {
        if (!word()) {
            return missing("wait SECONDS");
        }
        if (!IsNumber(args[0], false)) {
            return Fail("wait: SECONDS must be a number 0 or above, not \"" + args[0] + "\"");
        }
    } else if (v == "until") {
        if (!word() || !word() || (args[1] != "visible" && args[1] != "hidden")) {
            return missing("until NAME visible|hidden [SECONDS]");
        }
        if (!cursor.AtEnd()) {
            word();
            if (!IsNumber(args[2], false)) {
                return Fail("until: SECONDS must be a number 0 or above, not \"" + args[2] + "\"");
            }
        }
    } else if (v == "expect") {
        if (!word()) {
            return missing("expect text NAME TEXT | expect visible|hidden NAME");
        }
        if (args[0] == "text") {
            if (!word() || !rest()) {
                return missing("expect text NAME TEXT");
            }
        } else if (args[0] == "visible" || args[0] == "hidden") {
            if (!word()) {
                return missing("expect visible|hidden NAME");
            }
        } else {
            return Fail("expect: unknown check \"" + args[0] + "\" (text, visible or hidden)");
        }
    } else if (v == "dump") {
        if (!cursor.AtEnd()) {
            word();
        }
    } else if (v == "web") {
        const char* usage =
            "web type NAME TEXT | web press BUTTON | web message PATH | web close | "
            "web script JS | web screenshot FILE";
        if (!word()) {
            return missing(usage);
        }
        if (args[0] == "type") {
            if (!word() || !rest()) {
                return missing("web type NAME TEXT");
            }
        } else if (args[0] == "press" || args[0] == "message" || args[0] == "screenshot") {
            if (!word()) {
                return missing(usage);
            }
        } else if (args[0] == "script") {
            if (!rest()) {
                return missing("web script JS");
            }
        } else if (args[0] != "close") {
            return Fail("web: unknown action \"" + args[0] +
                        "\" (type, press, message, close, script or screenshot)");
        }
    } else if (v == "quit") {
    } else {
        return Fail("unknown command \"" + v + "\"");
    }
    // One check for all verbs: tap Play Now fails here because Now is left over, so a name with
    // blanks needs quotes. Branches that took the rest of the line have nothing left.
    if (!cursor.AtEnd()) {
        return Fail(v + ": unexpected words at the end of the line");
    }
    // v refers to step.verb, so the move must come after its last use.
    ParsedLine result;
    result.step = std::move(step);
    return result;
}

ParsedScript ParseScript(std::string_view text) {
    ParsedScript script;
    int line = 0;
    // The bound is <= so that the text after the last newline is parsed too, even when empty: for
    // "a\n", size 2, pos runs 0, 2, 3. Without a newline find gives npos, which min turns into the
    // end of the text. Blank lines are counted, so messages match the file's numbering.
    for (size_t pos = 0; pos <= text.size();) {
        size_t nl = std::min(text.find('\n', pos), text.size());
        ParsedLine parsed = ParseScriptLine(text.substr(pos, nl - pos), ++line);
        if (!parsed.Ok()) {
            script.error = "script line " + std::to_string(line) + ": " + parsed.error;
            script.steps.clear();
            return script;
        }
        if (parsed.step) {
            script.steps.push_back(std::move(*parsed.step));
        }
        pos = nl + 1;
    }
    return script;
}

}  // namespace app
