/*
 * Judges whether a host can be reached by opening TCP connections on one detached worker thread.
 * Check reposts a recent answer, joins the attempt under way or wakes the worker; the worker
 * probes, then posts the result to the event queue, where Deliver records it and calls the
 * waiters. The waiters' state has no lock and belongs to the logic thread alone, so Check must be
 * called there. The mutex covers the request flag and makes stopping exclusive with posting.
 */
#include "platform/tcp_reachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <spdlog/spdlog.h>

#include "engine/clock.h"
#include "engine/event_queue.h"

namespace platform {

// Peels the address from the outside in. With a wss scheme the port starts as 443; the remaining
// "me@host:8443/play" loses its path, then its user part, and splits into "host" and "8443".
std::optional<ReachabilityTarget> ReachabilityTarget::FromUrl(const std::string& url) {
    std::string rest = url;
    std::string port = "80";
    auto scheme = rest.find("://");
    if (scheme != std::string::npos) {
        std::string name = rest.substr(0, scheme);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        if (name == "https" || name == "wss") {
            port = "443";
        }
        rest = rest.substr(scheme + 3);
    }
    // Cut before looking for '@', so one inside a path or query is not taken for the end of a user
    // part.
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string::npos) {
        rest = rest.substr(at + 1);
    }
    std::string host = rest;
    // An IPv6 host contains colons itself, so its brackets must be handled before the split at the
    // last colon: "[::1]:90" gives host "::1" and port "90".
    if (!rest.empty() && rest.front() == '[') {
        auto close = rest.find(']');
        if (close == std::string::npos) {
            return std::nullopt;
        }
        host = rest.substr(1, close - 1);
        if (close + 1 < rest.size() && rest[close + 1] == ':') {
            port = rest.substr(close + 2);
        }
    } else if (auto colon = rest.rfind(':'); colon != std::string::npos) {
        host = rest.substr(0, colon);
        port = rest.substr(colon + 1);
    }
    // A colon with nothing after it replaces the default port with "", so such an address is
    // refused too.
    if (host.empty() || port.empty()) {
        return std::nullopt;
    }
    return ReachabilityTarget{host, port};
}

namespace {

// Waits for a non-blocking connect in short slices so a stop request is seen quickly.
bool ConnectAnswered(int fd, double timeoutSeconds, const std::atomic<bool>& stop) {
    double deadline = engine::MonotonicSeconds() + timeoutSeconds;
    while (!stop.load()) {
        double left = deadline - engine::MonotonicSeconds();
        if (left <= 0) {
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        // At most 51 ms per wait. The added 1 keeps a remainder under a millisecond from becoming
        // a zero time-out, which would spin until the deadline.
        int slice = static_cast<int>(std::min(left, 0.05) * 1000) + 1;
        int ready = ::poll(&p, 1, slice);
        // An interrupted poll just goes round again; the time left is computed anew, so signals
        // don't lengthen the wait.
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof(error);
            // Poll reports only that the connect has ended, not how. SO_ERROR holds the outcome: 0
            // is connected, and a refusal counts as an answer from the host.
            if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                return false;
            }
            return error == 0 || error == ECONNREFUSED;
        }
    }
    return false;
}

}  // namespace

bool TcpReachability::Probe(const ReachabilityTarget& target, double timeoutSeconds,
                            const std::atomic<bool>& stop) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (int rc = ::getaddrinfo(target.host.c_str(), target.port.c_str(), &hints, &found); rc != 0) {
        spdlog::debug("reachability: lookup of {} failed: {}", target.host, gai_strerror(rc));
        return false;
    }
    bool reachable = false;
    // Addresses are tried in turn until one answers, and the time-out applies to each: two silent
    // addresses at 3 s can take about 6 s.
    for (addrinfo* a = found; a != nullptr && !reachable && !stop.load(); a = a->ai_next) {
        int fd =
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            continue;
        }
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            reachable = true;
        } else if (errno == ECONNREFUSED) {
            reachable = true;
        } else if (errno == EINPROGRESS) {
            // The usual case for a non-blocking socket: the attempt goes on in the background and
            // has to be waited for.
            reachable = ConnectAnswered(fd, timeoutSeconds, stop);
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return reachable;
}

