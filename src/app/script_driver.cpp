/*
 * Carries out script steps on a live engine, much as a player would, and stops at the first
 * failure. RunAll, RunStream and RunInteractive feed steps to Run, which picks a handler by verb.
 * Handlers that act on a widget find it by name, act on it and then run one frame, so the effect
 * is in place before the next step. Frames run only through hooks_.frame, called by StepFrame and
 * Advance. A failing step leaves its message in error_ and returns false; the feeding method
 * prints it and returns code 1.
 */
#include "app/script_driver.h"

#include <chrono>
#include <fstream>
#include <istream>
#include <ostream>
#include <thread>

#include <spdlog/spdlog.h>

#include "app/node_lookup.h"
#include "app/widget_dump.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/web_view.h"

namespace app {

namespace {

// One frame on the real clock, about 16.7 ms; a virtual clock supplies its own step.
constexpr double kRealFrameSeconds = 1.0 / 60.0;

std::string Quote(const std::string& s) {
    return '"' + s + '"';
}

// A name outside the table is taken as a digit by its first character, so "7" gives Digit0 + 7.
// The name must therefore not be empty, and the digit keys must be consecutive in the enum.
engine::Key KeyNamed(const std::string& name) {
    static const std::pair<const char*, engine::Key> keys[] = {
        {"back", engine::Key::Back},   {"enter", engine::Key::Enter},
        {"space", engine::Key::Space}, {"backspace", engine::Key::Backspace},
        {"tab", engine::Key::Tab},     {"up", engine::Key::Up},
        {"down", engine::Key::Down},   {"left", engine::Key::Left},
        {"right", engine::Key::Right}, {"m", engine::Key::M},
        {"n", engine::Key::N}};
    for (const auto& [keyName, key] : keys) {
        if (name == keyName) {
            return key;
        }
    }
    return static_cast<engine::Key>(static_cast<int>(engine::Key::Digit0) + (name[0] - '0'));
}

// The text a widget shows, for `expect text`; false when it shows none.
bool ShownText(const engine::Node& node, std::string& text) {
    if (auto* t = dynamic_cast<const engine::Text*>(&node)) {
        text = t->text;
    } else if (auto* b = dynamic_cast<const engine::Button*>(&node)) {
        // A button without a label counts as showing empty text, not as a widget without text.
        text = b->Label() ? b->Label()->text : std::string();
    } else if (auto* f = dynamic_cast<const engine::InputField*>(&node)) {
        text = f->Value();
    } else if (auto* d = dynamic_cast<const engine::Dropdown*>(&node)) {
        text = d->SelectedText();
    } else {
        return false;
    }
    return true;
}

}  // namespace

ScriptDriver::ScriptDriver(engine::Engine& engine, Hooks hooks, std::ostream& out)
    : engine_(engine), hooks_(std::move(hooks)), out_(out) {
    // A frame hook given by the caller is kept. The default one captures `this`, so the driver
    // must not be copied or moved while it is in use.
    if (!hooks_.frame) {
        hooks_.frame = [this](double limit) {
            if (!engine_.GetClock().IsVirtual()) {
                // Sleeps only for what is left of the frame: if 5 ms have passed since the last
                // one, about 11.7 ms remain. A virtual clock skips this and runs at full speed.
                double due = lastFrameReal_ + kRealFrameSeconds;
                double now = engine::MonotonicSeconds();
                if (due > now) {
                    std::this_thread::sleep_for(std::chrono::duration<double>(due - now));
                }
                // Takes the actual time, not the due time, so a slow frame is not followed by a
                // burst of short ones.
                lastFrameReal_ = engine::MonotonicSeconds();
            }
            engine_.Frame(limit);
        };
    }
}

// Either the script's own quit or the game's request ends the run.
bool ScriptDriver::Finished() const {
    return quit_ || engine_.QuitRequested();
}

// Always returns false, so a handler can record the reason and leave in one statement.
bool ScriptDriver::Fail(const ScriptStep& step, const std::string& reason) {
    error_ = "script line " + std::to_string(step.line) + " (" + step.source + "): " + reason;
    return false;
}

bool ScriptDriver::Advance(const std::function<bool()>& done, double seconds) {
    // Unscaled: a wait also ends while the game's time stands still.
    engine::Clock& clock = engine_.GetClock();
    double target = clock.Unscaled() + seconds;
    // The condition is tested before the deadline, so one that already holds passes without a
    // frame, even with zero seconds. False means the time ran out or the game quit.
    while (!done()) {
        if (clock.Unscaled() >= target || engine_.QuitRequested()) {
            return false;
        }
        // The deadline is in unscaled time but a frame's limit is in game time, hence the
        // conversion.
        hooks_.frame(clock.GameTimeAt(target));
    }
    return true;
}

// Runs one frame with a limit one step ahead of now. The cast relies on IsVirtual being true only
// for a VirtualClock.
void ScriptDriver::StepFrame() {
    double step = engine_.GetClock().IsVirtual()
                      ? static_cast<engine::VirtualClock&>(engine_.GetClock()).FrameStep()
                      : kRealFrameSeconds;
    hooks_.frame(engine_.Now() + step);
}

bool ScriptDriver::AnyVisible(const std::string& name) {
    // FindNode puts visible matches first, so if this one is hidden, all of them are. The name may
    // also be a button's action, which counts only while the button is interactable.
    engine::Node* node = FindNode(engine_.Root(), name);
    return (node != nullptr && node->Visible()) ||
           !FindButtonsByAction(engine_.Root(), name).empty();
}

// The visible, interactable widget a player would reach under `name`.
engine::Node* ScriptDriver::Target(const ScriptStep&, const std::string& name,
                                   std::string& reason) {
    auto nodes = FindNodes(engine_.Root(), name);
    // Looks past the first match, since a visible but disabled widget may come before one that can
    // be used.
    for (engine::Node* node : nodes) {
        if (node->Visible() && node->Interactable()) {
            return node;
        }
    }
    if (nodes.empty()) {
        reason = "no widget named " + Quote(name);
    } else if (!nodes.front()->Visible()) {
        // Visible matches come first, so a hidden front means that none is visible.
        reason = Quote(name) + " is not visible";
    } else {
        reason = Quote(name) + " is not interactable";
    }
    return nullptr;
}

// Handlers index step.args directly, so a step must carry the arguments its verb needs, with
// numbers in a form that std::stod or std::stoul can read.
bool ScriptDriver::Run(const ScriptStep& step) {
    error_.clear();
    const std::string& v = step.verb;
    if (v == "tap") {
        return Tap(step);
    }
    if (v == "type") {
        return Type(step);
    }
    if (v == "select") {
        return Select(step);
    }
    if (v == "toggle") {
        return ToggleTo(step);
    }
    if (v == "key") {
        return Key(step);
    }
    if (v == "wait") {
        // The condition never holds, so running out of time is the normal end and the result is
        // ignored. A quit during the wait cuts it short without failing the step.
        Advance([] { return false; }, std::stod(step.args[0]));
        return true;
    }
    if (v == "until") {
        return Until(step);
    }
    if (v == "expect") {
        return Expect(step);
    }
    if (v == "dump") {
        return Dump(step);
    }
    if (v == "screenshot") {
        if (!hooks_.screenshot) {
            return Fail(step, "screenshots are not available in this mode");
        }
        if (!hooks_.screenshot(step.args[0])) {
            return Fail(step, "could not write " + Quote(step.args[0]) + " (see the log)");
        }
        return true;
    }
    if (v == "web") {
        return Web(step);
    }
    if (v == "window") {
        if (!hooks_.window) {
            return Fail(step, "window changes are not available in this mode");
        }
        hooks_.window(step.args[0]);
        StepFrame();
        return true;
    }
    if (v == "quit") {
        // Only sets the flag; the feeding loops test Finished before they take another step.
        quit_ = true;
        return true;
    }
    return Fail(step, "unknown command " + Quote(v));
}

bool ScriptDriver::Tap(const ScriptStep& step) {
    const std::string& name = step.args[0];
    std::string reason;
    engine::Node* node = Target(step, name, reason);
    // Widget names win over actions. The action is tried only when no usable widget has the name,
    // and the first such button in tree order is tapped.
    if (node == nullptr) {
        auto buttons = FindButtonsByAction(engine_.Root(), name);
        if (buttons.empty()) {
            return Fail(step, reason + " and no visible button bound to that action");
        }
        node = buttons.front();
    }
    // The hit test serves only the log: a covered widget still receives the tap.
    if (engine::Node* top = engine_.GetInput().HitTest(node->WorldBounds().Center()); top != node) {
        spdlog::debug("tap {}: {} is on top at its centre; tapping it directly", name,
                      top ? top->Path() : std::string("nothing"));
    }
    engine_.GetInput().Tap(*node);
    StepFrame();
    return true;
}

// The page in the open web view, as the player would use it.
bool ScriptDriver::Web(const ScriptStep& step) {
    platform::WebView* view = platform::WebView::Current();
    if (view == nullptr) {
        return Fail(step, "no web view is open");
    }
    std::string first = step.args.size() > 1 ? step.args[1] : std::string();
    std::string second = step.args.size() > 2 ? step.args[2] : std::string();
    // Drive answers with an empty string on success and with the reason otherwise. Arguments the
    // step lacks were passed as empty strings.
    if (std::string reason = view->Drive(step.args[0], first, second); !reason.empty()) {
        return Fail(step, reason);
    }
    StepFrame();
    return true;
}

bool ScriptDriver::Type(const ScriptStep& step) {
    std::string reason;
    auto* field = dynamic_cast<engine::InputField*>(Target(step, step.args[0], reason));
    if (field == nullptr) {
        // A failed lookup and a wrong type both give null here. Target fills in the reason only
        // for a failed lookup, so an empty one means the widget exists but is of another type.
        return Fail(step, reason.empty() ? Quote(step.args[0]) + " is not an input field" : reason);
    }
    engine::Input& input = engine_.GetInput();
    // The order matters: the tap gives the field the focus, the old text is cleared, and TextTyped
    // names no field, so it depends on that focus. The step thus replaces the text instead of
    // adding to it.
    input.Tap(*field);
    field->SetText({});
    input.TextTyped(step.args[1]);
    input.ClearFocus();
    StepFrame();
    return true;
}

bool ScriptDriver::Select(const ScriptStep& step) {
    std::string reason;
    auto* dropdown = dynamic_cast<engine::Dropdown*>(Target(step, step.args[0], reason));
    if (dropdown == nullptr) {
        return Fail(step, reason.empty() ? Quote(step.args[0]) + " is not a dropdown" : reason);
    }
    size_t index = std::stoul(step.args[1]);
    // Indexes count from 0, so a dropdown with 3 options accepts 0 to 2. The value is set
    // directly, without opening the list.
    if (index >= dropdown->options.size()) {
        return Fail(step, Quote(step.args[0]) + " has " + std::to_string(dropdown->options.size()) +
                              " options");
    }
    dropdown->SetValue(static_cast<int>(index));
    StepFrame();
    return true;
}

bool ScriptDriver::ToggleTo(const ScriptStep& step) {
    std::string reason;
    auto* toggle = dynamic_cast<engine::Toggle*>(Target(step, step.args[0], reason));
    if (toggle == nullptr) {
        return Fail(step, reason.empty() ? Quote(step.args[0]) + " is not a toggle" : reason);
    }
    // Taps only when the state differs, so asking for "on" twice leaves the toggle on. Any word
    // other than "on" means off.
    if (toggle->IsOn() != (step.args[1] == "on")) {
        engine_.GetInput().Tap(*toggle);
    }
    StepFrame();
    return true;
}

bool ScriptDriver::Key(const ScriptStep& step) {
    engine_.GetInput().KeyDown(KeyNamed(step.args[0]));
    StepFrame();
    return true;
}

bool ScriptDriver::Until(const ScriptStep& step) {
    const std::string& name = step.args[0];
    bool wantVisible = step.args[1] == "visible";
    double seconds = step.args.size() > 2 ? std::stod(step.args[2]) : kDefaultUntilSeconds;
    if (Advance([&] { return AnyVisible(name) == wantVisible; }, seconds)) {
        return true;
    }
    // Advance returns false both for a quit and for a timeout; this check tells them apart for the
    // message.
    if (engine_.QuitRequested()) {
        return Fail(step, "the game quit first");
    }
    char buf[32];
    // %g keeps the number short: 5 s, where std::to_string would give 5.000000 s.
    std::snprintf(buf, sizeof buf, "%g", seconds);
    return Fail(step, Quote(name) + " still " + (wantVisible ? "not visible" : "visible") +
                          " after " + buf + " s");
}

bool ScriptDriver::Expect(const ScriptStep& step) {
    const std::string& what = step.args[0];
    const std::string& name = step.args[1];
    if (what != "text") {
        bool visible = AnyVisible(name);
        // Checks the present state without waiting. A name that matches nothing counts as hidden,
        // so "expect hidden" passes for it.
        if (visible != (what == "visible")) {
            return Fail(step, Quote(name) + (visible ? " is visible" : " is not visible"));
        }
        return true;
    }
    // Unlike the visibility check, this takes widget names only, not actions, and falls back to a
    // hidden match when none is visible.
    engine::Node* node = FindNode(engine_.Root(), name);
    if (node == nullptr) {
        return Fail(step, "no widget named " + Quote(name));
    }
    std::string text;
    if (!ShownText(*node, text)) {
        return Fail(step, Quote(name) + " is a " + node->TypeName() + ", which shows no text");
    }
    if (text != step.args[2]) {
        return Fail(step, "expected " + Quote(step.args[2]) + ", found " + Quote(text));
    }
    return true;
}

bool ScriptDriver::Dump(const ScriptStep& step) {
    auto json = DumpEngine(engine_);
    // Without a file the dump is one compact line on the output stream; a file gets an indented
    // form.
    if (step.args.empty()) {
        out_ << json.dump() << std::endl;
        return static_cast<bool>(out_) || Fail(step, "could not write the dump");
    }
    std::ofstream file(step.args[0]);
    file << json.dump(2) << '\n';
    // Closing flushes the buffer, so the check below also catches a write that fails only at the
    // end.
    file.close();
    if (!file) {
        return Fail(step, "could not write " + Quote(step.args[0]));
    }
    return true;
}

int ScriptDriver::RunAll(const std::vector<ScriptStep>& steps, std::ostream& err) {
    for (const ScriptStep& step : steps) {
        // Tested before each step, so steps left after a quit are skipped and the engine's exit
        // code is returned.
        if (Finished()) {
            break;
        }
        if (!Run(step)) {
            err << "ludo: " << error_ << std::endl;
            return 1;
        }
    }
    return engine_.ExitCode();
}

bool ScriptDriver::RunLine(const std::string& text, int line, std::ostream& err, int& code) {
    ParsedLine parsed = ParseScriptLine(text, line);
    if (!parsed.Ok()) {
        err << "ludo: script line " << line << ": " << parsed.error << std::endl;
        code = 1;
        return false;
    }
    // A line that parses to no step counts as done. `code` is written only on failure, so callers
    // read it only when this returns false.
    if (parsed.step && !Run(*parsed.step)) {
        err << "ludo: " << error_ << std::endl;
        code = 1;
        return false;
    }
    return true;
}

int ScriptDriver::RunStream(std::istream& in, std::ostream& err) {
    std::string text;
    int line = 0;
    int code = 0;
    // Finished is tested before reading, so a quit does not wait for another line. Every line read
    // is counted, including those without a step, which keeps the numbers in messages true to the
    // input.
    while (!Finished() && std::getline(in, text)) {
        if (!RunLine(text, ++line, err, code)) {
            return code;
        }
    }
    return engine_.ExitCode();
}

int ScriptDriver::RunInteractive(StdinLines& lines, std::ostream& err) {
    std::string text;
    int line = 0;
    int code = 0;
    while (!Finished()) {
        // Waits at most 1 ms for a line. On a timeout a frame runs instead, so the game keeps
        // moving while nobody types.
        auto result = lines.Next(text, std::chrono::milliseconds(1));
        if (result == StdinLines::Result::End) {
            break;
        }
        if (result == StdinLines::Result::Timeout) {
            StepFrame();
        } else if (!RunLine(text, ++line, err, code)) {
            return code;
        }
    }
    return engine_.ExitCode();
}

}  // namespace app
