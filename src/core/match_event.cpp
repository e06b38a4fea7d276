/*
 * Turns match events into names and JSON, and folds them into a signature. An event holds plain
 * numbers whose meaning depends on its kind, so the cases in Fields must agree with the order in
 * which those numbers were filled in.
 */
#include "core/match_event.h"

namespace core {

const char* MatchEvent::Name() const {
    switch (kind) {
        case Turn:
            return "turn";
        case Roll:
            return "roll";
        case Move:
            return "move";
        case Capture:
            return "capture";
        case Home:
            return "home";
        case Forfeit:
            return "forfeit";
        case Timeout:
            return "timeout";
        case Skip:
            return "skip";
        case Life:
            return "life";
        case Retire:
            return "retire";
        case Winner:
            return "winner";
        case Finished:
            return "finished";
    }
    return "event";
}

nlohmann::json MatchEvent::Fields() const {
    auto f = [this](size_t i) { return fields[i]; };
    switch (kind) {
        case Turn:
            return {{"seat", f(0)}, {"turn", f(1)}};
        case Roll:
            return {{"seat", f(0)}, {"value", f(1)}};
        case Move:
            return {{"seat", f(0)}, {"token", f(1)}, {"from", f(2)}, {"to", f(3)}, {"value", f(4)}};
        case Capture:
            return {{"seat", f(0)}, {"victimSeat", f(1)}, {"victimToken", f(2)}, {"square", f(3)}};
        case Home:
            return {{"seat", f(0)}, {"token", f(1)}};
        case Timeout:
        case Skip:
        case Life:
            return {{"seat", f(0)}, {"life", f(1)}};
        case Winner: {
            // The first number is how many seats won, then come the seats, then the turn count: 2,
            // 0, 3, 41 gives seats [0, 3] and turns 41.
            nlohmann::json seats = nlohmann::json::array();
            for (int i = 0; i < fields[0]; ++i) {
                seats.push_back(f(static_cast<size_t>(1 + i)));
            }
            return {{"seats", seats}, {"turns", f(static_cast<size_t>(1 + fields[0]))}};
        }
        case Forfeit:
        case Retire:
        case Finished:
            break;
    }
    return {{"seat", f(0)}};
}

void MatchSignature::Add(const MatchEvent& event) {
    // The kind goes in ahead of the numbers, and just the first count fields are used, so unused
    // slots do not affect the signature.
    Fold(static_cast<uint32_t>(event.kind));
    for (int i = 0; i < event.count; ++i) {
        Fold(static_cast<uint32_t>(event.fields[static_cast<size_t>(i)]));
    }
}

void MatchSignature::AddSignature(uint64_t other) {
    // Fold takes 32 bits, so the low half goes in first and the high half second:
    // 0x0000000200000001 folds 1, then 2.
    Fold(static_cast<uint32_t>(other));
    Fold(static_cast<uint32_t>(other >> 32));
}

}  // namespace core
