/*
 * Forwards TCP bytes between clients and an upstream port from one poll loop, and injects faults
 * on the way. Bytes read from one side are stamped with a release time in the other side's held
 * queue, move to its out buffer when due, and are then sent. Server bytes first pass through a
 * frame splitter, which is where the watch sees them. The public calls only change deadlines and
 * flags under the mutex and wake the loop where it must react sooner; the loop's thread alone
 * opens and closes links while it runs.
 */
#include "support/fault_proxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace testsupport {

namespace {

using Seconds = std::chrono::duration<double>;

FaultProxy::Clock::duration After(double seconds) {
    return std::chrono::duration_cast<FaultProxy::Clock::duration>(Seconds(seconds));
}

// Adds O_NONBLOCK to the flags already set. TCP_NODELAY stops the kernel from holding back small
// writes, which would add latency of its own to the drill.
void NonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

sockaddr_in Loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

// Length of the whole WebSocket frame at the front of `in`, or 0 while it is incomplete.
size_t FrameLength(const std::string& in, size_t& payloadAt, uint64_t& payloadLength) {
    if (in.size() < 2) {
        return 0;
    }
    auto byte = [&](size_t i) { return static_cast<uint8_t>(in[i]); };
    // The low seven bits give the length, or announce a longer field: 126 means two big-endian
    // bytes follow, 127 means eight. With 126 and then 0x01 0x2C the payload is 300 bytes, starts
    // at 4 without a mask, and the frame is 304 long.
    uint64_t length = byte(1) & 0x7f;
    size_t at = 2;
    if (length == 126) {
        if (in.size() < 4) {
            return 0;
        }
        length = (uint64_t{byte(2)} << 8) | byte(3);
        at = 4;
    } else if (length == 127) {
        if (in.size() < 10) {
            return 0;
        }
        length = 0;
        for (size_t i = 2; i < 10; ++i) {
            length = (length << 8) | byte(i);
        }
        at = 10;
    }
    // The top bit says that a four-byte mask key precedes the payload. The key is stepped over;
    // the payload is not unmasked.
    if ((byte(1) & 0x80) != 0) {
        at += 4;
    }
    // Checking size against at first keeps the subtraction from wrapping, and subtracting avoids
    // an overflow of at + length when a frame announces a huge 64-bit length.
    if (in.size() < at || in.size() - at < length) {
        return 0;
    }
    payloadAt = at;
    payloadLength = length;
    return at + static_cast<size_t>(length);
}

}  // namespace

FaultProxy::FaultProxy(int upstreamPort) : upstream_(upstreamPort) {
    listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in a = Loopback(0);
    socklen_t size = sizeof a;
    // The steps run left to right and stop at the first failure. Binding to port 0 lets the kernel
    // pick a free port, which getsockname then writes back into the address.
    if (listen_ < 0 || bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        listen(listen_, 64) != 0 ||
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) {
        throw std::runtime_error("fault proxy: cannot listen on the loopback");
    }
    port_ = ntohs(a.sin_port);
    // Started last, because Run() uses the listening socket and the wake pipe at once.
    thread_ = std::thread([this] { Run(); });
}

// The thread must be joined before any descriptor is closed, since it polls them. After the join
// nothing else touches the links, so CloseAll() needs no lock.
FaultProxy::~FaultProxy() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    Wake();
    thread_.join();
    CloseAll();
    close(listen_);
    close(wake_[0]);
    close(wake_[1]);
}

std::string FaultProxy::Url() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::string FaultProxy::SocketUrl() const {
    return "ws://127.0.0.1:" + std::to_string(port_) + "/socket.io/?EIO=4&transport=websocket";
}

// Takes effect for connections accepted from now on; open links keep the server socket they have.
void FaultProxy::SetUpstream(int port) {
    std::lock_guard lock(mutex_);
    upstream_ = port;
}

// The mutex is recursive because the watch runs on the loop's thread with the lock already held
// and may call this.
void FaultProxy::Cut(double seconds) {
    std::lock_guard lock(mutex_);
    CutLocked(seconds);
    Wake();
}

void FaultProxy::Stall(double seconds) {
    std::lock_guard lock(mutex_);
    StallLocked(seconds);
    Wake();
}

// No wake is needed: the latency is applied when bytes are stamped on arrival, so those already
// held keep their release times.
void FaultProxy::Delay(double latency, double seconds) {
    std::lock_guard lock(mutex_);
    latency_ = latency;
    delayUntil_ = Clock::now() + After(seconds);
}

void FaultProxy::CutAfter(double after, double seconds) {
    std::lock_guard lock(mutex_);
    timed_.push_back({Clock::now() + After(after), true, seconds});
    // The loop may be sleeping on a timeout worked out before this entry existed; waking makes it
    // count the new time in.
    Wake();
}

void FaultProxy::StallAfter(double after, double seconds) {
    std::lock_guard lock(mutex_);
    timed_.push_back({Clock::now() + After(after), false, seconds});
    Wake();
}

