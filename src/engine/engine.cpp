/*
 * Runs the game as a series of frames, each moving the clock first and then running events, due
 * tasks, updates and a requested scene load, in that order. Drawing is a separate call. WantsFrame
 * ties the two kinds of clock together: it keeps a virtual clock from jumping and a real-time loop
 * from sleeping. RunFor and RunUntil repeat frames and pass their own end as the limit for a jump.
 */
#include "engine/engine.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "engine/painter.h"
#include "engine/sqlite_preference_store.h"

namespace engine {

namespace {
thread_local Engine* currentEngine = nullptr;
}

Engine::Exchange::Exchange(std::shared_ptr<std::atomic<int>> counter)
    : counter_(std::move(counter)) {
    // The counter is shared, so an exchange that outlives the engine can still count itself out.
    ++*counter_;
}

Engine::Exchange::~Exchange() {
    --*counter_;
}

Engine::Engine(Clock& clock)
    : clock_(clock),
      realClock_(dynamic_cast<RealClock*>(&clock)),
      scheduler_(clock),
      scenes_(*this),
      input_(root_),
      previous_(currentEngine) {
    root_.SetSize({kDesignWidth, kDesignHeight});
    sceneLayer_ = root_.Add<Node>("Scenes");
    overlayLayer_ = root_.Add<Node>("Overlay");
    toastLayer_ = root_.Add<Node>("Toasts");
    for (Node* layer : {sceneLayer_, overlayLayer_, toastLayer_}) {
        layer->SetSize({kDesignWidth, kDesignHeight});
    }
    toasts_ = std::make_unique<Toasts>(*toastLayer_);
    memoryPrefs_ = std::make_unique<MemoryPreferenceStore>();
    prefs_ = memoryPrefs_.get();
    // Engines can nest: the one that was current is kept in previous_ and becomes current again
    // when this one is destroyed.
    currentEngine = this;
}

Engine::~Engine() {
    // Scenes go first, then the app-wide objects and the remaining nodes, while the scheduler
    // still exists and Current() still returns this engine for code that runs during teardown.
    scenes_.Unload();
    appObjects_.Clear();
    root_.DestroyChildren();
    scheduler_.EmptyGraveyard();
    if (currentEngine == this) {
        currentEngine = previous_;
    }
}

Engine* Engine::Current() {
    return currentEngine;
}

void Engine::FitPortrait(Node& node, Vec2 area) {
    Vec2 size{kDesignWidth, kDesignHeight};
    // For a 1920 by 1080 area the scale is 0.5625, the width 607.5 and the left offset 656.25.
    // With a centred pivot the position becomes (420, -420), which puts the scaled node in the
    // middle.
    float s = std::min(area.x / size.x, area.y / size.y);
    Vec2 offset{(area.x - size.x * s) / 2, (area.y - size.y * s) / 2};
    // The node scales about its pivot: place it so that its scaled top-left lands on `offset`.
    Vec2 pivot{node.Pivot().x * size.x, node.Pivot().y * size.y};
    node.SetSize(size);
    node.SetScale({s, s});
    node.SetPosition({offset.x - pivot.x * (1 - s), offset.y - pivot.y * (1 - s)});
}

void Engine::SetLandscape(bool landscape) {
    Vec2 size =
        landscape ? Vec2{kLandscapeWidth, kLandscapeHeight} : Vec2{kDesignWidth, kDesignHeight};
    if (size == designSize_) {
        return;
    }
    designSize_ = size;
    Relayout();
}

void Engine::Relayout() {
    root_.SetSize(designSize_);
    sceneLayer_->SetSize(designSize_);
    FitPortrait(*overlayLayer_, designSize_);
    FitPortrait(*toastLayer_, designSize_);
    scenes_.Relayout(designSize_);
}

double Engine::AmbientNow() const {
    // At 0.99 seconds this gives 14/15, about 0.933, and it stays there until the next step at
    // 1.0.
    return std::floor(clock_.Now() * kAmbientStepsPerSecond) / kAmbientStepsPerSecond;
}

bool Engine::WantsFrame() const {
    if (scheduler_.WantsFrame() || scenes_.LoadPending() || !events_.Empty()) {
        return true;
    }
    return std::any_of(updates_.begin(), updates_.end(),
                       [](const auto& u) { return u.second.everyFrame; });
}

std::optional<double> Engine::IdleSeconds() {
    if (WantsFrame() || scheduler_.LiveTweens() > 0) {
        return 0.0;
    }
    auto deadline = scheduler_.NextDeadline();
    if (!deadline || clock_.TimeScale() <= 0) {
        return std::nullopt;
    }
    // Converts game seconds to real ones: a timer 1 game second away at scale 2 is due in 0.5
    // seconds. An overdue timer gives 0.
    return std::max(0.0, *deadline - clock_.Now()) / clock_.TimeScale();
}

void Engine::Frame(std::optional<double> jumpLimit) {
    ++frames_;
    if (RealClock* real = realClock_) {
        clock_.Advance(real->SampleRealDelta());
    } else {
        // Any clock that is not a RealClock is taken to be a VirtualClock, so a third kind would
        // need its own branch here.
        double step = static_cast<VirtualClock&>(clock_).FrameStep();
        if (WantsFrame()) {
            clock_.Advance(step);
        } else if (inFlight_->load() > 0) {
            // Something is on the wire: let real time pass so the answer can arrive before any
            // game-time watchdog expires.
            double before = MonotonicSeconds();
            // Waits at most one frame step, 16 ms at the default rate, and then advances by the
            // time that really passed.
            events_.WaitForEvent(std::chrono::milliseconds(static_cast<int>(step * 1000)));
            clock_.Advance(MonotonicSeconds() - before);
        } else if (auto deadline = scheduler_.NextDeadline(); deadline && clock_.TimeScale() > 0) {
            double target = std::max(*deadline, clock_.Now());
            if (jumpLimit) {
                target = std::min(target, *jumpLimit);
            }
            clock_.AdvanceTo(target);
        } else if (jumpLimit && clock_.TimeScale() > 0) {
            // Nothing is due before the caller's limit, so nothing can happen until then.
            clock_.AdvanceTo(std::max(*jumpLimit, clock_.Now()));
        } else {
            clock_.Advance(step);
        }
        if (jumpLimit && clock_.Now() > *jumpLimit) {
            clock_.AdvanceTo(*jumpLimit);
        }
    }
    // Events run before timers, so an answer that has arrived is handled ahead of a timeout due in
    // the same frame.
    events_.Deliver();
    scheduler_.RunDue();
    double dt = clock_.DeltaTime();
    // Updates may add or remove updates while they run, so the loop walks a copy of the ids:
    // removed ones are skipped and new ones start next frame.
    std::vector<uint64_t> ids;
    ids.reserve(updates_.size());
    for (auto& entry : updates_) {
        ids.push_back(entry.first);
    }
    for (uint64_t id : ids) {
        auto it = updates_.find(id);
        if (it != updates_.end()) {
            // The function is copied because it may drop its own subscription, which erases the
            // entry it is stored in.
            auto fn = it->second.fn;
            fn(dt);
        }
    }
    scenes_.ApplyPendingLoad();
    trace_->Flush();
    scheduler_.EmptyGraveyard();
}

void Engine::RunFor(double seconds) {
    // In unscaled time: while game time stands still (a paused match) frames still pass.
    double target = clock_.Unscaled() + seconds;
    while (clock_.Unscaled() < target && !quit_) {
        // The limit is worked out anew each frame because the time scale may change: with 2
        // seconds left at scale 0.5 it lies 1 game second ahead.
        Frame(clock_.GameTimeAt(target));
    }
}

bool Engine::RunUntil(const std::function<bool()>& condition, double maxSeconds) {
    double target = clock_.Unscaled() + maxSeconds;
    // The condition is tested before the time limit, so one already met needs no frame and one met
    // by the last frame still counts.
    while (!condition()) {
        if (clock_.Unscaled() >= target || quit_) {
            return false;
        }
        Frame(clock_.GameTimeAt(target));
    }
    return true;
}

Subscription Engine::AddUpdate(std::function<void(double)> update, bool everyFrame) {
    // Ids are not reused, so an old subscription cannot erase a newer update; the ordered map runs
    // updates in the order they were added.
    uint64_t id = nextUpdate_++;
    updates_.emplace(id, Update{std::move(update), everyFrame});
    return Subscription(lifetime_, [this, id] { updates_.erase(id); });
}

void Engine::NotifyPause(bool paused) {
    onPause.Emit(paused);
}

void Engine::NotifyFocus(bool focused) {
    onFocus.Emit(focused);
}

void Engine::Draw(Painter& painter) {
    root_.DrawTree(painter);
}

}  // namespace engine
