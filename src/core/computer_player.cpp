#include "core/computer_player.h"

#include "core/board.h"

namespace core {

AiChoice ChooseComputerMove(const Board& board, int seat, const std::vector<int>& held) {
    AiChoice choice;
    if (held.empty()) {
        return choice;
    }
    const GameElements& g = *board.Game[static_cast<size_t>(seat)];
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const Player& p = g.Player[static_cast<size_t>(t)];
        for (size_t i = 0; i < held.size(); ++i) {
            int v = held[i];
            if (!p.IsActive || p.Index + v > kLastLoopIndex) {
                continue;
            }
            if (p.IsWalk(v) && board.IsCanKill(seat, *g.Way[static_cast<size_t>(p.Index + v)])) {
                choice = {AiChoice::Capture, t, i};
            }
        }
    }
    if (choice.stage != AiChoice::None) {
        return choice;
    }
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const Player& p = g.Player[static_cast<size_t>(t)];
        for (size_t i = 0; i < held.size(); ++i) {
            if (!p.IsActive && p.IsWalk(held[i])) {
                choice = {AiChoice::Enter, t, i};
            }
        }
    }
    if (choice.stage != AiChoice::None) {
        return choice;
    }
    int v = held.front();
    int best = -1;
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const Player& p = g.Player[static_cast<size_t>(t)];
        if (p.IsWalk(v) && (best < 0 || p.Index > g.Player[static_cast<size_t>(best)].Index)) {
            best = t;
        }
    }
    if (best < 0) {
        return {AiChoice::Drop, -1, 0};
    }
    return {AiChoice::Advance, best, 0};
}

AiChoice ChooseRandomMove(const Board& board, int seat, const std::vector<int>& held,
                          std::mt19937_64& rng) {
    if (held.empty()) {
        return {};
    }
    const GameElements& g = *board.Game[static_cast<size_t>(seat)];
    std::vector<AiChoice> legal;
    for (int t = 0; t < kTokensPerSeat; ++t) {
        const Player& p = g.Player[static_cast<size_t>(t)];
        for (size_t i = 0; i < held.size(); ++i) {
            if (p.IsWalk(held[i])) {
                legal.push_back({p.IsActive ? AiChoice::Advance : AiChoice::Enter, t, i});
            }
        }
    }
    if (legal.empty()) {
        return {AiChoice::Drop, -1, 0};
    }
    return legal[std::uniform_int_distribution<size_t>(0, legal.size() - 1)(rng)];
}

}  // namespace core
