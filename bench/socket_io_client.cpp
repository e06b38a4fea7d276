// This client's side of bench/socket_io_compare.sh: against a running fixture server
// (tests/net/fixtures/socket_io_server.js), (a) sequential emit-with-ack round trips, (b) a
// burst of make_diceroll events for each chunk size (event frames per server write). Prints one
// JSON line.
//   bench_socket_io_client URL [round_trips] [burst_events] [chunks, default 256,1] [spin|nopoll]
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include <spdlog/spdlog.h>

#include "engine/engine.h"
#include "net/socket_io_client.h"

namespace {

using Clock = std::chrono::steady_clock;

// The logic thread as the game runs it when idle: asleep until something is posted, then a
// frame that delivers it.
template <typename Cond>
bool RunUntil(engine::Engine& engine, Cond cond, double seconds) {
    auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    while (!cond()) {
        if (Clock::now() > deadline) {
            return false;
        }
        engine.Events().WaitForEvent(std::chrono::milliseconds(10));
        engine.Frame();
    }
    return true;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    size_t i = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s URL [round_trips] [burst_events] [chunks] [spin|nopoll]\n",
                     argv[0]);
        return 2;
    }
    int trips = argc > 2 ? std::atoi(argv[2]) : 10000;
    int burst = argc > 3 ? std::atoi(argv[3]) : 100000;
    std::vector<int> chunks;
    for (std::string_view list = argc > 4 ? argv[4] : "256,1"; !list.empty();) {
        size_t comma = std::min(list.find(','), list.size());
        chunks.push_back(std::atoi(std::string(list.substr(0, comma)).c_str()));
        list.remove_prefix(std::min(comma + 1, list.size()));
    }
    spdlog::set_level(spdlog::level::warn);
    engine::RealClock clock;
    engine::Engine engine(clock);
    net::SocketIoOptions options;
    options.url = argv[1];
    // "spin": the loop stays on its own thread, which polls for 1 ms after traffic (the
    // client's earlier way), for a comparison in the same run.
    // "nopoll": the default way without the waiting logic thread's short poll.
    std::string_view mode = argc > 5 ? argv[5] : "cpp";
    bool spin = mode == "spin";
    if (spin) {
        options.waitInNetworkLoop = false;
        options.busyPollSeconds = 0.001;
    }
    if (mode == "nopoll") {
        options.waitPollSeconds = 0;
    }
    net::SocketIoClient client(engine, options);
    client.Connect();
    if (!RunUntil(
            engine, [&] { return client.Connected(); }, 10)) {
        std::fprintf(stderr, "no connection\n");
        return 1;
    }

    nlohmann::ordered_json payload;
    payload["room"] = "970123";
    payload["pending_dices"] = "[6,3]";
    std::vector<double> rtt;
    rtt.reserve(static_cast<size_t>(trips));
    for (int i = 0; i < trips + 200; ++i) {
        bool done = false;
        auto start = Clock::now();
        client.Emit("echo_ack", payload, [&](const nlohmann::json&) { done = true; });
        if (!RunUntil(
                engine, [&] { return done; }, 5)) {
            std::fprintf(stderr, "ack lost\n");
            return 1;
        }
        if (i >= 200) {  // the first ones warm up both sides
            rtt.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        }
    }

    // One burst per chunk size: the server writes `chunk` event frames per write (1: one
    // frame and one write per event).
    std::string rates;
    long check = 0;
    for (int chunk : chunks) {
        int received = 0;
        long positions = 0;
        auto onMakeDiceroll = client.On("make_diceroll", [&](const nlohmann::json& args) {
            ++received;
            positions += args[0]["position"].get<int>();
        });
        auto start = Clock::now();
        client.Emit("burst", nlohmann::ordered_json{{"n", burst}, {"chunk", chunk}});
        if (!RunUntil(
                engine, [&] { return received >= burst; }, 120)) {
            std::fprintf(stderr, "burst incomplete: %d\n", received);
            return 1;
        }
        double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        rates += (rates.empty() ? "" : ",") + std::string("\"") + std::to_string(chunk) +
                 "\":" + std::to_string(std::lround(burst / seconds));
        check += positions;
    }
    // A spinning network thread that shares a core with the logic thread showed as a cluster
    // of round trips near 1 ms: their share, in percent.
    double nearOneMs =
        100.0 *
        static_cast<double>(std::count_if(rtt.begin(), rtt.end(),
                                          [](double us) { return us >= 900 && us < 1300; })) /
        static_cast<double>(rtt.size());
    std::printf(
        "{\"client\":\"%s\",\"p50_us\":%.1f,\"p99_us\":%.1f,\"events_per_s\":{%s},"
        "\"near_1ms_pct\":%.2f,\"check\":%ld}\n",
        std::string(mode == "spin" || mode == "nopoll" ? mode : "cpp").c_str(),
        Percentile(rtt, 0.5), Percentile(rtt, 0.99), rates.c_str(), nearOneMs, check);
    client.Close();
    return 0;
}
