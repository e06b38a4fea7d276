#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "core/match_model.h"

namespace coretest {

// A token placement: seat, token, path index on that seat's own path (56 = finished).
struct At {
    int seat;
    int token;
    int index;
};

// A started match model with the tokens placed.
inline core::MatchModel Arranged(int players, const std::vector<At>& tokens) {
    core::MatchModel m(players);
    m.StartMatch();
    for (const At& a : tokens) {
        EXPECT_TRUE(m.SetToken(a.seat, a.token, a.index));
    }
    return m;
}

}  // namespace coretest
