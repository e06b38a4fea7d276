#include "core/dice_source.h"

#include <algorithm>

namespace core {

DiceSource::DiceSource(uint64_t seed, std::vector<int> scripted)
    : rng_(seed != 0 ? seed : std::random_device{}()),
      scripted_(scripted.begin(), scripted.end()) {}

int DiceSource::Roll() {
    int value = 0;
    if (!scripted_.empty()) {
        value = std::clamp(scripted_.front(), 1, 6);
        scripted_.pop_front();
    } else if (TestingDice) {
        value = ExpactedDice;
    } else {
        value = std::uniform_int_distribution<int>(1, 6)(rng_);
    }
    // Every throw also takes the draw that earlier builds spent on the first roll frame, so a seed
    // recorded before the roll frames got their own source still replays the same match.
    std::uniform_int_distribution<int>(0, 5)(rng_);
    return value;
}

size_t DiceSource::Pick(size_t n) {
    return std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
}

}  // namespace core
