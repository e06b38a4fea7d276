#include "engine/scene_manager.h"

#include <spdlog/spdlog.h>

#include "engine/engine.h"

namespace engine {

Scene::~Scene() {
    tasks_.StopAll();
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
    onSceneLoaded.Emit(index);
}

}  // namespace engine
