#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/reachability.h"

namespace platform {

// Where reachability is judged: a host and a TCP port.
struct ReachabilityTarget {
    std::string host;
    std::string port;

    // The host and port of an http(s) or ws(s) address (default ports by scheme); nullopt when
    // the address has no host.
    static std::optional<ReachabilityTarget> FromUrl(const std::string& url);
};

// The real check: a TCP connection attempt to the target on a worker thread, answered through
// the engine's event queue. The network counts as reachable when the host answers at all (a
// refused connection still proves a route to it); a failed name lookup, an unreachable network
// or host, or no answer within the time-out count as not reachable. Checks asked while one is
// on the wire share its answer, and an answer younger than `reuseSeconds` of real time is given
// again without a new attempt, so a virtual clock racing through polls costs no connections.
class TcpReachability final : public Reachability {
  public:
    TcpReachability(engine::EventQueue& events, ReachabilityTarget target,
                    double timeoutSeconds = 3, double reuseSeconds = 1);
    // Returns at once; an attempt still on the wire finishes on its own and is dropped.
    ~TcpReachability() override;
    TcpReachability(const TcpReachability&) = delete;
    TcpReachability& operator=(const TcpReachability&) = delete;

    void Check(std::function<void(bool reachable)> done) override;
    int Attempts() const { return attempts_; }

    // One blocking attempt; `stop` cuts the wait for the connection short.
    static bool Probe(const ReachabilityTarget& target, double timeoutSeconds,
                      const std::atomic<bool>& stop);

  private:
    struct Worker;
    struct Waiters {
        std::vector<std::function<void(bool)>> callbacks;
        bool inFlight = false;
        std::optional<bool> last;
        double lastAt = 0;
    };
    void Deliver(bool reachable, double at);

    engine::EventQueue& events_;
    double reuseSeconds_;
    std::shared_ptr<Worker> worker_;
    std::shared_ptr<Waiters> waiters_ = std::make_shared<Waiters>();
    int attempts_ = 0;
};

}  // namespace platform
