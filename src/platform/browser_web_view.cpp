/*
 * Opens a page in the system browser and receives its outcome through a small HTTP listener on the
 * loopback interface. Show() binds the listener, makes a fresh token, registers Poll() for engine
 * updates and then opens the page with the return address in its query. Poll() accepts and reads
 * without blocking, Answer() filters requests by the token, and a non-empty outcome goes to the
 * message handler. listener_ doubles as the shown state, so CloseAll() resets it to -1 and can be
 * repeated.
 */
#include "platform/browser_web_view.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <random>

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace platform {

namespace {

// A request line is all that is read; anything longer is no visit of the page's.
constexpr size_t kMaxRequest = 4096;
constexpr size_t kMaxVisitors = 8;

std::string RandomToken() {
    std::random_device device;
    std::string token;
    const char* hex = "0123456789abcdef";
    for (int i = 0; i < 32; ++i) {
        // Each digit holds 4 random bits, so the 32 digits hold 128.
        token += hex[device() % 16];
    }
    return token;
}

std::string Encode(const std::string& text) {
    std::string out;
    const char* hex = "0123456789ABCDEF";
    // Going through unsigned char keeps isalnum and the shift valid for bytes above 127. A colon,
    // 0x3A, becomes %3A: 3 from the high four bits, A from the low four.
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// MSG_NOSIGNAL turns a browser that has already hung up into an ignored error instead of a
// SIGPIPE, which would by default end the app.
void Reply(int fd, const char* status, const std::string& body) {
    std::string answer = std::string("HTTP/1.1 ") + status +
                         "\r\nContent-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                         "Connection: close\r\nContent-Length: " +
                         std::to_string(body.size()) + "\r\n\r\n" + body;
    (void)send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
}

}  // namespace

BrowserWebView::BrowserWebView(engine::Engine& engine) : engine_(engine) {}

BrowserWebView::~BrowserWebView() {
    CloseAll();
}

std::string BrowserWebView::WithReturnAddress(const std::string& url, const std::string& returnTo) {
    return url + (url.find('?') == std::string::npos ? "?" : "&") + "return_to=" + Encode(returnTo);
}

void BrowserWebView::Show() {
    if (listener_ >= 0) {
        return;
    }
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel choose a free port; getsockname below writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        spdlog::error("web view: no loopback address for the page's outcome");
        if (fd >= 0) {
            close(fd);
        }
        return;
    }
    listener_ = fd;
    token_ = RandomToken();
    returnTo_ = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/" + token_ + "/";
    poll_ = engine_.AddUpdate([this](double) { Poll(); }, false);
    MarkShown();
    if (!engine_.Device().OpenUrl(WithReturnAddress(url_, returnTo_))) {
        spdlog::warn("web view: the system browser could not be opened");
    } else {
        spdlog::info("web view: page opened in the system browser");
    }
}

void BrowserWebView::Hide() {
    CloseAll();
}

void BrowserWebView::CloseAll() {
    // Dropping the subscription first ends the polling before the descriptors it reads are closed.
    poll_ = {};
    for (auto& v : visitors_) {
        close(v.fd);
    }
    visitors_.clear();
    if (listener_ >= 0) {
        close(listener_);
        listener_ = -1;
    }
}

void BrowserWebView::Poll() {
    if (listener_ < 0) {
        return;
    }
    // At most eight visitors are held; further connections wait in the listen queue until a place
    // is free.
    for (int fd; visitors_.size() < kMaxVisitors &&
                 (fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
        visitors_.push_back({fd, {}});
    }
    std::vector<std::string> outcomes;
    for (size_t i = 0; i < visitors_.size();) {
        Visitor& v = visitors_[i];
        char chunk[1024];
        ssize_t n = recv(v.fd, chunk, sizeof chunk, 0);
        if (n > 0) {
            v.request.append(chunk, static_cast<size_t>(n));
        }
        // Only the request line matters, so the headers are not waited for. A complete line is
        // answered even if the peer has closed or the size limit is passed.
        bool complete = v.request.find("\r\n") != std::string::npos;
        bool gone = n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) ||
                    v.request.size() > kMaxRequest;
        if (!complete && !gone) {
            ++i;
            continue;
        }
        if (complete) {
            std::string outcome = Answer(v);
            if (!outcome.empty()) {
                outcomes.push_back(outcome);
            }
        }
        close(v.fd);
        // The next visitor moves into position i, so i is not advanced.
        visitors_.erase(visitors_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    // The handler may hide this view, which closes what is left.
    for (const auto& outcome : outcomes) {
        if (onMessage_) {
            onMessage_(outcome);
        }
    }
}

std::string BrowserWebView::Answer(Visitor& visitor) {
    std::string line = visitor.request.substr(0, visitor.request.find("\r\n"));
    std::string prefix = "GET /" + token_ + "/";
    // With the token "ab" the prefix has 8 characters; in "GET /ab/ok HTTP/1.1" the next space is
    // at 10, so the outcome is "ok". Other paths, such as a browser's request for an icon, get the
    // 404 and cause no message.
    size_t end = line.find(' ', prefix.size());
    if (line.compare(0, prefix.size(), prefix) != 0 || end == std::string::npos) {
        Reply(visitor.fd, "404 Not Found", "<!doctype html><p>Not found.</p>");
        return {};
    }
    std::string path = line.substr(prefix.size(), end - prefix.size());
    Reply(visitor.fd, "200 OK",
          "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Payment</title>"
          "</head><body style=\"font-family:sans-serif;max-width:28em;margin:2em auto\">"
          "<p>You can close this tab and go back to the game.</p></body></html>");
    return path;
}

}  // namespace platform
