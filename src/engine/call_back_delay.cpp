/*
 * Hands delayed actions to the current engine's scheduler through one object, which is created on
 * first use and from then on owned by the engine's app-wide store.
 */
#include "engine/call_back_delay.h"

#include <memory>

#include "engine/engine.h"
#include "engine/scheduler.h"

namespace engine {

CallBackDelay& CallBackDelay::Instace() {
    Engine* engine = Engine::Current();
    if (auto* existing = engine->AppWide().Get<CallBackDelay>()) {
        return *existing;
    }
    return *engine->AppWide().Offer(std::make_unique<CallBackDelay>(engine->GetScheduler()));
}

void CallBackDelay::LateCall(double seconds, std::function<void()> action) {
    scheduler_.After(seconds, std::move(action));
}

}  // namespace engine