void FaultProxy::SetWatch(Watch watch) {
    std::lock_guard lock(mutex_);
    watch_ = std::move(watch);
}

int FaultProxy::Connections() const {
    std::lock_guard lock(mutex_);
    return accepted_;
}

bool FaultProxy::LinkUp() const {
    std::lock_guard lock(mutex_);
    auto now = Clock::now();
    return now >= refuseUntil_ && now >= stallUntil_;
}

// The max keeps a short cut from ending a longer outage early: with 5 s left, a cut of 1 s leaves
// 5 s. The links are not closed here, because a caller further up, such as TakeServerBytes(), may
// still hold a reference to one; Run() closes them.
void FaultProxy::CutLocked(double seconds) {
    refuseUntil_ = std::max(refuseUntil_, Clock::now() + After(seconds));
    cutNow_ = true;
}

void FaultProxy::StallLocked(double seconds) {
    stallUntil_ = std::max(stallUntil_, Clock::now() + After(seconds));
}

// The pipe does not block. If it is full the write fails, which does no harm, since the unread
// bytes already wake the loop.
void FaultProxy::Wake() {
    char c = 1;
    [[maybe_unused]] ssize_t n = write(wake_[1], &c, 1);
}

void FaultProxy::CloseAll() {
    for (auto& link : links_) {
        close(link->client.fd);
        close(link->server.fd);
    }
    links_.clear();
}

// The later of the latency and the stall wins. At time 10 with a latency of 0.2 the bytes are due
// at 10.2, or at 11 if a stall lasts until then.
FaultProxy::Clock::time_point FaultProxy::ReleaseTime() const {
    auto now = Clock::now();
    auto at = now < delayUntil_ ? now + After(latency_) : now;
    return std::max(at, stallUntil_);
}

void FaultProxy::Hold(Side& to, std::string bytes) {
    if (!bytes.empty()) {
        to.held.push_back({ReleaseTime(), std::move(bytes)});
    }
}

// The stall is checked again here because it may have begun after the bytes were stamped. Only the
// front of the queue is looked at, so a chunk due at 10.1 behind one due at 10.2 waits and the
// byte order holds.
void FaultProxy::Release(Side& side, Clock::time_point now) {
    if (now < stallUntil_) {
        return;
    }
    while (!side.held.empty() && side.held.front().release <= now) {
        side.out += side.held.front().bytes;
        side.held.pop_front();
    }
}

// Takes every waiting connection, until the non-blocking listener has none left and accept4 fails.
void FaultProxy::Accept() {
    for (;;) {
        int fd = accept4(listen_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            return;
        }
        if (Clock::now() < refuseUntil_) {
            close(fd);
            continue;
        }
        int up = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(upstream_);
        // connect runs while the socket is still blocking, so its result is known before the link
        // is created.
        if (up < 0 || connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            // The server is away (restarting): the client sees its connection closed.
            close(up);
            close(fd);
            continue;
        }
        NonBlocking(fd);
        NonBlocking(up);
        auto link = std::make_unique<Link>();
        // Counted only now, so refused connections and those without a server use up no number.
        link->number = ++accepted_;
        link->client.fd = fd;
        link->server.fd = up;
        links_.push_back(std::move(link));
    }
}

bool FaultProxy::TakeServerBytes(Link& link) {
    std::string& in = link.server.in;
    if (!link.headerDone) {
        static const std::string upgrade = "HTTP/1.1 101";
        // Fewer than 12 bytes that still match the prefix, such as "HTTP/1", decide nothing yet,
        // so they stay in the buffer.
        if (in.size() < upgrade.size() && upgrade.compare(0, in.size(), in) == 0) {
            return true;
        }
        if (in.compare(0, upgrade.size(), upgrade) != 0) {
            // Not a WebSocket: bytes pass as they come.
            link.headerDone = true;
        } else {
            // The header goes on whole, with its blank line. Whatever follows it in the same read
            // is already frame data and stays in the buffer.
            size_t end = in.find("\r\n\r\n");
            if (end == std::string::npos) {
                return true;
            }
            link.headerDone = true;
            link.websocket = true;
            Hold(link.client, in.substr(0, end + 4));
            in.erase(0, end + 4);
        }
    }
    if (!link.websocket) {
        Hold(link.client, std::move(in));
        in.clear();
        return true;
    }
    size_t payloadAt = 0;
    uint64_t payloadLength = 0;
    while (size_t length = FrameLength(in, payloadAt, payloadLength)) {
        // Opcode 1 is a text frame. Binary, control and continuation frames are forwarded without
        // being shown to the watch.
        bool text = (static_cast<uint8_t>(in[0]) & 0x0f) == 1;
        if (text && watch_) {
            // Called before Hold(), so a stall or delay set by the watch already counts in this
            // frame's release time. After a cut the frame stays unforwarded and goes when the link
            // is closed.
            watch_(in.substr(payloadAt, static_cast<size_t>(payloadLength)), link.number);
            if (cutNow_) {
                return false;
            }
        }
        Hold(link.client, in.substr(0, length));
        in.erase(0, length);
    }
    return true;
}

