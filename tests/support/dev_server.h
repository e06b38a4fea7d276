/*
 * Runs a Node server as a child process and learns its address from its standard output. The
 * constructor forks, then reads the child's pipe until a line with the URL matches, so once it
 * returns the accessors hold the real port. The process id and the pipe's read end are the shared
 * state; Stop() gives both up and is reached from the destructor and from a failed start.
 */
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// Starts the dev operator server (node server/main.js) on a free loopback port for one test
// fixture and stops it again. Waits, bounded, for its "listening on URL" line.
class DevServer {
  public:
    explicit DevServer(std::vector<std::string> extraArgs = {"--dev"},
                       double startTimeoutSeconds = 30) {
        std::string script = std::string(LUDO_SOURCE_DIR) + "/server/main.js";
        std::vector<std::string> args = {"node", script, "--port", "0", "--host", "127.0.0.1"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        int out[2];
        if (pipe(out) != 0) {
            throw std::runtime_error("pipe failed");
        }
        pid_ = fork();
        if (pid_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            int devnull = open("/dev/null", O_WRONLY);
            if (std::getenv("LUDO_SERVER_LOG") == nullptr) {
                dup2(devnull, STDERR_FILENO);
            }
            close(out[0]);
            close(out[1]);
            // The pointers refer into the strings of args, which must stay unchanged until execvp
            // replaces the process.
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            execvp("node", argv.data());
            // Reached only if execvp fails. _exit skips the exit handlers and stdio buffers copied
            // from the parent.
            _exit(127);
        }
        // While the parent kept its own write end open, read would never report end of file after
        // the child's death.
        close(out[1]);
        stdout_ = out[0];
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(startTimeoutSeconds * 1000));
        std::string seen;
        std::regex listening("listening on (https?://[0-9.]+:([0-9]+))");
        while (std::chrono::steady_clock::now() < deadline) {
            // The short poll lets the loop check the deadline about every 100 ms even when the
            // server prints nothing.
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 100) > 0) {
                char buf[512];
                ssize_t n = read(stdout_, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                seen.append(buf, static_cast<size_t>(n));
                std::smatch m;
                if (std::regex_search(seen, m, listening)) {
                    url_ = m[1];
                    port_ = std::stoi(m[2]);
                    return;
                }
            }
        }
        // The destructor does not run for an object whose constructor throws, so the child must be
        // ended here.
        Stop();
        throw std::runtime_error("dev server did not start: " + seen);
    }
    ~DevServer() { Stop(); }
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    const std::string& Url() const { return url_; }
    int Port() const { return port_; }
    std::string SocketUrl() const {
        std::string ws =
            url_.rfind("https", 0) == 0 ? "wss" + url_.substr(5) : "ws" + url_.substr(4);
        return ws + "/socket.io/?EIO=4&transport=websocket";
    }

    // Waits up to 50 times 20 ms, about one second, before SIGKILL. Resetting both fields to -1
    // makes a second call do nothing.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            for (int i = 0; i < 50; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ > 0) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                pid_ = -1;
            }
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }

  private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string url_;
    int port_ = 0;
};

}  // namespace testsupport
