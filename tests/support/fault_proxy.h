#pragma once

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// A loopback TCP proxy for fault drills: a client connects to Port() instead of the server, and
// the proxy forwards both ways to the upstream port (settable, so the server may come back on
// another port after a restart). It cuts the link (closes both sides and refuses new connections
// for a while), stalls it (holds every byte, the connections staying open) or delays it. Messages
// of the server's WebSocket frames are shown to a watch before they are forwarded, so a fault can
// be set off at a chosen moment of the protocol, even before that very message reaches the
// client. HTTP passes through unchanged. All I/O runs on one thread of its own.
class FaultProxy {
  public:
    using Clock = std::chrono::steady_clock;
    // A text message from the server to a client, and the number of the client's connection it
    // came on (connections are counted from 1 in the order they were accepted).
    using Watch = std::function<void(const std::string& message, int connection)>;

    explicit FaultProxy(int upstreamPort);
    ~FaultProxy();
    FaultProxy(const FaultProxy&) = delete;
    FaultProxy& operator=(const FaultProxy&) = delete;

    int Port() const { return port_; }
    std::string Url() const;
    std::string SocketUrl() const;
    void SetUpstream(int port);

    // Closes every open connection on both sides at once, before anything still held is
    // forwarded, and refuses new ones for `seconds` (they are accepted and closed at once).
    void Cut(double seconds);
    // Forwards nothing either way for `seconds`; what arrives meanwhile follows in order.
    void Stall(double seconds);
    // Holds every byte `latency` seconds before forwarding it, for the next `seconds`.
    void Delay(double latency, double seconds);
    // The same faults `after` seconds from now.
    void CutAfter(double after, double seconds);
    void StallAfter(double after, double seconds);

    // Runs on the proxy's thread; it may call the fault operations above, which then apply
    // before the message it was shown is forwarded.
    void SetWatch(Watch watch);
    // Connections accepted and forwarded upstream so far.
    int Connections() const;
    // Whether the link is up: no cut outage and no stall running.
    bool LinkUp() const;

  private:
    struct Pending {
        Clock::time_point release;
        std::string bytes;
    };
    struct Side {
        int fd = -1;
        std::string in;            // read, not yet split into messages (server side only)
        std::deque<Pending> held;  // waiting for their release time
        std::string out;           // released, not yet written
        bool eof = false;
    };
    struct Link {
        int number = 0;
        Side client;
        Side server;
        bool websocket = false;   // the server answered 101 Switching Protocols
        bool headerDone = false;  // the HTTP header of the server's first answer has passed
    };
    struct Timed {
        Clock::time_point at;
        bool cut = false;
        double seconds = 0;
    };

    void Run();
    void Accept();
    void ReadFrom(Link& link, bool fromServer);
    void WriteTo(Side& side);
    // Splits what the server sent into whole frames (after the upgrade) and shows each text
    // message to the watch, then holds the frames for forwarding; false when a cut came.
    bool TakeServerBytes(Link& link);
    void Hold(Side& to, std::string bytes);
    void Release(Side& side, Clock::time_point now);
    void CloseAll();
    void CutLocked(double seconds);
    void StallLocked(double seconds);
    Clock::time_point ReleaseTime() const;
    void Wake();

    int listen_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    mutable std::recursive_mutex mutex_;
    int upstream_ = 0;
    Watch watch_;
    std::vector<std::unique_ptr<Link>> links_;
    std::vector<Timed> timed_;
    Clock::time_point refuseUntil_{};
    Clock::time_point stallUntil_{};
    Clock::time_point delayUntil_{};
    double latency_ = 0;
    bool cutNow_ = false;
    int accepted_ = 0;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace testsupport