// The worker thread's side. The thread holds it too, so a thread still inside a name lookup
// when the checker is destroyed finds `stopping` set and posts nothing.
struct TcpReachability::Worker {
    std::mutex mutex;
    std::condition_variable wake;
    bool requested = false;
    std::atomic<bool> stopping{false};
    engine::EventQueue* events;
    ReachabilityTarget target;
    double timeoutSeconds;
    std::weak_ptr<Waiters> waiters;
    std::function<void(bool, double)> deliver;

    static void Run(std::shared_ptr<Worker> self) {
        while (true) {
            {
                std::unique_lock lock(self->mutex);
                // The flag keeps a request made while the worker was not waiting, when a
                // notification alone would be lost, and filters out spurious wake-ups.
                self->wake.wait(lock, [&] { return self->requested || self->stopping.load(); });
                if (self->stopping.load()) {
                    return;
                }
                self->requested = false;
            }
            // Runs without the lock, since Check and the destructor take it on the logic thread
            // and would stall for the whole attempt.
            bool reachable = Probe(self->target, self->timeoutSeconds, self->stopping);
            double at = engine::MonotonicSeconds();
            // The destructor sets `stopping` under this same mutex, so the test and the Post are
            // one step: once the destructor has returned, the worker no longer touches the event
            // queue.
            std::lock_guard lock(self->mutex);
            if (self->stopping.load()) {
                return;
            }
            self->events->Post(
                [deliver = self->deliver, reachable, at] { deliver(reachable, at); });
        }
    }
};

TcpReachability::TcpReachability(engine::EventQueue& events, ReachabilityTarget target,
                                 double timeoutSeconds, double reuseSeconds)
    : events_(events), reuseSeconds_(reuseSeconds), worker_(std::make_shared<Worker>()) {
    worker_->events = &events;
    worker_->target = std::move(target);
    worker_->timeoutSeconds = timeoutSeconds;
    std::weak_ptr<Waiters> weak = waiters_;
    // Runs on the logic thread; the checker may be gone by then.
    worker_->deliver = [weak, this](bool reachable, double at) {
        // Only the checker owns the waiters, so an expired pointer means that `this` is gone as
        // well.
        if (weak.lock()) {
            Deliver(reachable, at);
        }
    };
    // Started last, because the worker reads the fields set above without a lock. The thread gets
    // its own shared pointer, which keeps Worker alive after the checker.
    std::thread(Worker::Run, worker_).detach();
}

TcpReachability::~TcpReachability() {
    std::lock_guard lock(worker_->mutex);
    worker_->stopping = true;
    worker_->wake.notify_all();
}

void TcpReachability::Check(std::function<void(bool reachable)> done) {
    Waiters& w = *waiters_;
    // With a reuse time of 1 s, an answer from 10.0 serves a check at 10.9 but not one at 11.0. It
    // is posted, not called directly, so `done` never runs inside Check.
    if (!w.inFlight && w.last && engine::MonotonicSeconds() - w.lastAt < reuseSeconds_) {
        std::weak_ptr<Waiters> weak = waiters_;
        events_.Post([weak, done = std::move(done), value = *w.last] {
            if (weak.lock()) {
                done(value);
            }
        });
        return;
    }
    w.callbacks.push_back(std::move(done));
    if (w.inFlight) {
        return;
    }
    w.inFlight = true;
    ++attempts_;
    std::lock_guard lock(worker_->mutex);
    worker_->requested = true;
    worker_->wake.notify_all();
}

void TcpReachability::Deliver(bool reachable, double at) {
    Waiters& w = *waiters_;
    w.inFlight = false;
    // An empty `last` differs from both true and false, so the first answer is logged, and after
    // that only changes are.
    if (w.last != reachable) {
        spdlog::info("network {} ({}:{})", reachable ? "reachable" : "not reachable",
                     worker_->target.host, worker_->target.port);
    }
    w.last = reachable;
    w.lastAt = at;
    // Moved out before the calls, because a callback may call Check, which can add to the list
    // during the loop. The loop then uses locals only, so a callback may even destroy the checker.
    auto callbacks = std::move(w.callbacks);
    w.callbacks.clear();
    for (auto& done : callbacks) {
        done(reachable);
    }
}

}  // namespace platform
