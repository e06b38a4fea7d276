#pragma once

#include <cstddef>
#include <random>
#include <vector>

namespace core {

class Board;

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
AiChoice ChooseComputerMove(const Board& board, int seat, const std::vector<int>& held);

// A uniform choice among the seat's legal (token, value) pairs; drops the first value when there
// is none. The yardstick the computer is measured against.
AiChoice ChooseRandomMove(const Board& board, int seat, const std::vector<int>& held,
                          std::mt19937_64& rng);

}  // namespace core
