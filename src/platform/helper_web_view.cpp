/*
 * Runs a web page in a separate helper process and exchanges text lines with it. Show forks the
 * program or, if it already runs, sends it a command; commands leave through a socket, and a frame
 * update collects the program's output, cuts it into lines and passes them to the handlers. The
 * process id, both descriptors and the update are set together in Start and released together in
 * Reap, so a positive pid_ means a child not yet waited for. Address, frame and spinner reach the
 * program only as start arguments, so they are set before Show.
 */
#include "platform/helper_web_view.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace platform {

namespace {

// The window reports every key pressed in it, typing into the page included. Only the keys that
// stand for a phone's hardware keys go further; the others could spell what the player types on
// the payment page, so they are neither handed on nor kept.
bool IsHardwareKey(int code) {
    constexpr int kEscape = 0xff1b;
    constexpr int kMenu = 0xff67;
    constexpr int kBrowserBack = 0x1008ff26;
    return code == kEscape || code == kMenu || code == kBrowserBack;
}

}  // namespace

HelperWebView::HelperWebView(engine::Engine& engine, std::string helperPath, engine::Vec2 screen)
    : engine_(engine), helper_(std::move(helperPath)), screen_(screen) {}

HelperWebView::~HelperWebView() {
    // Forced, so a helper that is still running gets a SIGTERM instead of being left to notice its
    // closed input.
    Reap(true);
}

std::string HelperWebView::FindHelper() {
    std::error_code ec;
    // This link names the running executable, so the helper is looked for beside the game whatever
    // the working directory is. A failure here or in the existence test gives the empty text,
    // which DesktopWebViews takes as no helper.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    std::filesystem::path helper = self.parent_path() / "ludo-webview";
    return std::filesystem::exists(helper, ec) ? helper.string() : std::string();
}

void HelperWebView::Load(const std::string& url) {
    url_ = url;
}

void HelperWebView::SetShowToolbar(bool show, bool) {
    toolbar_ = show;
    if (pid_ > 0) {
        Send(show ? "toolbar on" : "toolbar off");
    }
}

void HelperWebView::Show() {
    if (pid_ > 0) {
        Send("show");
    } else {
        Start();
    }
    // Start leaves pid_ at -1 when the pipes or the fork fail. A failed exec is not known yet at
    // this point; it appears later as the end of output in Poll.
    showing_ = pid_ > 0;
    if (showing_) {
        MarkShown();
    }
}

std::string HelperWebView::Drive(const std::string& action, const std::string& first,
                                 const std::string& second) {
    if (action == "script" || action == "screenshot") {
        Send(action + " " + first);
        return {};
    }
    if (action == "message") {
        // Takes the same path as a line read from the helper, so the message handler runs without
        // the page having sent anything.
        Handle("message " + first);
        return {};
    }
    if (action == "close") {
        Hide();
        return {};
    }
    return WebView::Drive(action, first, second);
}

void HelperWebView::Hide() {
    showing_ = false;
    if (pid_ > 0) {
        // The process is not waited for here; Poll reaps it once its output ends.
        Send("hide");
    }
}

void HelperWebView::CleanCache() {
    if (pid_ > 0) {
        Send("clear-cache");
    }
}

