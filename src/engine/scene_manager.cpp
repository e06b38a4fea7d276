/*
 * Builds, lays out and tears down scenes, with at most one held as active. Load only records an
 * index; ApplyPendingLoad destroys the old scene, creates a root node, runs the registered
 * builder, applies the layout and then emits the signal.
 */
#include "engine/scene_manager.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace engine {

Scene::~Scene() {
    tasks_.StopAll();
    // Popped one by one because a vector does not promise the order in which it destroys its
    // elements.
    while (!objects_.empty()) {
        objects_.pop_back();
    }
    if (Node* parent = root_->Parent()) {
        parent->DestroyChild(root_);
    }
}

SceneManager::~SceneManager() {
    Unload();
}

void SceneManager::Register(int buildIndex, Builder builder) {
    if (buildIndex >= static_cast<int>(builders_.size())) {
        // Skipped indices get empty builders, which ApplyPendingLoad refuses.
        builders_.resize(static_cast<size_t>(buildIndex) + 1);
    }
    builders_[static_cast<size_t>(buildIndex)] = std::move(builder);
}

void SceneManager::Load(int buildIndex) {
    pending_ = buildIndex;
}

void SceneManager::Unload() {
    active_.reset();
}

void SceneManager::ApplyPendingLoad() {
    if (!pending_) {
        return;
    }
    int index = *pending_;
    // Cleared before the builder runs, so a Load() made while building stays pending for the next
    // call.
    pending_.reset();
    if (index < 0 || index >= static_cast<int>(builders_.size()) ||
        !builders_[static_cast<size_t>(index)]) {
        spdlog::error("scene {} is not registered", index);
        return;
    }
    active_.reset();
    Node* root = engine_.SceneLayer().Add<Node>("Scene" + std::to_string(index));
    root->SetSize({Engine::kDesignWidth, Engine::kDesignHeight});
    active_ = std::make_unique<Scene>(index, root);
    builders_[static_cast<size_t>(index)](engine_, *active_);
    active_->ApplyLayout(engine_.DesignSize());
    onSceneLoaded.Emit(index);
}

void Scene::SetLayout(Layout layout) {
    layout_ = std::move(layout);
    // Zero width means no canvas yet: a layout set by the builder waits for the ApplyLayout call
    // that follows it.
    if (canvas_.x > 0) {
        Vec2 canvas = canvas_;
        canvas_ = {0, 0};
        ApplyLayout(canvas);
    }
}

void Scene::ApplyLayout(Vec2 canvas) {
    canvas_ = canvas;
    if (layout_) {
        root_->SetScale({1, 1});
        root_->SetPosition({0, 0});
        root_->SetSize(canvas);
        layout_(canvas);
    } else {
        Engine::FitPortrait(*root_, canvas);
    }
}

void SceneManager::Relayout(Vec2 canvas) {
    if (active_) {
        active_->ApplyLayout(canvas);
    }
}

}  // namespace engine
