// The fault drill at length: two headless clients on autoplay play public two-seat money matches
// of the dev server, each behind its own fault proxy, with at least a hundred forced faults
// (cuts before and after a message, stalls, delays) spread over every moment of a turn, one
// during each end_game, and the server restarted between matches. Every match is checked as in
// the test drill (results screens, ledger, lives); prints the faults, how many recovered, and the
// mean and 99th percentile of the time to recover, by kind and by moment.
//
//   build/release/bench/bench_fault_drill [--matches M] [--faults F] [--turn-seconds T] [--seed S]
//
// F faults in play per match (default 10), M matches (default 10), T the server's turn time
// (default 10; faults last up to half of it). A fault's time to recover runs from its start to
// the client's seat being back: for a cut, the resume answer on a new connection (or end_game
// sent again); for a stall or a delay, its end; for a restart, the new Socket.IO session.

#include <cstdio>
#include <cstdlib>

#include "../tests/e2e/fault_drill.h"

namespace {

int matches = 10;
int faults = 10;
double turnSeconds = 10;
unsigned seed = 1;

std::string Uptime() {
    std::string out;
    if (FILE* p = popen("uptime", "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p) != nullptr) {
            out += buf;
        }
        pclose(p);
    }
    while (!out.empty() && out.back() == '\n') {
        out.pop_back();
    }
    return out;
}

void Print(const char* what, const drill::Figures& f) {
    std::printf("  %-28s faults %4d  recovered %4d  mean %6.2f s  p99 %6.2f s\n", what, f.faults,
                f.recovered, f.mean, f.p99);
}

using Bench = drill::FaultDrill;

TEST_F(Bench, FaultDrill) {
    drill::DrillPlan plan;
    plan.matches = matches;
    plan.faultsPerMatch = faults;
    plan.turnSeconds = turnSeconds;
    plan.longestFault = turnSeconds / 2;
    plan.seed = seed;
    // Three tokens to bring home with the server's seeded dice: a few dozen turns a match.
    plan.tokens = "56,40,44,48";
    plan.matchSeconds = 600;
    std::printf("load before: %s\n", Uptime().c_str());
    auto start = drill::Clock::now();
    auto records = Run(plan);
    double seconds = std::chrono::duration<double>(drill::Clock::now() - start).count();
    std::printf("load after:  %s\n", Uptime().c_str());
    std::printf("%d matches, turn %g s, seed %u, %.0f s\n", matches, turnSeconds, seed, seconds);
    using drill::FaultKind;
    using drill::FaultRecord;
    using drill::Moment;
    Print("all", drill::Summarise(records, [](const FaultRecord&) { return true; }));
    for (FaultKind k : {FaultKind::CutBefore, FaultKind::CutAfter, FaultKind::Stall,
                        FaultKind::Delay, FaultKind::Restart}) {
        Print(drill::Name(k),
              drill::Summarise(records, [k](const FaultRecord& r) { return r.kind == k; }));
    }
    for (Moment m : {Moment::LocalThrow, Moment::LocalMove, Moment::OtherMove, Moment::EndGame}) {
        Print((std::string("at ") + drill::Name(m)).c_str(),
              drill::Summarise(records, [m](const FaultRecord& r) { return r.moment == m; }));
    }
    // A cut's recovery less its outage: how long the client took once the network was back.
    std::vector<FaultRecord> afterOutage;
    for (FaultRecord r : records) {
        if (r.Cut() && r.recovered) {
            r.at += std::chrono::duration_cast<drill::Clock::duration>(
                std::chrono::duration<double>(r.seconds));
            afterOutage.push_back(r);
        }
    }
    Print("cuts, from the link's return",
          drill::Summarise(afterOutage, [](const FaultRecord&) { return true; }));
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string a = argv[i];
        if (a == "--matches") {
            matches = std::max(1, std::atoi(argv[i + 1]));
        } else if (a == "--faults") {
            faults = std::max(0, std::atoi(argv[i + 1]));
        } else if (a == "--turn-seconds") {
            turnSeconds = std::max(2.0, std::atof(argv[i + 1]));
        } else if (a == "--seed") {
            seed = static_cast<unsigned>(std::atoi(argv[i + 1]));
        }
    }
    return RUN_ALL_TESTS();
}
