/*
 * Helpers for tests that drive a Socket.IO client over real sockets. A test starts a server as a
 * child process, optionally puts a loopback relay in front of it, connects a client to the URL of
 * either one, and runs engine frames until a condition holds. Killing, pausing or restarting the
 * child and cutting the relay produce different kinds of connection loss. The relay works on its
 * own thread and shares its list of socket pairs with the test thread under a mutex. Certificates
 * for TLS tests are generated by running openssl in a shell.
 */
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "net/socket_io_client.h"

namespace sockettest {

// Client options for tests: quick reconnection and a short connect timeout.
inline net::SocketIoOptions Fast(std::string url) {
    net::SocketIoOptions o;
    o.url = std::move(url);
    o.reconnectionDelay = 0.05;
    o.reconnectionDelayMax = 0.2;
    o.connectTimeout = 5;
    return o;
}

// Runs frames of a real-clock engine until the condition holds or `seconds` of wall time have
// passed; sleeps on the event queue between frames instead of spinning.
inline bool Pump(engine::Engine& engine, const std::function<bool()>& condition,
                 double seconds = 10) {
    // Wall time on the steady clock, so changes to the system clock do not matter. The cast drops
    // fractions of a millisecond: 0.25 becomes 250 ms.
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    // The condition is tested before the deadline, so one that already holds gives true even with
    // `seconds` at 0, and the result of the last frame still counts.
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        engine.Events().WaitForEvent(std::chrono::milliseconds(5));
        engine.Frame();
    }
    return true;
}

// The socket.io fixture server (tests/net/fixtures/socket_io_server.js) in a child process.
class NodeServer {
  public:
    explicit NodeServer(std::vector<std::string> args = {}) : args_(std::move(args)) { Start(); }
    ~NodeServer() { Stop(); }
    NodeServer(const NodeServer&) = delete;
    NodeServer& operator=(const NodeServer&) = delete;

