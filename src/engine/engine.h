#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app_objects.h"
#include "engine/audio_output.h"
#include "engine/clock.h"
#include "engine/device_info.h"
#include "engine/device_services.h"
#include "engine/event_queue.h"
#include "engine/image_store.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/preference_store.h"
#include "engine/scene_manager.h"
#include "engine/scheduler.h"
#include "engine/signal.h"
#include "engine/subscription.h"
#include "engine/toasts.h"
#include "engine/trace.h"

namespace engine {

class Painter;

// The frame loop and everything a frame touches. One frame: advance the clock; deliver queued
// network events in arrival order; resume due tasks and timers; run per-frame updates; apply a
// requested scene load; draw. On the virtual clock a frame in which nothing waits for a frame
// jumps straight to the next deadline, unless a network exchange is still in flight.
class Engine {
  public:
    // Screens are laid out on a portrait canvas of this size.
    static constexpr float kDesignWidth = 1080;
    static constexpr float kDesignHeight = 1920;
    // A window wider than tall gets a landscape canvas of this size instead: scenes that have a
    // landscape layout use all of it, the rest (and the overlays) are fitted into it, centred.
    static constexpr float kLandscapeWidth = 1920;
    static constexpr float kLandscapeHeight = 1080;

    explicit Engine(Clock& clock);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of the logic thread.
    static Engine* Current();

    Clock& GetClock() { return clock_; }
    double Now() const { return clock_.Now(); }
    // Pulses that only say "your turn" or "tap me" step this many times a second, not every
    // frame: most frames then put the same picture on the screen, and a window that skips
    // unchanged frames draws a quarter of them. What the player follows (a roll, a walk, a
    // tween) stays on Now().
    static constexpr double kAmbientStepsPerSecond = 15;
    // Now() on the coarser clock of those pulses: the start of the current step.
    double AmbientNow() const;
    Scheduler& GetScheduler() { return scheduler_; }
    EventQueue& Events() { return events_; }
    SceneManager& Scenes() { return scenes_; }
    AppObjects& AppWide() { return appObjects_; }
    Input& GetInput() { return input_; }
    Toasts& GetToasts() { return *toasts_; }
    ImageStore& Images() { return images_; }

    // Services plugged in by the front-end (window or headless); the defaults do nothing, or
    // keep preferences in memory, so an engine in a test works as it is.
    AudioOutput& Audio() { return *audio_; }
    void SetAudio(AudioOutput* audio) { audio_ = audio ? audio : &nullAudio_; }
    DeviceServices& Device() { return *device_; }
    void SetDevice(DeviceServices* device) { device_ = device ? device : &nullDevice_; }
    PreferenceStore& Prefs() { return *prefs_; }
    void SetPrefs(PreferenceStore* prefs) { prefs_ = prefs ? prefs : memoryPrefs_.get(); }
    // What the device tells about itself (its one identifier among it); empty until the
    // application context plugs in the real one.
    const engine::DeviceInfo& DeviceInformation() const { return *deviceInfo_; }
    void SetDeviceInformation(const engine::DeviceInfo* info) {
        deviceInfo_ = info ? info : &noDeviceInfo_;
    }
    // The game-event trace of this run; a closed one (writing nothing) by default.
    Trace& GetTrace() { return *trace_; }
    void SetTrace(Trace* trace) { trace_ = trace ? trace : &noTrace_; }
    // The directory for the preference store and downloads.
    const std::string& DataDir() const { return dataDir_; }
    void SetDataDir(std::string dir) { dataDir_ = std::move(dir); }

    // The canvas the window shows: portrait, or landscape for a window wider than tall.
    Vec2 DesignSize() const { return designSize_; }
    bool Landscape() const { return designSize_.x > designSize_.y; }
    // Picks the canvas for a window of that shape and lays the screen out again.
    void SetLandscape(bool landscape);
    // Fits a node laid out for the portrait canvas into `area`, scaled to fit and centred.
    static void FitPortrait(Node& node, Vec2 area);

