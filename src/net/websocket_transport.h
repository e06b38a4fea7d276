#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/event_queue.h"
#include "net/socket_io_packet.h"

// The network thread and an RFC 6455 client over it (Boost.Beast lives only in the .cpp, so
// that everything above it compiles without Beast).
namespace net {

// One I/O thread with its own event loop; everything handed to it runs in order, one thing at
// a time. Stop() ends the thread after a bounded wait for closes under way.
//
// As an engine::EventWaiter the loop also runs on a logic thread that waits for events: while
// that thread waits in it (and for kGuestGraceSeconds after it last left) the loop's own thread
// stands aside, so that a message is read, handed over and handled on one thread with no thread
// wake-up in between. When the logic thread stays away longer, the loop's thread takes over again.
class NetLoop : public engine::EventWaiter {
  public:
    static constexpr double kGuestGraceSeconds = 0.005;

    // After any work the thread keeps polling for `busyPollSeconds` before it sleeps, so that
    // an answer right behind a request is picked up without a wake-up (0: always sleep); a
    // logic thread waiting in the loop does the same for `waitPollSeconds`.
    explicit NetLoop(double busyPollSeconds = 0, double waitPollSeconds = 0);
    ~NetLoop() override;
    NetLoop(const NetLoop&) = delete;
    NetLoop& operator=(const NetLoop&) = delete;

    void Post(std::function<void()> fn);
    using TimerId = uint64_t;
    // Runs fn in the loop after `seconds` (monotonic clock) unless cancelled first. From the
    // loop's handlers only.
    TimerId After(double seconds, std::function<void()> fn);
    void Cancel(TimerId id);
    // The loop's own thread (not a logic thread running the loop as a waiter).
    bool InLoopThread() const;
    // Stops the loop and joins the thread (from any thread but the loop's own, where it only
    // stops the loop). From another thread it first runs what was posted and lets closing
    // WebSockets finish their close handshake, for at most half a second. Idempotent. Never
    // while WaitHere runs.
    void Stop();

    bool WaitHere(std::chrono::steady_clock::time_point deadline,
                  const std::function<bool()>& ready) override;
    void Wake() override;

    struct Impl;
    Impl& GetImpl() { return *impl_; }

  private:
    void Drain();
    std::unique_ptr<Impl> impl_;
};

struct WebSocketOptions {
    // PEM bundle of a private certificate authority; empty means the system's trust store.
    std::string caFile;
    double connectTimeoutSeconds = 20;
    // Messages above this size are dropped (and logged) without closing the connection.
    size_t maxMessageBytes = 16 * 1024 * 1024;
    // Tests only: runs on the name look-up's thread before the look-up (to hold it up).
    std::function<void()> beforeNameLookup;
};

// A WebSocket client connection. Created, used and destroyed on the loop thread; callbacks run
// there too. Certificate and host name are always verified for wss.
class WebSocket {
  public:
    struct Callbacks {
        std::function<void()> onOpen;
        // Valid only during the call.
        std::function<void(std::string_view text)> onText;
        // A message that was not delivered (binary, or above the size limit).
        std::function<void(const std::string& what)> onDropped;
        // The connection failed or ended; called at most once, never after Close().
        std::function<void(const std::string& reason)> onClosed;
    };

    virtual ~WebSocket() = default;
    virtual void Send(std::string text) = 0;
    // Sends whatever is queued, then a close frame, without waiting long for the peer; no
    // callback runs afterwards.
    virtual void Close() = 0;

    static std::shared_ptr<WebSocket> Connect(NetLoop& loop, const SocketUrl& url,
                                              const WebSocketOptions& options, Callbacks callbacks);
};

}  // namespace net