    int Port() const { return port_; }
    // EIO=4 selects revision 4 of the Engine.IO protocol, and transport=websocket connects by
    // WebSocket directly instead of beginning with HTTP polling.
    std::string Url(const std::string& scheme = "ws") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) +
               "/socket.io/?EIO=4&transport=websocket";
    }

    // Starts (again), on the previous port if there was one.
    void Start(double timeoutSeconds = 20) {
        std::vector<std::string> argv = {
            "node", std::string(LUDO_SOURCE_DIR) + "/tests/net/fixtures/socket_io_server.js"};
        argv.insert(argv.end(), args_.begin(), args_.end());
        // port_ outlives Stop() and Kill(), so a restarted server returns at the address that
        // clients are already retrying. On the first start it is 0 and no port is passed.
        if (port_ != 0) {
            argv.push_back("--port");
            argv.push_back(std::to_string(port_));
        }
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
            // The server's error output is discarded unless LUDO_SERVER_LOG is set, in which case
            // the child keeps the stderr of the test process.
            if (std::getenv("LUDO_SERVER_LOG") == nullptr) {
                int devnull = open("/dev/null", O_WRONLY);
                dup2(devnull, STDERR_FILENO);
            }
            close(out[0]);
            close(out[1]);
            // execvp needs a null-terminated array of mutable pointers. They point into the
            // strings of argv, which must not change before the call.
            std::vector<char*> raw;
            for (auto& a : argv) {
                raw.push_back(a.data());
            }
            raw.push_back(nullptr);
            execvp("node", raw.data());
            // Reached only if execvp fails. _exit ends the child without running the exit handlers
            // or flushing the stdio buffers it copied from the test process.
            _exit(127);
        }
        // The parent gives up its copy of the write end. Otherwise read() would not report end of
        // file when the child dies, and a failed start would last until the timeout.
        close(out[1]);
        stdout_ = out[0];
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
        std::string seen;
        std::regex listening("listening on ([0-9]+)");
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            // Waits at most 100 ms at a time so that the deadline is checked even while the server
            // prints nothing.
            if (poll(&p, 1, 100) > 0) {
                char buf[256];
                ssize_t n = read(stdout_, buf, sizeof buf);
                if (n <= 0) {
                    break;
                }
                // Output accumulates because one read may return only part of what was printed;
                // the whole text also goes into the exception below.
                seen.append(buf, static_cast<size_t>(n));
                std::smatch m;
                if (std::regex_search(seen, m, listening)) {
                    port_ = std::stoi(m[1]);
                    return;
                }
            }
        }
        // Cleans up before throwing, since the destructor does not run when Start() fails inside
        // the constructor.
        Stop();
        throw std::runtime_error("socket.io fixture server did not start: " + seen);
    }

    // Ends the server with no chance to say goodbye to its clients. SIGKILL also works on a paused
    // process, so no SIGCONT is needed.
    void Kill() {
        Signal(SIGKILL);
        Reap();
    }
    void Pause() { Signal(SIGSTOP); }
    void Resume() { Signal(SIGCONT); }

    void Stop() {
        if (pid_ > 0) {
            // A process stopped by Pause() would not act on SIGTERM until continued, so it is
            // woken first.
            Signal(SIGCONT);
            Signal(SIGTERM);
            // Allows about two seconds (100 polls of 20 ms) for a voluntary exit, then falls back
            // to Kill(). A successful waitpid also reaps the child, so pid_ is reset to keep it
            // from being signalled or awaited again.
            for (int i = 0; i < 100 && pid_ > 0; ++i) {
                if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                    pid_ = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            if (pid_ > 0) {
                Kill();
            }
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }

  private:
    void Signal(int sig) {
        // The guard matters: kill() with a pid of -1 would signal every process this user may
        // signal.
        if (pid_ > 0) {
            kill(pid_, sig);
        }
    }
    void Reap() {
        if (pid_ > 0) {
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (stdout_ >= 0) {
            close(stdout_);
            stdout_ = -1;
        }
    }

    std::vector<std::string> args_;
    pid_t pid_ = -1;
    // Read end of the child's output pipe, held open after startup so that later prints by the
    // server do not hit a closed pipe.
    int stdout_ = -1;
    int port_ = 0;
};

// A loopback TCP relay in front of a server port; Cut() drops every relayed connection at
// once, as a failing network would (no WebSocket close, no FIN to the other side first).
class TcpProxy {
  public:
    explicit TcpProxy(int targetPort) : target_(targetPort) {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
        addr.sin_port = 0;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listener_, 16) != 0) {
            throw std::runtime_error("proxy: cannot listen");
        }
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    ~TcpProxy() {
        stop_ = true;
        // The thread must be finished before the sockets are closed, since Run() uses the listener
        // and the pairs. It notices stop_ within one poll timeout, about 20 ms when idle.
        thread_.join();
        Cut();
        close(listener_);
    }
    TcpProxy(const TcpProxy&) = delete;
    TcpProxy& operator=(const TcpProxy&) = delete;

    int Port() const { return port_; }
    std::string Url() const {
        return "ws://127.0.0.1:" + std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket";
    }
    void Cut() {
        std::lock_guard lock(mutex_);
        for (auto& [a, b] : pairs_) {
            shutdown(a, SHUT_RDWR);
            shutdown(b, SHUT_RDWR);
            close(a);
            close(b);
        }
        pairs_.clear();
    }
    // Counts pairs still held: one whose client has closed remains until Run() reads the end of
    // file.
    size_t Connections() {
        std::lock_guard lock(mutex_);
        return pairs_.size();
    }

  private:
    // Relay loop. Each round polls a snapshot of the sockets without holding mutex_, so Cut() and
    // Connections() need not wait for the poll.
    void Run() {
        while (!stop_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            {
                std::lock_guard lock(mutex_);
                for (auto& [a, b] : pairs_) {
                    fds.push_back({a, POLLIN, 0});
                    fds.push_back({b, POLLIN, 0});
                }
            }
            if (poll(fds.data(), fds.size(), 20) <= 0) {
                continue;
            }
            if (fds[0].revents & POLLIN) {
                // Called before the lock is taken, because Accept() locks mutex_ itself and the
                // mutex is not recursive. A new pair joins the polled set in the next round.
                Accept();
            }
            std::lock_guard lock(mutex_);
            for (size_t i = 1; i < fds.size(); ++i) {
                // Any event counts, including hang-up and error, which the read below turns into a
                // result of 0 or less.
                if (fds[i].revents == 0) {
                    continue;
                }
                for (auto it = pairs_.begin(); it != pairs_.end(); ++it) {
                    int from = fds[i].fd;
                    if (it->first != from && it->second != from) {
                        continue;
                    }
                    int to = it->first == from ? it->second : it->first;
                    char buf[65536];
                    ssize_t n = read(from, buf, sizeof buf);
                    // End of file or an error on one side closes both. The erase invalidates `it`,
                    // so the break must follow; a later entry for the other socket of that pair
                    // then finds no match.
                    if (n <= 0 || !WriteAll(to, buf, static_cast<size_t>(n))) {
                        close(it->first);
                        close(it->second);
                        pairs_.erase(it);
                    }
                    break;
                }
            }
        }
    }

    void Accept() {
        int client = accept(listener_, nullptr, nullptr);
        if (client < 0) {
            return;
        }
        int server = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(target_));
        // The server is dialled anew for each client, so the relay keeps working across a server
        // restart on the same port. While the server is down, the client is accepted and then
        // closed at once.
        if (connect(server, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(client);
            close(server);
            return;
        }
        std::lock_guard lock(mutex_);
        pairs_.emplace_back(client, server);
    }

    static bool WriteAll(int fd, const char* data, size_t size) {
        while (size > 0) {
            // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to
            // a closed connection into an error instead of a SIGPIPE that would kill the test
            // process.
            ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }

    int target_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    // Client socket first, server socket second. Guarded by mutex_, and an entry here owns both
    // descriptors.
    std::vector<std::pair<int, int>> pairs_;
    std::thread thread_;
};

// A throw-away certificate authority and two server certificates made with the openssl
// command: `good` for 127.0.0.1 and localhost, `otherName` for a host name nobody dials.
struct TestCertificates {
    std::filesystem::path dir;
    std::string ca, goodCert, goodKey, otherCert, otherKey;

    static TestCertificates Make(const std::filesystem::path& dir) {
        std::filesystem::create_directories(dir);
        TestCertificates c;
        c.dir = dir;
        auto p = [&](const char* name) { return (dir / name).string(); };
        c.ca = p("ca.pem");
        c.goodCert = p("good.pem");
        c.goodKey = p("good.key");
        c.otherCert = p("other.pem");
        c.otherKey = p("other.key");
        // Shared by all three key requests: a new P-256 key, left unencrypted by -nodes so that
        // openssl does not ask for a passphrase.
        std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        std::string quiet = " >/dev/null 2>&1";
        Run("openssl req -x509" + key + " -keyout " + p("ca.key") + " -out " + c.ca +
            " -days 2 -subj /CN=ludo-test-ca -addext basicConstraints=critical,CA:TRUE"
            " -addext keyUsage=critical,keyCertSign" +
            quiet);
        // Issues one certificate signed by the CA, which must exist already. The file names derive
        // from `name`: "good" yields good.key and good.pem, matching the paths set above. The
        // alternative names go through an extension file at signing time, because `openssl x509
        // -req` does not copy extensions from the request by default.
        auto leaf = [&](const std::string& name, const std::string& san) {
            std::string ext = p((name + ".ext").c_str());
            Run("printf 'subjectAltName=" + san + "\\n' > " + ext);
            Run("openssl req" + key + " -keyout " + p((name + ".key").c_str()) + " -out " +
                p((name + ".csr").c_str()) + " -subj /CN=" + name + quiet);
            Run("openssl x509 -req -in " + p((name + ".csr").c_str()) + " -CA " + c.ca +
                " -CAkey " + p("ca.key") + " -CAcreateserial -days 2 -out " +
                p((name + ".pem").c_str()) + " -extfile " + ext + quiet);
        };
        leaf("good", "IP:127.0.0.1,DNS:localhost");
        leaf("other", "DNS:elsewhere.invalid");
        return c;
    }

  private:
    static void Run(const std::string& command) {
        // Any non-zero status aborts. With openssl's output discarded, the command in the message
        // is the main clue to what failed.
        if (std::system(command.c_str()) != 0) {
            throw std::runtime_error("failed: " + command);
        }
    }
};

}  // namespace sockettest