void HelperWebView::Send(const std::string& line) {
    if (input_ < 0) {
        return;
    }
    std::string text = line + "\n";
    // A socket, so a program that has gone costs an error, not a SIGPIPE.
    if (send(input_, text.data(), text.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(text.size())) {
        // Only the command word is logged, which leaves out arguments such as the text of a
        // script.
        spdlog::warn("web view: the helper did not take \"{}\"", line.substr(0, line.find(' ')));
    }
}

void HelperWebView::Start() {
    // The window has the game window's size in pixels, scaled as the frame is to the screen.
    float sx = screen_.x / engine::Engine::kDesignWidth;
    float sy = screen_.y / engine::Engine::kDesignHeight;
    // Were the design width 1000 and the screen 500 wide, a frame 600 wide would give 300 pixels.
    // The minimum of 200 also covers a frame that was never set, whose size is zero.
    int width = std::max(200, static_cast<int>(std::lround(frame_.w * sx)));
    int height = std::max(200, static_cast<int>(std::lround(frame_.h * sy)));
    int in[2];
    int out[2];
    // Close-on-exec keeps the parent's ends out of the helper, so closing input_ really ends its
    // input. The copies dup2 makes in the child do not carry the flag and survive the exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0 || pipe2(out, O_CLOEXEC) != 0) {
        spdlog::error("web view: no pipes for the helper");
        return;
    }
    std::vector<std::string> args = {helper_,
                                     "--url",
                                     url_,
                                     "--scheme",
                                     kWebMessageScheme,
                                     "--width",
                                     std::to_string(width),
                                     "--height",
                                     std::to_string(height)};
    if (!toolbar_) {
        args.push_back("--no-toolbar");
    }
    if (!spinner_) {
        args.push_back("--no-spinner");
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[1], STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        std::vector<char*> argv;
        for (auto& a : args) {
            // The pointers lead into args, which must stay unchanged until execv has read them.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv failed. _exit skips the exit handlers and buffered output the
        // child inherited from the game.
        _exit(127);
    }
    // The child's ends must be closed here: while the parent held the write end of the output
    // pipe, Poll would never see the end of output.
    close(in[1]);
    close(out[1]);
    if (pid < 0) {
        close(in[0]);
        close(out[0]);
        spdlog::error("web view: could not start {}", helper_);
        return;
    }
    pid_ = pid;
    input_ = in[0];
    output_ = out[0];
    // Poll runs in the frame loop, so a read with nothing waiting must return at once.
    fcntl(output_, F_SETFL, fcntl(output_, F_GETFL) | O_NONBLOCK);
    spdlog::info("web view: page opened in the WebKitGTK helper");
    poll_ = engine_.AddUpdate([this](double) { Poll(); }, false);
}

void HelperWebView::Poll() {
    if (output_ < 0) {
        return;
    }
    char chunk[4096];
    for (;;) {
        ssize_t n = read(output_, chunk, sizeof chunk);
        if (n > 0) {
            // A read can stop in the middle of a line. The piece stays in buffer_ until its line
            // break arrives: "mess" followed by "age hi" and a break is handled once, as "message
            // hi".
            buffer_.append(chunk, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            // The program ended (its window was closed or it was hidden).
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                // Complete lines are delivered before the cleanup, so an outcome written just
                // before the exit still reaches its handler.
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                Handle(line);
            }
            showing_ = false;
            Reap(false);
            return;
        }
        // A negative result normally means that nothing is waiting; reading goes on in the next
        // frame.
        break;
    }
    for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        Handle(line);
    }
}

void HelperWebView::Handle(const std::string& line) {
    if (line.rfind("key ", 0) == 0) {
        // "key 65307" gives 65307, which is 0xff1b and passes as Escape. Text that is no number
        // gives 0 and is dropped.
        int code = std::atoi(line.c_str() + 4);
        if (IsHardwareKey(code)) {
            lines_.push_back(line);
            if (onKey_) {
                onKey_(code);
            }
        }
        return;
    }
    lines_.push_back(line);
    if (line.rfind("message ", 0) == 0) {
        if (onMessage_) {
            onMessage_(line.substr(8));
        }
    } else if (line == "closed") {
        // Left through the window's own controls: no outcome, no refresh.
        showing_ = false;
    }
}

// Releases what Start set up. Each handle returns to -1 afterwards, so the destructor finds
// nothing left to do when Poll has already reaped the helper.
void HelperWebView::Reap(bool force) {
    poll_ = {};
    if (input_ >= 0) {
        close(input_);
        input_ = -1;
    }
    if (output_ >= 0) {
        close(output_);
        output_ = -1;
    }
    if (pid_ > 0) {
        // Its input closed, the program ends by itself; a stuck one is ended.
        int status = 0;
        // With WNOHANG the result is 0 while the child still runs; if it has ended, this call
        // collects it and no signal is sent.
        if (waitpid(pid_, &status, WNOHANG) == 0 && force) {
            kill(pid_, SIGTERM);
            waitpid(pid_, &status, 0);
        } else if (!force) {
            // Waits for the child to exit, or returns at once with an error if the call above
            // already collected it.
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }
}

}  // namespace platform
