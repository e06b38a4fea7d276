// The cost of an idle menu on the virtual clock: one hour of game time with every app-wide timer
// of the menu running. Idle frames are skipped, so the cost is that of the timers' own work; the
// frame count per hour is reported as the signature of that behaviour.
#include <benchmark/benchmark.h>

#include "app/app_context.h"
#include "app/scene_registry.h"
#include "engine/clock.h"
#include "engine/engine.h"

namespace {

void BM_IdleMenuForOneHour(benchmark::State& state) {
    app::AppContext context;
    engine::VirtualClock clock;
    engine::Engine engine(clock);
    app::RegisterScenes(engine, context);
    engine.Scenes().Load(0);
    if (!engine.RunUntil([&] { return engine.Scenes().ActiveIndex() == 1; }, 10)) {
        state.SkipWithError("the menu did not load");
        return;
    }
    uint64_t frames = 0;
    for (auto _ : state) {
        uint64_t before = engine.FrameCount();
        engine.RunFor(3600);
        frames = engine.FrameCount() - before;
    }
    state.counters["frames_per_hour"] = static_cast<double>(frames);
    state.counters["scene"] = engine.Scenes().ActiveIndex();
}
BENCHMARK(BM_IdleMenuForOneHour)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
