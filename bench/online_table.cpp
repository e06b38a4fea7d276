// One headless client at a 4-seat public table of the dev server on the real clock, the other
// three seats played by the server's protocol bots (bench/online_table_bots.js), for a whole
// match with the local seat on autoplay. Prints the process CPU per match and per received
// event, the share of one core while the client waits for the others, the logic time per frame
// and the time from an event being delivered to the logic thread to its effect on the board.
//
//   build/release/bench/bench_online_table [--turn-seconds N] [--matches M]
//
// Frames are paced at 16 ms as in the game's headless loop. An event that has arrived on the
// network thread waits for the next frame (at most 16 ms); the delivery-to-effect figure runs
// from the start of that frame to the end of the event's handler.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "../tests/support/dev_server.h"
#include "engine/clock.h"
#include "engine/engine.h"
#include "net/socket_io_client.h"
#include "online/game_socket.h"
#include "online/online_game_manager.h"

namespace {

using Clock = std::chrono::steady_clock;

double CpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

std::string Run(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) {
            out.append(buf, n);
        }
        pclose(p);
    }
    return out;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1));
    return v[i];
}

// Times every handler of the screen: the effect of an event is what its handler changes.
class TimedSocket final : public online::GameSocket {
  public:
    explicit TimedSocket(std::unique_ptr<online::GameSocket> inner) : inner_(std::move(inner)) {}
    engine::Subscription On(const std::string& event, Handler handler) override {
        return inner_->On(event, [this, event, handler](const nlohmann::json& payload) {
            auto start = Clock::now();
            handler(payload);
            double us = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            handled.push_back(us + sinceDelivery());
            ++events;
            if (event == "startGame") {
                started = true;
            }
            if (event == "end_game") {
                ended = true;
            }
        });
    }
    void Emit(const std::string& event, const nlohmann::ordered_json& payload, Ack ack) override {
        inner_->Emit(event, payload, std::move(ack));
    }
    bool Connected() const override { return inner_->Connected(); }

    // Microseconds between the start of the frame that delivered the event and its handler.
    std::function<double()> sinceDelivery = [] { return 0.0; };
    std::vector<double> handled;
    int events = 0;
    bool started = false;
    bool ended = false;

  private:
    std::unique_ptr<online::GameSocket> inner_;
};

}  // namespace

int main(int argc, char** argv) {
    std::string turnSeconds = "10";
    int matches = 1;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--turn-seconds") {
            turnSeconds = argv[i + 1];
        } else if (a == "--matches") {
            matches = std::max(1, std::atoi(argv[i + 1]));
        }
    }
    testsupport::DevServer server({"--dev", "--turn-seconds", turnSeconds});
    for (int m = 0; m < matches; ++m) {
        std::string mobile = std::to_string(8100000000LL + m * 7 + (getpid() % 1000) * 100);
        auto created = nlohmann::json::parse(
            Run("curl -s --max-time 5 -X POST '" + server.Url() + "/dev/account' -d mobile_no=" +
                mobile + " -d password=secret12 -d main_wallet=1000 -d username=b" + mobile),
            nullptr, false);
        std::string token =
            created.is_object() ? created["data"].value("token", std::string()) : "";
        if (token.empty()) {
            std::cerr << "bench_online_table: no account: " << created.dump() << "\n";
            return 1;
        }

        engine::RealClock clock;
        engine::Engine engine{clock};
        net::SocketIoOptions options;
        options.url = server.SocketUrl();
        net::SocketIoClient client(engine, options);
        client.Connect();
        auto deadline = Clock::now() + std::chrono::seconds(10);
        while (!client.Connected() && Clock::now() < deadline) {
            engine.Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        auto timed = std::make_shared<TimedSocket>(online::MakeSocketIoGameSocket(client));
        Clock::time_point frameStart = Clock::now();
        timed->sinceDelivery = [&frameStart] {
            return std::chrono::duration<double, std::micro>(Clock::now() - frameStart).count();
        };

        bool lobby = false;
        online::OnlineServices services;
        services.socket = timed;
        services.authKey = [token] { return token; };
        services.lastColor = [] { return 0; };
        services.vibration = [] { return false; };
        services.userName = [] { return std::string("bench"); };
        services.goToLobby = [&lobby] { lobby = true; };
        online::OnlineStart start;
        start.ISRandomJoin = true;
        start.RandomJoinPlayer = 4;
        start.RandomJoinAmount = 20;
        start.autoplay = true;
        auto gm = std::make_unique<online::OnLineGameManager>(engine, engine.SceneLayer(),
                                                              std::move(services), start);

        std::string bots = "node '" + std::string(LUDO_SOURCE_DIR) +
                           "/bench/online_table_bots.js' '" + server.Url() +
                           "' 3 4 20 > /dev/null 2>&1 &";
        std::system(bots.c_str());

        std::vector<double> frameUs;
        std::vector<double> waitingFrameUs;
        double cpuAtStart = 0;
        Clock::time_point wallAtStart;
        double waitingCpu = 0;
        double waitingWall = 0;
        auto last = Clock::now();
        auto limit = Clock::now() + std::chrono::minutes(20);
        while (!timed->ended && !lobby && Clock::now() < limit) {
            // Paced as the game's headless loop paces its frames.
            std::this_thread::sleep_until(last + std::chrono::milliseconds(16));
            bool othersTurn = timed->started && gm->CurrentTurn != gm->LOCALPLAYERID;
            double cpu0 = CpuSeconds();
            frameStart = Clock::now();
            engine.Frame();
            auto end = Clock::now();
            double us = std::chrono::duration<double, std::micro>(end - frameStart).count();
            if (timed->started) {
                if (cpuAtStart == 0) {
                    cpuAtStart = cpu0;
                    wallAtStart = frameStart;
                }
                frameUs.push_back(us);
                if (othersTurn) {
                    waitingFrameUs.push_back(us);
                    waitingCpu += CpuSeconds() - cpu0;
                    waitingWall += std::chrono::duration<double>(end - last).count();
                }
            }
            last = end;
        }
        double cpu = CpuSeconds() - cpuAtStart;
        double wall = std::chrono::duration<double>(Clock::now() - wallAtStart).count();
        std::printf("match %d: %s after %.1f s, %d events, results %s\n", m + 1,
                    timed->ended ? "ended" : "did not end", wall, timed->events,
                    gm->ResultsShown() || timed->ended ? "shown" : "not shown");
        std::printf("  cpu per match %.3f s (%.2f%% of one core over the match)\n", cpu,
                    100 * cpu / std::max(wall, 1e-9));
        std::printf("  cpu per event %.1f us\n", 1e6 * cpu / std::max(timed->events, 1));
        std::printf("  while others play: %.2f%% of one core\n",
                    100 * waitingCpu / std::max(waitingWall, 1e-9));
        std::printf("  logic per frame p50 %.1f us p99 %.1f us max %.1f us (%zu frames)\n",
                    Percentile(frameUs, 0.5), Percentile(frameUs, 0.99),
                    frameUs.empty() ? 0 : *std::max_element(frameUs.begin(), frameUs.end()),
                    frameUs.size());
        std::printf("  delivery to effect p50 %.1f us p99 %.1f us\n",
                    Percentile(timed->handled, 0.5), Percentile(timed->handled, 0.99));
        gm.reset();
        if (!timed->ended) {
            return 1;
        }
    }
    return 0;
}
