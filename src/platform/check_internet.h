#pragma once

#include <memory>

#include "engine/task_scope.h"
#include "ui/connectivity_check.h"

namespace engine {
class Button;
class Engine;
class Node;
class Text;
}  // namespace engine

namespace platform {

class Reachability;

// The app-wide connectivity watcher: polls reachability every 4 s and shows the no-connection
// panel while the network cannot be reached, everywhere except in the online match scene, which
// watches its own connection. The loading indicator's watchdog calls Show() when a request
// went unanswered. The same overlay carries the new-version and maintenance panels that the
// start-up's version check fills.
class CheckInternet final : public ui::ConnectivityCheck {
  public:
    static constexpr double kPollSeconds = 4;
    static constexpr double kTimeOutSeconds = 10;
    static constexpr int kStartScene = 0;
    static constexpr int kOnlineScene = 3;

    // Offers a new watcher to the engine's app-wide objects. The first one becomes the instance,
    // takes over the loading indicator's hand-over and starts polling; a later one removes
    // itself. Returns the instance.
    static CheckInternet& Create(engine::Engine& engine,
                                 std::unique_ptr<Reachability> reachability);
    // The instance of the current engine, or null before one was created.
    static CheckInternet* Instance();

    CheckInternet(engine::Engine& engine, std::unique_ptr<Reachability> reachability);
    ~CheckInternet() override;
    CheckInternet(const CheckInternet&) = delete;
    CheckInternet& operator=(const CheckInternet&) = delete;

    // A wait went unanswered: unless the panel shows already, run the time-out sequence.
    void Show() override;
    // Outside the start-up scene, shows the panel with its time-out sequence unless it shows.
    void Hide();
    void ShowOther(int id);
    // The panel's retry button: reload the start-up scene.
    void CheckInternetOK();

    bool IsShown() const;
    bool CheckInFlight() const { return checkInFlight_; }

    // The panels, by the names scripts use.
    engine::Node* NetfailedUI = nullptr;
    engine::Node* VersionUI = nullptr;
    engine::Node* UnderMaintanceUI = nullptr;
    engine::Text* txtUnderMaintMesssage = nullptr;
    // The new-version panel's update button; the start-up wires what it does.
    engine::Button* btnUpdate = nullptr;
    // The self-update's status line.
    engine::Text* TextDebug = nullptr;

  private:
    void StartPolling();
    void Poll();
    void ApplyAnswer(bool reachable);
    void ShowPanel();
    void HidePanel();
    engine::Task CheckNetContinue();
    engine::Task InternetTimeOut();
    void Build();

    engine::Engine& engine_;
    std::unique_ptr<Reachability> reachability_;
    engine::Node* root_ = nullptr;
    engine::TaskScope tasks_;
    bool checkInFlight_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace platform
