#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/node.h"
#include "engine/signal.h"
#include "engine/task_scope.h"

namespace engine {

class Engine;

// What one loaded scene owns: its widget root, its controllers (any object) and a task scope.
// Everything is destroyed when another scene is loaded: tasks first, then controllers (newest
// first), then widgets.
class Scene {
  public:
    Scene(int buildIndex, Node* root) : buildIndex_(buildIndex), root_(root) {}
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int BuildIndex() const { return buildIndex_; }
    Node& Root() const { return *root_; }
    TaskScope& Tasks() { return tasks_; }
    // A scene that can use a landscape canvas lays itself out for the canvas size it is given
    // (also at once, and again whenever the window changes shape); without one the scene keeps
    // its portrait layout, fitted into the canvas.
    using Layout = std::function<void(Vec2 canvas)>;
    void SetLayout(Layout layout);

    template <typename T>
    T* Own(std::unique_ptr<T> object) {
        T* raw = object.get();
        objects_.push_back(
            std::shared_ptr<void>(object.release(), [](void* p) { delete static_cast<T*>(p); }));
        return raw;
    }

  private:
    friend class SceneManager;
    void ApplyLayout(Vec2 canvas);
    int buildIndex_;
    Node* root_;
    Layout layout_;
    Vec2 canvas_{0, 0};
    TaskScope tasks_;
    std::vector<std::shared_ptr<void>> objects_;
};

// Scenes by build index (0 start-up, 1 menu, 2 offline board, 3 online board). Load() asks for a
// scene; the switch happens between frames, never inside the caller's stack.
class SceneManager {
  public:
    using Builder = std::function<void(Engine&, Scene&)>;

    explicit SceneManager(Engine& engine) : engine_(engine) {}
    ~SceneManager();

    void Register(int buildIndex, Builder builder);
    void Load(int buildIndex);
    bool LoadPending() const { return pending_.has_value(); }
    // Performs a requested load; called by the frame loop.
    void ApplyPendingLoad();
    void Unload();
    // Lays the active scene out for a new canvas size.
    void Relayout(Vec2 canvas);

    Scene* Active() const { return active_.get(); }
    int ActiveIndex() const { return active_ ? active_->BuildIndex() : -1; }
    // Runs after each scene has been built, with its index.
    Signal<int> onSceneLoaded;

  private:
    Engine& engine_;
    std::vector<Builder> builders_;
    std::optional<int> pending_;
    std::unique_ptr<Scene> active_;
};

}  // namespace engine