    // Screen root with three layers, bottom to top: scene, app-wide overlays, toasts.
    Node& Root() { return root_; }
    Node& SceneLayer() { return *sceneLayer_; }
    Node& OverlayLayer() { return *overlayLayer_; }

    void Frame(std::optional<double> jumpLimit = std::nullopt);
    // Runs frames until `seconds` of game time have passed.
    void RunFor(double seconds);
    // Runs frames until the condition holds or `maxSeconds` of game time have passed.
    bool RunUntil(const std::function<bool()>& condition, double maxSeconds);
    uint64_t FrameCount() const { return frames_; }
    // Real seconds a frame loop may sleep before the next frame has work: 0 while something needs
    // frames (a tween, a task waiting a frame, a per-frame update, a queued event, a scene load),
    // the time to the next timer otherwise, nothing when no timer is set (or time stands still).
    // Events posted by other threads wake the loop through Events().SetWakeUp.
    std::optional<double> IdleSeconds();

    void RequestQuit(int exitCode = 0) {
        quit_ = true;
        exitCode_ = exitCode;
    }
    bool QuitRequested() const { return quit_; }
    int ExitCode() const { return exitCode_; }

    // Per-frame work. `everyFrame` marks work that needs frames to happen (on the virtual clock
    // it stops the skipping); otherwise it runs in whatever frames happen anyway.
    Subscription AddUpdate(std::function<void(double deltaTime)> update, bool everyFrame = true);

    // A network exchange in flight; while any is alive the virtual clock does not jump.
    class Exchange {
      public:
        explicit Exchange(std::shared_ptr<std::atomic<int>> counter);
        ~Exchange();
        Exchange(const Exchange&) = delete;
        Exchange& operator=(const Exchange&) = delete;

      private:
        std::shared_ptr<std::atomic<int>> counter_;
    };
    std::unique_ptr<Exchange> BeginExchange() { return std::make_unique<Exchange>(inFlight_); }
    int ExchangesInFlight() const { return inFlight_->load(); }

    // The app's pause and focus notifications (going to the background and back).
    Signal<bool> onPause;
    Signal<bool> onFocus;
    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);

    void Draw(Painter& painter);

  private:
    bool WantsFrame() const;
    void Relayout();

    Clock& clock_;
    // The clock when it is the real one (looked up once, not every frame).
    RealClock* realClock_;
    Scheduler scheduler_;
    EventQueue events_;
    Node root_{""};
    Node* sceneLayer_;
    Node* overlayLayer_;
    Node* toastLayer_;
    Vec2 designSize_{kDesignWidth, kDesignHeight};
    AppObjects appObjects_;
    SceneManager scenes_;
    Input input_;
    std::unique_ptr<Toasts> toasts_;
    ImageStore images_;
    NullAudioOutput nullAudio_;
    AudioOutput* audio_ = &nullAudio_;
    RecordingDeviceServices nullDevice_;
    DeviceServices* device_ = &nullDevice_;
    std::unique_ptr<PreferenceStore> memoryPrefs_;
    PreferenceStore* prefs_;
    std::string dataDir_ = ".";
    engine::DeviceInfo noDeviceInfo_;
    const engine::DeviceInfo* deviceInfo_ = &noDeviceInfo_;
    Trace noTrace_;
    Trace* trace_ = &noTrace_;
    struct Update {
        std::function<void(double)> fn;
        bool everyFrame;
    };
    std::map<uint64_t, Update> updates_;
    uint64_t nextUpdate_ = 1;
    SubscriptionLifetime lifetime_ = MakeSubscriptionLifetime();
    std::shared_ptr<std::atomic<int>> inFlight_ = std::make_shared<std::atomic<int>>(0);
    uint64_t frames_ = 0;
    bool quit_ = false;
    int exitCode_ = 0;
    Engine* previous_;
};

}  // namespace engine
