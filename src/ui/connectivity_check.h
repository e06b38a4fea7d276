#pragma once

namespace engine {
class Engine;
}

namespace ui {

// What the loading indicator hands over to when a wait produced no answer: the connectivity
// watcher, which lives in the platform layer above this one and registers itself here when it
// becomes the app's instance.
class ConnectivityCheck {
  public:
    virtual ~ConnectivityCheck() = default;
    virtual void Show() = 0;

    // The check registered with this engine, or null.
    static ConnectivityCheck* Of(engine::Engine& engine);
    static void Register(engine::Engine& engine, ConnectivityCheck* check);
    // Clears the registration if it is still `check`.
    static void Unregister(engine::Engine& engine, ConnectivityCheck* check);
};

}  // namespace ui
