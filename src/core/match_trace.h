#pragma once

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/trace.h"

namespace core {

// Writes a game event to the trace of the running engine; the fields are built only when the
// trace goes somewhere, so a simulation without --trace pays nothing for it.
template <typename Fields>
void TraceEvent(const char* event, Fields&& fields) {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr) {
        return;
    }
    engine::Trace& trace = engine->GetTrace();
    if (trace.Active()) {
        trace.Write(event, nlohmann::json(fields()));
    }
}

}  // namespace core
