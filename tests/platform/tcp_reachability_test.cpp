/*
 * Tests the checks that decide whether the network can be reached, mostly against real sockets on
 * loopback. An attempt runs in real time and its answer waits in the engine's event queue until
 * Deliver runs, so the tests pump that queue with DeliverUntil instead of running frames. The
 * engines use a virtual clock, which does not wait for the network; the last test puts the two
 * together.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/check_internet.h"
#include "platform/ip_manager.h"
#include "platform/reachability.h"
#include "platform/tcp_reachability.h"

using platform::ReachabilityTarget;
using platform::TcpReachability;

namespace {

const ReachabilityTarget kNowhere{"2001:db8::1", "9"};

// A loopback listener on a free port (or, with listen off, a port nothing listens on).
struct LoopbackPort {
    int fd = -1;
    int port = 0;
    explicit LoopbackPort(bool listening) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // The zeroed port asks the kernel for a free one at bind; getsockname then reads back
        // which it was.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        if (listening) {
            ::listen(fd, 8);
        } else {
            ::close(fd);
            // The port is known but nothing listens on it, so a connection is refused. Clearing fd
            // keeps the destructor from closing the same number again.
            fd = -1;
        }
    }
    ~LoopbackPort() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    ReachabilityTarget Target() const { return {"127.0.0.1", std::to_string(port)}; }
};

// Delivers network answers until `done` holds, for at most a few real seconds.
bool DeliverUntil(engine::Engine& engine, const std::function<bool()>& done,
                  double maxSeconds = 5) {
    // Real time is used because the answer depends on the network and not on the engine's clock.
    double deadline = engine::MonotonicSeconds() + maxSeconds;
    while (!done() && engine::MonotonicSeconds() < deadline) {
        engine.Events().WaitForEvent(std::chrono::milliseconds(20));
        engine.Events().Deliver();
    }
    return done();
}

TEST(ReachabilityTargetTest, HostAndPortFromAddresses) {
    struct Case {
        const char* url;
        std::optional<ReachabilityTarget> expected;
    };
    // Without a port the scheme decides: 443 for https and wss, 80 when there is no scheme. User
    // details and the brackets around an IPv6 host are dropped, and an empty host or an unclosed
    // bracket gives no target.
    const Case cases[] = {
        {"http://127.0.0.1:3000/api", ReachabilityTarget{"127.0.0.1", "3000"}},
        {"https://games.example.com/api/", ReachabilityTarget{"games.example.com", "443"}},
        {"wss://games.example.com/socket.io/?EIO=4",
         ReachabilityTarget{"games.example.com", "443"}},
        {"ws://[::1]:8080/x", ReachabilityTarget{"::1", "8080"}},
        {"http://user:pw@host.example:81", ReachabilityTarget{"host.example", "81"}},
        {"host.example", ReachabilityTarget{"host.example", "80"}},
        {"http:///nohost", std::nullopt},
        {"http://[::1/", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto got = ReachabilityTarget::FromUrl(c.url);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->host, c.expected->host);
            EXPECT_EQ(got->port, c.expected->port);
        }
    }
}

TEST(TcpReachabilityTest, ProbeJudgesByWhetherTheHostAnswers) {
    std::atomic<bool> stop{false};
    LoopbackPort listening(true);
    LoopbackPort closed(false);
    EXPECT_TRUE(TcpReachability::Probe(listening.Target(), 1, stop));
    EXPECT_TRUE(TcpReachability::Probe(closed.Target(), 1, stop)) << "a refusal proves a route";
    // The documentation prefix is never routed: no route at all, or no answer in time.
    EXPECT_FALSE(TcpReachability::Probe(kNowhere, 0.3, stop));
}

TEST(TcpReachabilityTest, AnswersOnTheLogicThreadAndSharesOneAttempt) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    LoopbackPort listening(true);
    // The 60 keeps the first answer fresh, so the fourth Check below reuses it; the next test
    // passes 0 to have each answer go stale at once.
    TcpReachability net(engine.Events(), listening.Target(), 1, 60);
    int answers = 0;
    bool lastAnswer = false;
    for (int i = 0; i < 3; ++i) {
        net.Check([&](bool reachable) {
            ++answers;
            lastAnswer = reachable;
        });
    }
    EXPECT_EQ(answers, 0) << "never answered inside the call";
    ASSERT_TRUE(DeliverUntil(engine, [&] { return answers == 3; }));
    EXPECT_TRUE(lastAnswer);
    EXPECT_EQ(net.Attempts(), 1);
    net.Check([&](bool) { ++answers; });
    // Even a stored answer goes through the queue, so the callback does not run inside Check.
    EXPECT_EQ(answers, 3);
    ASSERT_TRUE(DeliverUntil(engine, [&] { return answers == 4; }));
    EXPECT_EQ(net.Attempts(), 1) << "a fresh answer is given again";
}

TEST(TcpReachabilityTest, StaleAnswerIsMeasuredAgain) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    LoopbackPort listening(true);
    TcpReachability net(engine.Events(), listening.Target(), 1, 0);
    int answers = 0;
    net.Check([&](bool) { ++answers; });
    ASSERT_TRUE(DeliverUntil(engine, [&] { return answers == 1; }));
    net.Check([&](bool) { ++answers; });
    ASSERT_TRUE(DeliverUntil(engine, [&] { return answers == 2; }));
    EXPECT_EQ(net.Attempts(), 2);
}

TEST(InterfaceReachabilityTest, AnswersFromTheInterfaceList) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    platform::InterfaceReachability net(engine.Events());
    // Empty means not answered yet, which a plain bool could not tell from unreachable.
    std::optional<bool> answer;
    net.Check([&](bool reachable) { answer = reachable; });
    EXPECT_FALSE(answer.has_value());
    engine.Events().Deliver();
    ASSERT_TRUE(answer.has_value());
    auto list = platform::IPManager::ListAddresses();
    // Worked out from the same machine's interfaces, so the test holds with or without a network.
    bool outside = std::any_of(list.begin(), list.end(), [](const auto& a) {
        return platform::IPManager::IsExternalAddress(a.address);
    });
    EXPECT_EQ(*answer, outside);
}

TEST(TcpReachabilityTest, DestroyedWhileOnTheWireAnswersNobody) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    bool answered = false;
    {
        // Goes out of scope while its attempt is still pending; the flag lives outside the block,
        // so a late callback would be noticed.
        TcpReachability net(engine.Events(), kNowhere, 0.2, 0);
        net.Check([&](bool) { answered = true; });
    }
    // The condition is never true, so the queue is pumped for the full 0.5 seconds, longer than
    // the 0.2 the attempt was given.
    DeliverUntil(
        engine, [] { return false; }, 0.5);
    EXPECT_FALSE(answered);
}

TEST(TcpReachabilityTest, WatcherOnTheVirtualClockWithARealCheck) {
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    engine.Scenes().Register(1, [](engine::Engine&, engine::Scene&) {});
    engine.Scenes().Load(1);
    engine.Frame();
    LoopbackPort listening(true);
    auto real = std::make_unique<TcpReachability>(engine.Events(), listening.Target());
    TcpReachability* net = real.get();
    auto& watcher = platform::CheckInternet::Create(engine, std::move(real));
    engine.RunFor(3600);
    // The poll holds no exchange, so the clock races on while a check is on the wire; the
    // answer decides a later poll and polls never pile up attempts.
    EXPECT_LE(net->Attempts(), 900);
    // An hour at 60 frames a second would be 216,000 frames; staying under 2000 shows that the
    // clock jumps ahead between polls. Likewise 900 attempts in 3600 seconds are one every 4
    // seconds on average.
    EXPECT_LT(engine.FrameCount(), 2000u);
    // The last poll may still have a check running, and its answer could yet change what is shown.
    ASSERT_TRUE(DeliverUntil(engine, [&] { return !watcher.CheckInFlight(); }));
    EXPECT_FALSE(watcher.IsShown());
}

}  // namespace
