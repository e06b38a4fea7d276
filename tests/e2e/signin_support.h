#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/dev_server.h"

namespace signin {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A curl call against the dev server, bounded in time; the body, or "" when it failed.
inline std::string Curl(const std::string& args) {
    std::string command = "curl -s --max-time 5 " + args;
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        pclose(p);
    }
    return out;
}

inline nlohmann::json CurlJson(const std::string& args) {
    return nlohmann::json::parse(Curl(args), nullptr, false);
}

// The node named `name` (first match, depth first) in a widget dump, or null.
inline const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    if (node.is_object() && node.value("name", "") == name) {
        return &node;
    }
    if (node.is_object() && node.contains("children")) {
        for (const auto& child : node["children"]) {
            if (const auto* found = FindNode(child, name)) {
                return found;
            }
        }
    }
    return nullptr;
}

inline bool IsVisible(const nlohmann::json& dump, const std::string& name) {
    const auto* n = FindNode(dump["root"], name);
    return n != nullptr && n->value("visible", false);
}

inline std::string TextOf(const nlohmann::json& dump, const std::string& name) {
    const auto* n = FindNode(dump["root"], name);
    return n != nullptr ? n->value("text", "") : "";
}

// A child process with a pipe to its standard input and one from its standard output, killed
// if it outlives its owner.
class ChildProcess {
  public:
    explicit ChildProcess(std::vector<std::string> args) {
        // A child that has gone must fail the test that writes to it, not end the test run
        // (and leave its server behind).
        signal(SIGPIPE, SIG_IGN);
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            throw std::runtime_error("pipe failed");
        }
        start_ = Clock::now();
        pid_ = fork();
        if (pid_ == 0) {
            // Its own process group, so that stopping it also stops what it started (xvfb-run's
            // X server and game).
            setpgid(0, 0);
            // Never the desktop's keyring: the test's passwords stay in its own data folder.
            unsetenv("DBUS_SESSION_BUS_ADDRESS");
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            if (std::getenv("LUDO_CLIENT_LOG") == nullptr) {
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, STDERR_FILENO);
            }
            close(in[0]);
            close(in[1]);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    virtual ~ChildProcess() { Stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void Send(const std::string& lines) {
        std::string text = lines.back() == '\n' ? lines : lines + "\n";
        if (write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
            ADD_FAILURE() << "the child stopped reading its input";
        }
    }

    // One line of its output, or "" after `seconds` without one.
    std::string ReadLine(double seconds) {
        auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (Clock::now() < deadline) {
            if (size_t nl = buffer_.find('\n'); nl != std::string::npos) {
                std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                return line;
            }
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, 50) > 0) {
                char buf[65536];
                ssize_t n = read(out_, buf, sizeof buf);
                if (n <= 0) {
                    return {};
                }
                buffer_.append(buf, static_cast<size_t>(n));
            }
        }
        return {};
    }

    // Sends it a signal (only it, not the rest of its group).
    void Signal(int signal) {
        if (pid_ > 0) {
            kill(pid_, signal);
        }
    }

    // Waits (bounded) for the exit code; -1 when it had to be killed.
    int Wait(double seconds) {
        if (pid_ <= 0) {
            return WIFEXITED(exitStatus_) ? WEXITSTATUS(exitStatus_) : -1;
        }
        auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        while (pid_ > 0 && Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Stop();
        return -1;
    }
    // Whether it still runs (an exit is reaped here).
    bool Alive() {
        if (pid_ > 0) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitStatus_ = status;
            }
        }
        return pid_ > 0;
    }
    // How it ended, once it has: "exit N" or "signal N".
    std::string Ending() const {
        if (WIFSIGNALED(exitStatus_)) {
            return "signal " + std::to_string(WTERMSIG(exitStatus_));
        }
        return "exit " + std::to_string(WEXITSTATUS(exitStatus_));
    }
    double SecondsSinceStart() const {
        return std::chrono::duration<double>(Clock::now() - start_).count();
    }

    void Stop() {
        if (in_ >= 0) {
            close(in_);
            in_ = -1;
        }
        if (pid_ > 0) {
            kill(-pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (out_ >= 0) {
            close(out_);
            out_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffer_;
    Clock::time_point start_;
    int exitStatus_ = 0;
};

// The headless game on the real clock, driven line by line through its standard input; each
// `dump` comes back as one JSON line on its standard output. `windowed` opens the real window
// under a virtual X server instead (xvfb-run), muted.
class Ludo : public ChildProcess {
  public:
    Ludo(const testsupport::DevServer& server, const fs::path& dataDir,
         std::vector<std::string> extra = {}, bool windowed = false)
        : ChildProcess(
              Args(server.Url() + "/", server.SocketUrl(), dataDir, std::move(extra), windowed)) {}
    // A client that reaches the server through other addresses (a proxy).
    Ludo(const std::string& apiUrl, const std::string& socketUrl, const fs::path& dataDir,
         std::vector<std::string> extra = {})
        : ChildProcess(Args(apiUrl, socketUrl, dataDir, std::move(extra), false)) {}

    // One dump of the widget tree, or null after `seconds` without one.
    nlohmann::json Dump(double seconds = 20) {
        Send("dump");
        std::string line = ReadLine(seconds);
        return line.empty() ? nlohmann::json() : nlohmann::json::parse(line, nullptr, false);
    }

    // Dumps every 0.2 s of game play until `done` holds; the last dump (null on a time-out).
    nlohmann::json WaitFor(const std::function<bool(const nlohmann::json&)>& done,
                           double seconds = 15) {
        auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        nlohmann::json last;
        while (Clock::now() < deadline) {
            last = Dump();
            if (last.is_object() && done(last)) {
                return last;
            }
            if (!last.is_object() && !Alive()) {
                ADD_FAILURE() << "the game ended (" << Ending() << ") while it was waited for";
                return nlohmann::json();
            }
            Send("wait 0.2");
        }
        ADD_FAILURE() << "timed out waiting; last dump scene " << last.value("scene", -1);
        return nlohmann::json();
    }
    nlohmann::json WaitVisible(const std::string& name, double seconds = 15) {
        return WaitFor([&](const nlohmann::json& d) { return IsVisible(d, name); }, seconds);
    }

    // Quits and waits (bounded) for the exit code.
    int Quit(double seconds = 10) {
        Send("quit");
        return Wait(seconds);
    }

  private:
    static std::vector<std::string> Args(const std::string& apiUrl, const std::string& socketUrl,
                                         const fs::path& dataDir, std::vector<std::string> extra,
                                         bool windowed) {
        std::vector<std::string> args = {std::string(LUDO_BINARY_DIR) + "/src/ludo",
                                         "--headless",
                                         "--data-dir",
                                         dataDir.string(),
                                         "--api-url",
                                         apiUrl,
                                         "--socket-url",
                                         socketUrl,
                                         "--script",
                                         "-"};
        args.insert(args.end(), extra.begin(), extra.end());
        if (windowed) {
            args[1] = "--mute";
            args.insert(args.begin(), {"xvfb-run", "-a"});
        }
        return args;
    }
};

// Another player's device as the server sees it: a socket.io-client in Node that takes a seat
// at a waiting public table with the session `token`, prints "seated" and keeps the seat until
// its standard input closes.
class SeatHolder : public ChildProcess {
  public:
    SeatHolder(const testsupport::DevServer& server, const std::string& token)
        : ChildProcess({"node", "-e", Script(), server.Url(), token}) {}

  private:
    static std::string Script() {
        return "const { io } = require('" + std::string(LUDO_SOURCE_DIR) +
               "/server/node_modules/socket.io-client');"
               "const [url, token] = process.argv.slice(1);"
               "const s = io(url, { transports: ['websocket'] });"
               "s.on('connect', () => s.emit('joinPublicTabel',"
               " { token, no_of_players: '2', room_fee: '20' },"
               " (a) => console.log(a && a.status === 0 ? 'refused ' + a.message : 'seated')));"
               "process.stdin.on('end', () => process.exit(0)); process.stdin.resume();";
    }
};

// A fresh data folder per test, removed afterwards.
class SigninTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("ludo-signin-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // A ready account on the dev server; its token.
    std::string MakeAccount(const testsupport::DevServer& server, const std::string& mobile,
                            const std::string& password, bool verified = true) {
        auto answer =
            CurlJson("-X POST '" + server.Url() + "/dev/account' -d mobile_no=" + mobile +
                     " -d password=" + password + " -d otp_verified=" + (verified ? "Y" : "N") +
                     " -d main_wallet=100");
        EXPECT_EQ(answer.value("status", 0), 1) << answer.dump();
        return answer.is_object() ? answer["data"].value("token", "") : "";
    }
    std::string Otp(const testsupport::DevServer& server, const std::string& mobile) {
        auto answer = CurlJson("'" + server.Url() + "/dev/otp?mobile_no=" + mobile + "'");
        return answer.is_object() && answer["otp"].is_string() ? answer["otp"].get<std::string>()
                                                               : "";
    }

    fs::path dir;
};

}  // namespace signin
