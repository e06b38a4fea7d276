/*
 * Runs a small blocking server on a background thread so that tests can exchange real HTTP or
 * HTTPS traffic with a client in the same process. The constructor binds a port, loads the
 * optional certificate and only then starts the thread, which accepts a connection, parses its
 * request, records it and writes the handler's reply before taking the next one. The handler runs
 * on that thread, so whatever it shares with the test needs its own care. `Stop()`, which the
 * destructor also calls, joins the thread before it releases the sockets and the TLS context.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A one-thread HTTP/1.1 server on a free loopback port, one request per connection, for the
// client's tests. With a certificate and key it speaks TLS. Every request is kept for the test
// to inspect; the handler chooses the answer. Loops are bounded by poll time-outs and `Stop()`.
class HttpTestServer {
  public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;
    };
    struct Reply {
        int status = 200;
        std::string contentType = "application/json";
        std::string body;
        // Never answer (the connection stays open until Stop()).
        bool hang = false;
    };
    using Handler = std::function<Reply(const Request&)>;

    // An empty `certFile` selects plain HTTP. The destructor does not run when a constructor
    // throws, so each failure path has to release what was opened before it.
    explicit HttpTestServer(Handler handler, std::string certFile = {}, std::string keyFile = {})
        : handler_(std::move(handler)) {
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        int yes = 1;
        setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; `getsockname` below reads back which one it
        // chose.
        addr.sin_port = 0;
        if (bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            listen(listen_, 16) != 0) {
            close(listen_);
            throw std::runtime_error("test server cannot listen");
        }
        socklen_t length = sizeof addr;
        getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &length);
        port_ = ntohs(addr.sin_port);
        if (!certFile.empty()) {
            tls_ = SSL_CTX_new(TLS_server_method());
            if (SSL_CTX_use_certificate_file(tls_, certFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
                SSL_CTX_use_PrivateKey_file(tls_, keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
                SSL_CTX_free(tls_);
                close(listen_);
                throw std::runtime_error("test server cannot load its certificate");
            }
        }
        // Started last, because `Run()` uses the listening socket and the TLS context straight
        // away.
        thread_ = std::thread([this] { Run(); });
    }
    ~HttpTestServer() { Stop(); }
    // The thread holds `this`, so the object must stay where it was built.
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::string Url(const std::string& path = "/") const {
        return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) +
               path;
    }

    // Returns a copy made under the lock, so the caller can read it while the server goes on
    // recording.
    std::vector<Request> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    // May be called repeatedly: each resource is marked as gone once released. The join has to
    // come first, since the thread uses `held_`, `listen_` and `tls_` without a lock. It waits for
    // a connection being served to finish.
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) {
            thread_.join();
        }
        for (int fd : held_) {
            close(fd);
        }
        held_.clear();
        if (listen_ >= 0) {
            close(listen_);
            listen_ = -1;
        }
        if (tls_) {
            SSL_CTX_free(tls_);
            tls_ = nullptr;
        }
    }

  private:
    // Reads one request from a connection; false when it broke off or is malformed.
    template <typename ReadFn>
    static bool ReadRequest(ReadFn read, Request& request) {
        // Bytes are collected across reads, since headers and body may arrive in any split. The
        // headers are parsed once, when the blank line is in; after that only the size matters:
        // with `headerEnd` at 100 and a length of 20, the request is complete at 124 bytes.
        std::string data;
        char buffer[4096];
        size_t headerEnd = std::string::npos;
        size_t contentLength = 0;
        for (int rounds = 0; rounds < 10000; ++rounds) {
            int n = read(buffer, sizeof buffer);
            // Covers a time-out, a closed connection and a read error alike.
            if (n <= 0) {
                return false;
            }
            data.append(buffer, static_cast<size_t>(n));
            if (headerEnd == std::string::npos) {
                headerEnd = data.find("\r\n\r\n");
                if (headerEnd == std::string::npos) {
                    continue;
                }
                size_t lineEnd = data.find("\r\n");
                std::string line = data.substr(0, lineEnd);
                // For `POST /login HTTP/1.1` the spaces are at 4 and 11, so the target has 11 - 4
                // - 1 = 6 characters.
                size_t sp1 = line.find(' ');
                size_t sp2 = line.find(' ', sp1 + 1);
                request.method = line.substr(0, sp1);
                request.target = line.substr(sp1 + 1, sp2 - sp1 - 1);
                size_t at = lineEnd + 2;
                // The last header's line end sits at `headerEnd` itself, so it is still found, and
                // the step past it ends the loop.
                while (at < headerEnd) {
                    size_t end = data.find("\r\n", at);
                    std::string header = data.substr(at, end - at);
                    size_t colon = header.find(':');
                    std::string name = header.substr(0, colon);
                    for (char& c : name) {
                        // `tolower` is undefined for negative values, which a plain `char` may
                        // hold.
                        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                    }
                    size_t valueStart = header.find_first_not_of(' ', colon + 1);
                    // A repeated header keeps its last value.
                    request.headers[name] =
                        valueStart == std::string::npos ? "" : header.substr(valueStart);
                    at = end + 2;
                }
                // Without this header the length stays 0 and the request ends at the blank line.
                if (auto it = request.headers.find("content-length"); it != request.headers.end()) {
                    contentLength = std::stoul(it->second);
                }
            }
            if (data.size() >= headerEnd + 4 + contentLength) {
                request.body = data.substr(headerEnd + 4, contentLength);
                return true;
            }
        }
        return false;
    }

    // Takes over `fd`: it is either closed before returning or moved to `held_` for `Stop()` to
    // close.
    void Serve(int fd) {
        SSL* ssl = nullptr;
        if (tls_) {
            ssl = SSL_new(tls_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) != 1) {
                // The client refused the certificate (or broke off).
                SSL_free(ssl);
                close(fd);
                return;
            }
        }
        auto read = [&](char* buffer, size_t size) -> int {
            pollfd p{fd, POLLIN, 0};
            // TLS may already hold decrypted bytes while the socket has nothing left to read;
            // polling then would wait the full 5 seconds for data that is already here.
            if (!(ssl && SSL_pending(ssl) > 0) && poll(&p, 1, 5000) <= 0) {
                return -1;
            }
            return ssl ? SSL_read(ssl, buffer, static_cast<int>(size))
                       : static_cast<int>(::read(fd, buffer, size));
        };
        Request request;
        bool ok = ReadRequest(read, request);
        Reply reply;
        if (ok) {
            {
                // Recorded before the reply is sent, so a client that has its answer can count on
                // finding the request. The lock ends before the handler runs, so a handler may
                // call `Requests()` itself.
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            reply = handler_(request);
        }
        if (ok && reply.hang) {
            if (ssl) {
                // Frees the TLS state only; the socket set with `SSL_set_fd` stays open, as a
                // hanging reply needs.
                SSL_free(ssl);
            }
            held_.push_back(fd);
            return;
        }
        if (ok) {
            std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                              " X\r\nContent-Type: " + reply.contentType +
                              "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                              "\r\nConnection: close\r\n\r\n" + reply.body;
            if (ssl) {
                SSL_write(ssl, out.data(), static_cast<int>(out.size()));
            } else {
                ::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
            }
        }
        if (ssl) {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        close(fd);
    }

    void Run() {
        while (!stop_) {
            pollfd p{listen_, POLLIN, 0};
            // The 50 ms limit lets an idle loop notice `stop_` soon.
            if (poll(&p, 1, 50) <= 0) {
                continue;
            }
            int fd = accept(listen_, nullptr, nullptr);
            if (fd >= 0) {
                Serve(fd);
            }
        }
    }

    Handler handler_;
    int listen_ = -1;
    int port_ = 0;
    SSL_CTX* tls_ = nullptr;
    // Started in the constructor's body, when the members declared below it already exist.
    std::thread thread_;
    // Atomic because `Stop()` sets it on the caller's thread while the server thread reads it.
    std::atomic<bool> stop_{false};
    // Guards `requests_` only; mutable so that the const `Requests()` can lock it.
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<int> held_;
};

}  // namespace testsupport
