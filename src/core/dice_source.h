#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <random>
#include <vector>

namespace core {

// The chance of one match: its die throws and the choices of seats that play at random. Seeded,
// so a seed replays a match exactly; nothing cosmetic (roll frames, art) ever draws from it.
class DiceSource {
  public:
    // Seed 0 takes a seed from the device's random source.
    explicit DiceSource(uint64_t seed = 0, std::vector<int> scripted = {});

    // The next throw: a scripted value while any are left, else ExpactedDice while TestingDice
    // is set, else uniform 1-6.
    int Roll();
    // A uniform index below n (n > 0).
    size_t Pick(size_t n);

    bool TestingDice = false;
    int ExpactedDice = 1;

  private:
    std::mt19937_64 rng_;
    std::deque<int> scripted_;
};

}  // namespace core
