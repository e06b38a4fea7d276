#pragma once

#include <array>
#include <cstdint>

#include <nlohmann/json.hpp>

namespace core {

// One change of a match's rules state, as the match model makes it. The fields are small
// integers in a fixed order per kind (see FieldNames); a winner carries the count of listed seats,
// the seats, then the number of turns played.
struct MatchEvent {
    enum Kind : int32_t {
        Turn = 1,  // seat, turn number
        Roll,      // seat, value
        Move,      // seat, token, from, to, value (from -1: out of the yard)
        Capture,   // seat, victim seat, victim token, victim's path index
        Home,      // seat, token
        Forfeit,   // seat (three sixes)
        Timeout,   // seat, lives before
        Skip,      // seat, lives before
        Life,      // seat, lives left
        Retire,    // seat
        Winner,    // count, seats..., turns
        Finished,  // seat (a seat reported as finished by the server)
    };
    Kind kind = Turn;
    std::array<int32_t, 6> fields{};
    int count = 0;

    // The trace's name of the event ("turn", "roll", "move", ...).
    const char* Name() const;
    // The trace's fields: {"seat": 0, "value": 6}, or for a winner {"seats": [...], "turns": n}.
    nlohmann::json Fields() const;
};

// FNV-1a (64 bit) over 32-bit words: each event folds its kind and then its fields. Two runs agree
// on it exactly when they made the same rule changes in the same order (barring a 64-bit
// collision); timing and art do not enter it.
class MatchSignature {
  public:
    static constexpr uint64_t kOffset = 0xcbf29ce484222325ull;
    void Add(const MatchEvent& event);
    // Folds another signature in, low word first (a run of several matches).
    void AddSignature(uint64_t other);
    uint64_t Value() const { return hash_; }

  private:
    void Fold(uint32_t word) { hash_ = (hash_ ^ word) * 0x100000001b3ull; }
    uint64_t hash_ = kOffset;
};

}  // namespace core
