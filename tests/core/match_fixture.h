#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/game_manager.h"
#include "core/token_node.h"
#include "engine/engine.h"
#include "engine/trace.h"

namespace coretest {

// A match screen on the virtual clock, built under the engine's scene layer.
struct MatchFixture : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    std::unique_ptr<core::GameManager> gm;

    core::GameManager& Start(core::GameManager::Options options) {
        if (options.seed == 0) {
            options.seed = 7;
        }
        gm = std::make_unique<core::GameManager>(engine, engine.SceneLayer(), options);
        return *gm;
    }
    static core::GameManager::Options Opts(core::GAMEMODE mode, int players,
                                           std::vector<int> dice = {}) {
        core::GameManager::Options o;
        o.mode = mode;
        o.noOfPlayer = players;
        o.scriptedDice = std::move(dice);
        return o;
    }
    // Runs until the match has reached its first turn (3.2 s of start sequence).
    void RunToFirstTurn() {
        engine.RunUntil([&] { return gm->TurnCount() >= 1; }, 10);
    }
    core::Player& Token(int seat, int k) { return gm->GetBoard().Token(seat, k); }
    // Puts a token straight onto a path square, as if it had walked there: in the match model and
    // on the board.
    void Place(int seat, int k, int index) {
        ASSERT_TRUE(gm->Model().SetToken(seat, k, index));
        core::Player& p = Token(seat, k);
        core::GridElement& sq =
            *gm->Game[static_cast<size_t>(seat)]->Way[static_cast<size_t>(index)];
        p.IsActive = true;
        p.Index = index;
        p.IsFinished = index == core::kHomeIndex;
        sq.Players.push_back(&p);
        core::Reparent(*p.view, *sq.node);
        gm->GetBoard().setChild.SetGridChild(sq);
    }
};

}  // namespace coretest
