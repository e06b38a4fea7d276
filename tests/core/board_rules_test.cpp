#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/token_node.h"
#include "engine/engine.h"

using namespace core;

namespace {

struct BoardTest : ::testing::Test {
    engine::VirtualClock clock;
    engine::Engine engine{clock};
    engine::Node layer{"layer"};
    MatchModel model;
    Board board{layer, 72, model};

    BoardTest() { layer.SetSize({1080, 1080}); }

    GridElement& Sq(int seat, int index) {
        return *board.Game[static_cast<size_t>(seat)]->Way[static_cast<size_t>(index)];
    }
    // Stands token k of a seat on the square (list and node), in arrival order.
    void Put(int seat, int k, GridElement& square) {
        Player& p = board.Token(seat, k);
        p.IsActive = true;
        square.Players.push_back(&p);
        Reparent(*p.view, *square.node);
    }
};

TEST_F(BoardTest, PathsShareTheLoopAtOffsetsOf13) {
    std::set<const GridElement*> homes;
    for (int s = 0; s < kSeats; ++s) {
        for (int i = 0; i <= 50; ++i) {
            EXPECT_EQ(&Sq(s, i), &board.LoopSquare((i + 13 * s) % 52));
            // The match model names the same square.
            EXPECT_EQ(&Sq(s, i), &board.LoopSquare(LoopSquareOf(s, i)));
            EXPECT_EQ(Sq(s, i).CheckPoint, ISAtCheckPoint(i)) << s << "/" << i;
            // The same square seen from the next seat's path.
            if (i >= 13) {
                EXPECT_EQ(&Sq(s, i), &Sq((s + 1) % 4, i - 13));
            }
        }
        for (int i = 51; i <= 56; ++i) {
            EXPECT_TRUE(Sq(s, i).CheckPoint);
            EXPECT_TRUE(homes.insert(&Sq(s, i)).second) << "home squares are never shared";
        }
        // The loop square just before the start square is not on the seat's own path.
        for (int i = 0; i <= 56; ++i) {
            EXPECT_NE(&Sq(s, i), &board.LoopSquare((13 * s + 51) % 52));
        }
    }
    // Each step of a path goes to a neighbouring cell (a diagonal at the arms' corners).
    for (int s = 0; s < kSeats; ++s) {
        for (int i = 0; i < 55; ++i) {
            engine::Vec2 d = Sq(s, i + 1).Center() - Sq(s, i).Center();
            EXPECT_LE(std::abs(d.x), 72.5f) << s << "/" << i;
            EXPECT_LE(std::abs(d.y), 72.5f) << s << "/" << i;
            EXPECT_GT(std::abs(d.x) + std::abs(d.y), 70.0f) << s << "/" << i;
        }
    }
}

TEST_F(BoardTest, CaptureRules) {
    struct Case {
        const char* name;
        std::vector<int> seatsOnSquare;  // arrival order
        int mover;
        int index;  // on the mover's path
        bool canKill;
        int victimSeat;  // -1: nothing captured
    };
    const Case cases[] = {
        {"lone opponent", {2}, 0, 16, true, 2},
        {"one of seats 1 and 3: the highest seat", {1, 3}, 0, 16, true, 3},
        {"highest lone seat, arrival order reversed", {3, 1}, 0, 16, true, 3},
        {"two of one seat protect each other", {1, 1}, 0, 16, false, -1},
        {"two of one seat and one of another", {1, 1, 2}, 0, 16, true, 2},
        {"own token only", {0}, 0, 16, false, -1},
        {"own tokens do not protect an opponent", {0, 2}, 0, 16, true, 2},
        {"empty square", {}, 0, 16, false, -1},
        {"star square", {2}, 0, 8, false, -1},
        {"another seat's start square", {1}, 0, 13, false, -1},
        {"another star square", {3}, 0, 21, false, -1},
        {"mover seat 2 against seat 0", {0}, 2, 5, true, 0},
    };
    for (const Case& c : cases) {
        GridElement& sq = Sq(c.mover, c.index);
        std::vector<int> next(4, 0);
        for (int seat : c.seatsOnSquare) {
            Put(seat, next[static_cast<size_t>(seat)]++, sq);
        }
        EXPECT_EQ(board.IsCanKill(c.mover, sq), c.canKill) << c.name;
        if (!sq.CheckPoint) {
            // The arriving token is on the square when the victim is chosen.
            Put(c.mover, 3, sq);
            int idx = board.RemoveIndex(sq, c.mover);
            EXPECT_EQ(idx < 0 ? -1 : sq.Players[static_cast<size_t>(idx)]->PlayerID, c.victimSeat)
                << c.name;
            if (idx >= 0) {
                // The first token of that seat in the list.
                for (int i = 0; i < idx; ++i) {
                    EXPECT_NE(sq.Players[static_cast<size_t>(i)]->PlayerID, c.victimSeat);
                }
            }
        }
        for (Player* p : sq.Players) {
            Reparent(*p->view, *p->Parent);
            p->IsActive = false;
        }
        sq.Players.clear();
    }
}

// Offset of a token's centre from its square's centre, y up.
engine::Vec2 Offset(const TokenNode& t, const GridElement& sq) {
    engine::Vec2 c = t.Position() + t.Size() * 0.5f;
    engine::Vec2 s = sq.node->Size() * 0.5f;
    return {c.x - s.x, s.y - c.y};
}

TEST_F(BoardTest, LayoutOfOneToSixTokens) {
    GridElement& sq = Sq(0, 16);
    const int seats[] = {0, 2, 0, 2, 1, 2};
    std::vector<int> next(4, 0);
    for (int n = 1; n <= 6; ++n) {
        int seat = seats[n - 1];
        Put(seat, next[static_cast<size_t>(seat)]++, sq);
        board.setChild.SetGridChild(sq);
        const std::vector<SetChild::Slot>* tables[] = {
            &board.setChild.OnePlayer, &board.setChild.TwoPlayer, &board.setChild.ThreePlayer,
            &board.setChild.FourPlayer};
        if (n <= 4) {
            for (int k = 0; k < n; ++k) {
                const SetChild::Slot& slot = (*tables[n - 1])[static_cast<size_t>(k)];
                const TokenNode& t = *sq.Players[static_cast<size_t>(k)]->view;
                EXPECT_EQ(Offset(t, sq), slot.offset) << n << " tokens, token " << k;
                EXPECT_EQ(t.Size().x, slot.size);
            }
        }
    }
    // Six tokens: seat 0 has tokens 1st and 3rd to arrive, seat 2 the 2nd, 4th and 6th, seat 1 the
    // 5th.
    auto at = [&](int arrival) {
        return Offset(*sq.Players[static_cast<size_t>(arrival)]->view, sq);
    };
    const auto& four = board.setChild.FourPlayer;
    EXPECT_EQ(at(2), (engine::Vec2{four[0].offset.x, 21}));  // last of seat 0 to arrive
    EXPECT_EQ(at(0), (engine::Vec2{four[0].offset.x, 26}));
    EXPECT_EQ(at(5), (engine::Vec2{four[2].offset.x, -21}));
    EXPECT_EQ(at(3), (engine::Vec2{four[2].offset.x, -16}));
    EXPECT_EQ(at(1), (engine::Vec2{four[2].offset.x, -11}));
    EXPECT_EQ(at(4), (engine::Vec2{four[1].offset.x, 21}));
    EXPECT_EQ(sq.Players[0]->view->Size().x, four[0].size);
}

// The top token of each owner's group on a square carries the group's count; a token that
// leaves takes no count with it and the group it left counts again.
TEST_F(BoardTest, StackBadgeCountsEachOwnersTokensOnTheSquare) {
    GridElement& sq = Sq(0, 16);
    Put(0, 0, sq);
    board.setChild.SetGridChild(sq);
    EXPECT_EQ(board.Token(0, 0).view->stackCount, 0) << "a lone token has no badge";
    Put(0, 1, sq);
    Put(2, 0, sq);
    Put(0, 2, sq);
    board.setChild.SetGridChild(sq);
    EXPECT_EQ(board.Token(0, 0).view->stackCount, 0);
    EXPECT_EQ(board.Token(0, 1).view->stackCount, 0);
    EXPECT_EQ(board.Token(0, 2).view->stackCount, 3) << "the last of seat 0 to arrive";
    EXPECT_EQ(board.Token(2, 0).view->stackCount, 0) << "a single token of another seat";

    Player& leaving = board.Token(0, 2);
    sq.Players.erase(std::find(sq.Players.begin(), sq.Players.end(), &leaving));
    Reparent(*leaving.view, *board.TopUI);
    board.setChild.SetGridChild(sq);
    EXPECT_EQ(leaving.view->stackCount, 0);
    EXPECT_EQ(board.Token(0, 1).view->stackCount, 2);
}

// A token picture built in another library reports its type name from that library's copy of the
// literal; the layout must still find it among the square's children.
TEST_F(BoardTest, LayoutFindsTokensWhateverCopyOfTheTypeNameTheyReport) {
    struct TokenFromElsewhere : TokenNode {
        using TokenNode::TokenNode;
        const char* TypeName() const override {
            static const std::string name = kTypeName;
            return name.c_str();
        }
    };
    GridElement& sq = Sq(0, 16);
    Put(0, 0, sq);
    auto* other = sq.node->Add<TokenFromElsewhere>("Token_2_0", 2, 0);
    ASSERT_STREQ(other->TypeName(), TokenNode::kTypeName);
    ASSERT_NE(other->TypeName(), TokenNode::kTypeName);
    board.setChild.SetGridChild(sq);
    const auto& two = board.setChild.TwoPlayer;
    EXPECT_EQ(Offset(*board.Token(0, 0).view, sq), two[0].offset);
    EXPECT_EQ(Offset(*other, sq), two[1].offset);
    EXPECT_EQ(other->Size().x, two[1].size);
}

// Five or more tokens on a square are grouped by their owner's seat position (PlayerID), which
// is what a rotated seat list changes, not by the seat the token was drawn for.
TEST_F(BoardTest, CrowdedSquareGroupsByOwnerSeatPosition) {
    // Owners as a rotation by one would set them: drawn seat s belongs to position (s + 1) % 4.
    for (int s = 0; s < kSeats; ++s) {
        for (Player& p : board.Game[static_cast<size_t>(s)]->Player) {
            p.PlayerID = (s + 1) % kSeats;
        }
    }
    GridElement& sq = *board.Game[0]->Way[16];
    const int drawn[] = {0, 0, 0, 1, 1};  // owners 1, 1, 1, 2, 2
    std::vector<int> next(4, 0);
    for (int seat : drawn) {
        Player& p = board.Token(seat, next[static_cast<size_t>(seat)]++);
        p.IsActive = true;
        sq.Players.push_back(&p);
        Reparent(*p.view, *sq.node);
    }
    board.setChild.SetGridChild(sq);
    const auto& four = board.setChild.FourPlayer;
    engine::Vec2 half = sq.node->Size() * 0.5f;
    for (size_t i = 0; i < sq.Players.size(); ++i) {
        const Player& p = *sq.Players[i];
        const TokenNode& t = *p.view;
        float cx = t.Position().x + t.Size().x / 2 - half.x;
        float cy = half.y - (t.Position().y + t.Size().y / 2);
        EXPECT_FLOAT_EQ(cx, four[static_cast<size_t>(p.PlayerID)].offset.x) << "arrival " << i;
        // Owner 1 starts at 21, owner 2 at -21; each earlier arrival of the owner 5 further.
        int later = 0;
        for (size_t j = i + 1; j < sq.Players.size(); ++j) {
            later += sq.Players[j]->PlayerID == p.PlayerID ? 1 : 0;
        }
        EXPECT_FLOAT_EQ(cy, (p.PlayerID < 2 ? 21.0f : -21.0f) + 5.0f * static_cast<float>(later))
            << "arrival " << i;
    }
}

TEST_F(BoardTest, SetMeAsStartSendsTheTokenHome) {
    Player& p = board.Token(1, 2);
    Put(1, 2, Sq(1, 30));
    p.Index = 30;
    Sq(1, 30).Players.clear();
    p.SetMeAsStart();
    engine.RunFor(0.2);
    EXPECT_EQ(p.Index, -1);
    EXPECT_FALSE(p.IsActive);
    EXPECT_EQ(p.view->Parent(), p.Parent);
    EXPECT_EQ(p.view->Position(), p.StartPos);
}

}  // namespace
