// Opening a history of 500 entries on the virtual clock: the tap, the answer (already there, as
// from a fast server), filling the rows and drawing the first frame through a painter that only
// counts its calls. The first opening makes the 500 row widgets; later ones reuse them. The
// number of text calls per frame is the signature: only the rows in view are drawn.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/clock.h"
#include "engine/engine.h"
#include "engine/painter.h"
#include "engine/widgets.h"
#include "wallet/my_account.h"

namespace {

// Times the wallet's transaction list without a screen, network or real clock. A fixture builds
// the account screen over a canned answer, opens the list by running engine frames until its panel
// shows, and draws it into a painter that tallies calls instead of painting. Three benchmarks use
// it: a first opening on a new fixture each time, a reopening on a warmed one, and redraws at
// changing scroll positions. Each reports the text count of its last frame.
class CountingPainter final : public engine::Painter {
  public:
    void SetTransform(const engine::Transform2D&) override {}
    void FillRect(engine::Rect, engine::Color, float) override { ++calls; }
    void StrokeRect(engine::Rect, engine::Color, float, float) override { ++calls; }
    void FillCircle(engine::Vec2, float, engine::Color) override { ++calls; }
    void StrokeCircle(engine::Vec2, float, engine::Color, float) override { ++calls; }
    void FillPolygon(std::span<const engine::Vec2>, engine::Color) override { ++calls; }
    void Line(engine::Vec2, engine::Vec2, engine::Color, float) override { ++calls; }
    void Arc(engine::Vec2, float, float, float, engine::Color, float) override { ++calls; }
    void Text(std::string_view, engine::Rect, float, engine::Color, engine::TextAlign,
              bool) override {
        ++texts;
    }
    // Every text measures zero by zero, so no font is loaded and no measuring cost enters the
    // timings.
    engine::Vec2 MeasureText(std::string_view, float, bool) override { return {}; }
    void Image(std::string_view, engine::Rect, engine::Color) override { ++calls; }
    void PushClip(engine::Rect) override {}
    void PopClip() override {}
    int calls = 0;
    int texts = 0;
};

// Mixes types, states and signs so that the rows differ: entry 0 is P, P, 500, entry 1 is G, S,
// -10, entry 3 is G, P, -10, and the pattern repeats every six. Times are in milliseconds, one
// minute apart, and need 64 bits.
nlohmann::json Entries(int n) {
    nlohmann::json data = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        data.push_back({{"txn_type", i % 2 ? "G" : "P"},
                        {"status", i % 3 ? "S" : "P"},
                        {"txn_amount", i % 2 ? -10 : 500},
                        {"txn_main_amount", i % 2 ? -10 : 500},
                        {"txn_win_amount", 0},
                        {"created_at", 1704467220000LL + i * 60000LL}});
    }
    return {{"status", 1}, {"message", "Your transactions"}, {"data", data}};
}

// Members are destroyed in reverse order, so the account goes before the engine that owns its root
// node. The post callback keeps a pointer to this object, which therefore must stay at one
// address.
struct Bench {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::string body;
    std::unique_ptr<wallet::MyAccount> account;

    explicit Bench(int rows) : body(Entries(rows).dump()) {
        auto* root = engine.SceneLayer().Add<engine::Node>("TitleScreen");
        root->SetRect({0, 0, 1080, 1920});
        wallet::WalletServices services;
        services.post = [this](const std::string&, std::vector<net::FormField>) {
            auto [future, resolve] = engine::MakeFuture<net::ApiAnswer>();
            // The future is resolved before it is returned, so nothing waits on a network. The
            // body is read anew for each request, which puts that work inside the measured
            // opening.
            resolve(net::ReadApiAnswer(200, body, ""));
            return future;
        };
        struct Profile final : wallet::WalletProfile {
            std::string AuthKey() const override { return "tok"; }
            std::string Phone() const override { return ""; }
            std::string UserId() const override { return ""; }
            float WinAmount() const override { return 0; }
            bool IsNameValid() const override { return true; }
            bool IsAddressValid() const override { return true; }
            void SetIsNameValid(bool) override {}
            void SetIsAddressValid(bool) override {}
        };
        services.profile = std::make_shared<Profile>();
        account = std::make_unique<wallet::MyAccount>(*root, std::move(services), nullptr);
    }

    // Tap to first frame; the painter's counts of that frame.
    CountingPainter Open() {
        // Hiding the panel first is what makes the loop below wait for this opening; on a
        // reopening it would otherwise find the panel still active and draw without running a
        // frame.
        account->MyTransactionUI->SetActive(false);
        account->Action_MyTrans_Open();
        while (!account->MyTransactionUI->Active()) {
            engine.Frame();
        }
        CountingPainter painter;
        engine.Draw(painter);
        return painter;
    }
};

void BM_HistoryFirstOpen500(benchmark::State& state) {
    CountingPainter last;
    for (auto _ : state) {
        // Building and destroying the fixture stay outside the timing, and a new one each round
        // keeps every opening a first one.
        state.PauseTiming();
        auto bench = std::make_unique<Bench>(500);
        state.ResumeTiming();
        last = bench->Open();
        state.PauseTiming();
        bench.reset();
        state.ResumeTiming();
    }
    state.counters["texts_drawn"] = last.texts;
}
BENCHMARK(BM_HistoryFirstOpen500)->Unit(benchmark::kMillisecond);

void BM_HistoryReopen500(benchmark::State& state) {
    Bench bench(500);
    // This untimed opening creates the rows, leaving only reuse to be measured.
    bench.Open();
    CountingPainter last;
    for (auto _ : state) {
        last = bench.Open();
    }
    state.counters["texts_drawn"] = last.texts;
}
BENCHMARK(BM_HistoryReopen500)->Unit(benchmark::kMillisecond);

// One frame of the open list scrolled to its middle, as while the player drags it.
void BM_HistoryScrollFrame500(benchmark::State& state) {
    Bench bench(500);
    bench.Open();
    float position = 0;
    CountingPainter last;
    for (auto _ : state) {
        // Moves down by a hundredth per frame and returns to 0 after reaching or passing 1, so the
        // average covers the whole length of the list.
        position = position >= 1 ? 0 : position + 0.01f;
        bench.account->TransScroll->SetNormalizedPosition(position);
        // A new painter per frame keeps the counts from adding up over the run.
        CountingPainter painter;
        bench.engine.Draw(painter);
        last = painter;
    }
    state.counters["texts_drawn"] = last.texts;
}
BENCHMARK(BM_HistoryScrollFrame500)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();
