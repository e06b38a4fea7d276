/*
 * Hands out pooled tween controllers, sets one up for a node and takes it back again. controllers_
 * owns each controller for as long as this object lives, while pool and activeAnimationsTweens
 * hold plain pointers into it, so moving a controller between those two lists frees nothing.
 * DoAnimate takes a controller out and schedules its delayed start; DeactivateAndAddToPool undoes
 * both. The named curves are read during the first CacheAnimation2D call, so animationDataRoot has
 * to be set before it.
 */
#include "ui/animation_2d.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <spdlog/spdlog.h>
#include <nlohmann/json.hpp>

#include "engine/engine.h"

namespace ui {

namespace {

// A curve file: {"name": "...", "keys": [[time, value, inTangent, outTangent], ...]} for all
// three axes, or "x", "y" and "z" arrays of keys for each axis.
AnimationCurve ParseCurve(const nlohmann::json& keys) {
    std::vector<Keyframe> frames;
    for (const auto& k : keys) {
        // The throws here and below end up in LoadAnimationData, which skips the whole file.
        if (!k.is_array() || k.size() < 2) {
            throw std::runtime_error("a key needs at least a time and a value");
        }
        Keyframe frame{k.at(0).get<float>(), k.at(1).get<float>()};
        // A key of two or three numbers keeps the zero tangents of Keyframe, so the curve is flat
        // at that key; a lone third number is ignored.
        if (k.size() >= 4) {
            frame.inTangent = k.at(2).get<float>();
            frame.outTangent = k.at(3).get<float>();
        }
        frames.push_back(frame);
    }
    if (frames.empty()) {
        throw std::runtime_error("a curve needs keys");
    }
    return AnimationCurve(std::move(frames));
}

}  // namespace

Animation2D& Animation2D::Instance() {
    // Call this only while an engine is current, as the pointer is used straight away.
    engine::Engine* engine = engine::Engine::Current();
    if (auto* existing = engine->AppWide().Get<Animation2D>()) {
        return *existing;
    }
    return *engine->AppWide().Offer(std::make_unique<Animation2D>(*engine));
}

Animation2D::Animation2D(engine::Engine& engine) : engine_(engine) {}

Animation2D::~Animation2D() = default;

void Animation2D::CacheAnimation2D(int size) {
    if (tweenControllerPoolInitiated) {
        return;
    }
    tweenControllerPoolInitiated = true;
    // The limit holds for this first filling only: 50 becomes 30 and -5 becomes 0, but GetFromPool
    // still creates more controllers once the pool runs dry.
    int count = std::clamp(size, 0, kMaxCached);
    for (int i = 0; i < count; ++i) {
        pool.push_back(CreateNew());
    }
    LoadAnimationData();
}

// The new controller is in neither list yet; the caller decides where it goes. Counter is raised
// first, so names start at TweenController_1.
TweenController* Animation2D::CreateNew() {
    ++Counter;
    controllers_.push_back(
        std::make_unique<TweenController>(*this, "TweenController_" + std::to_string(Counter)));
    return controllers_.back().get();
}

TweenController* Animation2D::GetFromPool() {
    if (pool.empty()) {
        return CreateNew();
    }
    // Taken from the front and returned at the back, so the controller that has rested longest is
    // reused first.
    TweenController* controller = pool.front();
    pool.pop_front();
    return controller;
}

void Animation2D::DeactivateAndAddToPool(TweenController* controller) {
    // A second return of the same controller is ignored. If it stood in the pool twice, two
    // animations could be given the same controller and overwrite each other's settings.
    if (controller == nullptr || std::find(pool.begin(), pool.end(), controller) != pool.end()) {
        return;
    }
    controller->StopUpdate();
    pool.push_back(controller);
    controller->CancelDelayedStart();
    std::erase(activeAnimationsTweens, controller);
}

TweenController* Animation2D::DoAnimate(engine::Node& obj, Vec3 to, AnimationMode mode, bool repeat,
                                        float delay, const KestoAnimationCurve& curve,
                                        float timeLength, Vec3 deviation) {
    TweenController* c = GetFromPool();
    activeAnimationsTweens.push_back(c);
    c->objTransform = obj.Weak();
    c->To = to;
    c->animationMode = mode;
    c->Repeat = repeat;
    c->Delay = delay;
    c->aisAnimationCurve = curve;
    c->timeLength = timeLength;
    c->DeviationOfEachCoordinate = deviation;
    // A reused controller is halted before the new timer is stored in delayTimer_ below, so the
    // cancel can only concern an earlier start.
    c->StopUpdate();
    c->CancelDelayedStart();
    c->BuildWorkingCurve();
    // A length of 0.25 gives 4; a zero or negative length gives 0 instead of a division by zero.
    c->Inverse_timeLength = timeLength > 0 ? 1 / timeLength : 0;
    // A negative delay counts as 0. The callback may hold the bare pointer because returning a
    // controller to the pool does not destroy it.
    c->delayTimer_ =
        engine_.GetScheduler().After(std::max(0.0f, delay), [c] { c->DelayedStart(); });
    return c;
}

void Animation2D::StopAndRemoveAllAnimations(const engine::Node& obj) {
    // Works on a copy, since DeactivateAndAddToPool erases from activeAnimationsTweens and would
    // invalidate the loop's iterators.
    auto running = activeAnimationsTweens;
    for (TweenController* c : running) {
        if (engine::Node::Lock(c->objTransform) == &obj) {
            DeactivateAndAddToPool(c);
        }
    }
}

const KestoAnimationCurve* Animation2D::GetKestoAnimationCurveOfName(
    const std::string& name) const {
    auto it = predefinedCurves.find(name);
    // The pointer leads into the map, so it stays valid while other curves are added; loading the
    // same name again changes the curve behind it.
    return it == predefinedCurves.end() ? nullptr : &it->second;
}

void Animation2D::LoadAnimationData() {
    if (animationDataRoot.empty()) {
        return;
    }
    namespace fs = std::filesystem;
    fs::path folder = fs::path(animationDataRoot) / "KestoData" / "AnimationData";
    std::error_code ec;
    std::vector<fs::path> files;
    // With the error code, a folder that is missing or cannot be opened ends the loop with no
    // files instead of throwing.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_regular_file()) {
            files.push_back(it->path());
        }
    }
    // Directory order is unspecified. Sorting settles which file wins when two carry the same
    // name: the last by path.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        try {
            std::ifstream in(file);
            auto data = nlohmann::json::parse(in);
            std::string name = data.at("name").get<std::string>();
            KestoAnimationCurve curve;
            if (data.contains("keys")) {
                curve = KestoAnimationCurve(ParseCurve(data.at("keys")));
            } else {
                curve.Curve_X = ParseCurve(data.at("x"));
                curve.Curve_Y = ParseCurve(data.at("y"));
                curve.Curve_Z = ParseCurve(data.at("z"));
            }
            // Stored only after every part has been parsed, so a file that fails halfway leaves no
            // partial curve behind.
            predefinedCurves[name] = std::move(curve);
        } catch (const std::exception& e) {
            spdlog::warn("animation data {} skipped: {}", file.filename().string(), e.what());
        }
    }
}

}  // namespace ui
