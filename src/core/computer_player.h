#pragma once

#include <cstddef>
#include <vector>

namespace core {

class DiceSource;
class MatchModel;

// One pass of a computer seat over its held values: which token moves by which held value, or
// which value is dropped unused.
struct AiChoice {
    enum Stage { None, Capture, Enter, Advance, Drop };
    Stage stage = None;
    int token = -1;
    size_t valueIndex = 0;
    bool operator==(const AiChoice&) const = default;
};

// The computer's fixed order of preference: capture (the last qualifying token/value pair), then
// leave the yard (the last pair), then advance the most advanced token by the first held value
// (dropping that value when no token can use it).
AiChoice ChooseComputerMove(const MatchModel& model, int seat, const std::vector<int>& held);

// A uniform choice among the seat's legal (token, value) pairs, drawn from the match's own chance;
// drops the first value when there is none. The yardstick the computer is measured against.
AiChoice ChooseRandomMove(const MatchModel& model, int seat, const std::vector<int>& held,
                          DiceSource& chance);

}  // namespace core
