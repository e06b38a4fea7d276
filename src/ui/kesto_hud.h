#pragma once

#include <string>

#include "engine/task_scope.h"

namespace engine {
class Engine;
class Image;
class Node;
class Text;
}  // namespace engine

namespace ui {

// The app's blocking loading indicator: a modal panel with a turning progress ring and a short
// message, shown while a request or a scene change is in progress. The plain ShowHud guards its
// wait with a watchdog: after 30 s it says "Failed", a second later it hides itself and hands
// over to the connectivity check, so a request that never answers cannot block the screen.
class KestoHud {
  public:
    static constexpr double kWatchdogSeconds = 30;
    static constexpr double kFailedSeconds = 1;
    static constexpr float kCardHeight = 480;
    // The second line's box holds eight wrapped lines of its size, below the title.
    static constexpr float kExtraHeight = 340;
    static constexpr float kCardHeightWithExtra = 760;

    // Offers a new indicator to the engine's app-wide objects; the first one stays for the whole
    // run and a later one removes itself (with its widgets). Returns the instance.
    static KestoHud& Create(engine::Engine& engine);
    // The instance of the current engine, or null before one was created.
    static KestoHud* Instance();

    explicit KestoHud(engine::Engine& engine);
    ~KestoHud();
    KestoHud(const KestoHud&) = delete;
    KestoHud& operator=(const KestoHud&) = delete;

    // Shows the panel with the message and (re)starts the watchdog.
    void ShowHud(const std::string& message);
    // Shows the panel without a watchdog (it stays until hidden), with an optional second line.
    void ShowHud(const std::string& message, bool showExtra, const std::string& extra);
    void HudHide();
    void HudHideSuccess();
    void HudHideFailed();

    bool IsShown() const;
    bool WatchdogRunning() const { return tasks_.IsRunning(watchdog_); }

    // The widgets, named as the fields (the ring's node is "HudLoader": the start screen has
    // its own "Loader").
    engine::Node* Hud = nullptr;
    engine::Text* HudMessage = nullptr;
    engine::Image* Loader = nullptr;
    engine::Text* extraMessage = nullptr;

  private:
    void StartSweep(double seconds);
    void FitCard(bool withExtra);
    void StopWatchdog();
    engine::Task Watchdog();

    engine::Engine& engine_;
    engine::Node* root_ = nullptr;
    engine::Node* card_ = nullptr;
    engine::TaskScope tasks_;
    engine::TaskHandle watchdog_;
};

}  // namespace ui
