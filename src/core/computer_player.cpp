/*
 * Picks a move for a seat that no person plays by testing its tokens against the held dice values.
 * Both functions only read the model and return an AiChoice, so nothing moves until the caller
 * acts on it. The result is None when no value is held, and Drop with token -1 when values are
 * held but no token can use the one considered.
 */
#include "core/computer_player.h"

#include <array>

#include "core/match_model.h"

namespace core {

AiChoice ChooseComputerMove(const MatchModel& model, int seat, const std::vector<int>& held) {
    AiChoice choice;
    if (held.empty()) {
        return choice;
    }
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const TokenState& p = model.Token(seat, t);
        for (size_t i = 0; i < held.size(); ++i) {
            int v = held[i];
            // Yard tokens and moves past the last loop square are skipped first, so IsCanKill is
            // asked only about squares up to kLastLoopIndex.
            if (!p.IsActive || p.Index + v > kLastLoopIndex) {
                continue;
            }
            if (p.IsWalk(v) && model.IsCanKill(seat, p.Index + v)) {
                choice = {AiChoice::Capture, t, i};
            }
        }
    }
    if (choice.stage != AiChoice::None) {
        return choice;
    }
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const TokenState& p = model.Token(seat, t);
        for (size_t i = 0; i < held.size(); ++i) {
            if (!p.IsActive && p.IsWalk(held[i])) {
                choice = {AiChoice::Enter, t, i};
            }
        }
    }
    if (choice.stage != AiChoice::None) {
        return choice;
    }
    // No yard token can use a held value by now, or Enter would have been returned, so a token
    // that passes IsWalk below is already active.
    int v = held.front();
    int best = -1;
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const TokenState& p = model.Token(seat, t);
        // The best < 0 test comes first so that Token is not asked for index -1. The strict
        // comparison keeps the lower-numbered token on a tie: with indexes 5, 9, 9 and all able to
        // walk, token 1 is chosen.
        if (p.IsWalk(v) && (best < 0 || p.Index > model.Token(seat, best).Index)) {
            best = t;
        }
    }
    if (best < 0) {
        return {AiChoice::Drop, -1, 0};
    }
    return {AiChoice::Advance, best, 0};
}

AiChoice ChooseRandomMove(const MatchModel& model, int seat, const std::vector<int>& held,
                          DiceSource& chance) {
    if (held.empty()) {
        return {};
    }
    // At most three held values: the pairs fit on the stack.
    std::array<AiChoice, kTokensPerSeat * kMaxHeldValues> legal;
    size_t n = 0;
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const TokenState& p = model.Token(seat, t);
        for (size_t i = 0; i < held.size() && i < kMaxHeldValues; ++i) {
            if (p.IsWalk(held[i])) {
                legal[n++] = {p.IsActive ? AiChoice::Advance : AiChoice::Enter, t, i};
            }
        }
    }
    // Pick needs n above 0, so this return must come first; it also leaves the chance undrawn.
    if (n == 0) {
        return {AiChoice::Drop, -1, 0};
    }
    return legal[chance.Pick(n)];
}

}  // namespace core