void FaultProxy::ReadFrom(Link& link, bool fromServer) {
    Side& from = fromServer ? link.server : link.client;
    char buf[65536];
    for (;;) {
        ssize_t n = read(from.fd, buf, sizeof buf);
        if (n > 0) {
            if (fromServer) {
                link.server.in.append(buf, static_cast<size_t>(n));
                if (!TakeServerBytes(link)) {
                    return;
                }
            } else {
                Hold(link.server, std::string(buf, static_cast<size_t>(n)));
            }
            continue;
        }
        // A spent or interrupted read just ends the turn, as poll reports the socket again. End of
        // stream or another error marks the side as ended; Run() decides when the link goes.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            from.eof = true;
        }
        return;
    }
}

void FaultProxy::WriteTo(Side& side) {
    while (!side.out.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        ssize_t n = send(side.fd, side.out.data(), side.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0) {
            // On a real error the unsent bytes are dropped, as they can no longer be delivered and
            // would otherwise keep the link from counting as finished.
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                side.eof = true;
                side.out.clear();
            }
            return;
        }
        side.out.erase(0, static_cast<size_t>(n));
    }
}

// Each round applies due faults, releases and writes bytes, works out how long to sleep, polls
// without the lock, then accepts and reads under it.
void FaultProxy::Run() {
    std::vector<pollfd> fds;
    for (;;) {
        int timeoutMs = 100;
        {
            std::lock_guard lock(mutex_);
            if (stop_) {
                return;
            }
            auto now = Clock::now();
            for (size_t i = 0; i < timed_.size();) {
                if (timed_[i].at <= now) {
                    // Copied before the erase, which invalidates the element. The index stays put
                    // then, because the next entry has moved into its place.
                    Timed t = timed_[i];
                    timed_.erase(timed_.begin() + static_cast<long>(i));
                    t.cut ? CutLocked(t.seconds) : StallLocked(t.seconds);
                } else {
                    ++i;
                }
            }
            // Done ahead of the release and write steps below, so nothing still held slips out
            // after a cut.
            if (cutNow_) {
                cutNow_ = false;
                CloseAll();
            }
            auto next = now + std::chrono::milliseconds(timeoutMs);
            for (const auto& t : timed_) {
                next = std::min(next, t.at);
            }
            fds.clear();
            fds.push_back({listen_, POLLIN, 0});
            fds.push_back({wake_[0], POLLIN, 0});
            for (auto& link : links_) {
                for (Side* side : {&link->client, &link->server}) {
                    Release(*side, now);
                    if (!side->held.empty()) {
                        // Held bytes can leave only when both their own time and the stall have
                        // passed, so the later one sets the wake-up.
                        next = std::min(next, std::max(side->held.front().release, stallUntil_));
                    }
                }
                // A side is written to as soon as something is released for it.
                WriteTo(link->client);
                WriteTo(link->server);
                fds.push_back(
                    {link->client.fd,
                     static_cast<short>(POLLIN | (link->client.out.empty() ? 0 : POLLOUT)), 0});
                fds.push_back(
                    {link->server.fd,
                     static_cast<short>(POLLIN | (link->server.out.empty() ? 0 : POLLOUT)), 0});
            }
            auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now).count();
            // The cast drops the fraction, so one is added: 3.7 ms left gives 4, not 3, and the
            // loop does not wake just too early. The clamp caps the sleep at 100 ms.
            timeoutMs = static_cast<int>(std::clamp<long long>(wait + 1, 0, timeoutMs));
        }
        poll(fds.data(), fds.size(), timeoutMs);
        std::lock_guard lock(mutex_);
        if (fds[1].revents != 0) {
            char drain[64];
            // Emptied completely, since a byte left behind would make every later poll return at
            // once.
            while (read(wake_[0], drain, sizeof drain) > 0) {
            }
        }
        if (fds[0].revents != 0) {
            Accept();
        }
        // Link k sits at entries 2 + 2k and 3 + 2k, so i = 4 is link 1. Links just added by
        // Accept() are at the end and have no entry until the next round, so the earlier positions
        // still match.
        for (size_t i = 2; i + 1 < fds.size() && !cutNow_; i += 2) {
            Link& link = *links_[(i - 2) / 2];
            if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
                ReadFrom(link, false);
            }
            if (!cutNow_ && fds[i + 1].revents & (POLLIN | POLLHUP | POLLERR)) {
                ReadFrom(link, true);
            }
        }
        if (cutNow_) {
            continue;
        }
        // A side that has ended ends the link once what it sent has been passed on.
        std::erase_if(links_, [](const std::unique_ptr<Link>& link) {
            bool done =
                (link->client.eof && link->server.held.empty() && link->server.out.empty()) ||
                (link->server.eof && link->client.held.empty() && link->client.out.empty());
            if (done) {
                close(link->client.fd);
                close(link->server.fd);
            }
            return done;
        });
    }
}

}  // namespace testsupport
