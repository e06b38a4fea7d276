#pragma once

#include <nlohmann/json.hpp>

#include "engine/trace.h"

namespace core {

// Writes a game event to the trace; the fields are built only when the trace goes somewhere, so
// a simulation without --trace pays nothing for it.
template <typename Fields>
void TraceEvent(const char* event, Fields&& fields) {
    engine::Trace& trace = engine::Trace::Instance();
    if (trace.Active()) {
        trace.Write(event, nlohmann::json(fields()));
    }
}

}  // namespace core
