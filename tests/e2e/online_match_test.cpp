#include "table_support.h"

using namespace tables;
using nlohmann::json;

namespace {

// The rows of the loss panel as shown: name and amount, top to bottom.
std::vector<std::pair<std::string, std::string>> LossRows(const json& dump) {
    std::vector<std::pair<std::string, std::string>> rows;
    for (int i = 0; i < 4; ++i) {
        const json* row = signin::FindNode(dump["root"], "Losser_" + std::to_string(i));
        if (row == nullptr || !row->value("visible", false)) {
            continue;
        }
        json sub{{"root", *row}};
        rows.emplace_back(TextOf(sub, "txtName"), TextOf(sub, "txtWinamount"));
    }
    return rows;
}

bool ResultsShown(const json& d) {
    return IsVisible(d, "WinUI") || IsVisible(d, "LossUI");
}

// Die values the trace says a seat threw, in order.
std::vector<int> Rolls(const Seat& seat, int thrower) {
    std::vector<int> values;
    for (const json& e : seat.Events("roll")) {
        if (e.value("seat", -1) == thrower) {
            values.push_back(e.value("value", 0));
        }
    }
    return values;
}

class OnlineMatch : public TableTest {
  protected:
    // The server's end_game as this client received it.
    static json EndGame(const Seat& seat) {
        auto ends = seat.Events("end_game");
        return ends.empty() ? json() : ends.back()["payload"];
    }

    // The client's results screen against the server's ranking and its ledger: the winner's line
    // with its prize, or the loss rows in the server's rank order with the server's amounts.
    void ExpectResultsOfServer(const testsupport::DevServer& server, Seat& seat, int localSeat,
                               int players) {
        auto shown = seat.ludo->WaitFor(ResultsShown, 40);
        ASSERT_TRUE(shown.is_object()) << seat.mobile << " shows no results";
        json end = EndGame(seat);
        ASSERT_TRUE(end.is_object()) << seat.mobile << " traced no end_game";
        auto history = GameHistory(server, seat);
        ASSERT_TRUE(history.is_array() && !history.empty()) << seat.mobile;
        const json& played = history.back();
        int prize = played.value("pl", 0) + played.value("fees", 0);
        int rank = -1;
        for (const json& g : end["game_data"]) {
            if (g.value("player_index", -1) == localSeat) {
                rank = g.value("rank", -1);
                EXPECT_EQ(g.value("amount", -1), prize) << "the server's amount is its ledger's";
            }
        }
        bool winnerLine = rank >= 1 && (players == 4 ? rank <= 3 : rank == 1);
        EXPECT_EQ(IsVisible(shown, "WinUI"), winnerLine) << seat.mobile << " rank " << rank;
        if (winnerLine) {
            EXPECT_EQ(TextOf(shown, "txtwinuseramount"),
                      "You are a winner of " + std::to_string(prize) + " credits");
            return;
        }
        // Loss rows: the server's entries in rank order, unranked seats last.
        std::vector<std::pair<int, json>> ranked;
        for (const json& g : end["game_data"]) {
            if (!g.value("name", "").empty()) {
                int r = g.value("rank", 0);
                ranked.emplace_back(r == 0 ? 100 + static_cast<int>(ranked.size()) : r, g);
            }
        }
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        auto rows = LossRows(shown);
        ASSERT_EQ(rows.size(), ranked.size()) << shown.dump().substr(0, 300);
        for (size_t i = 0; i < rows.size(); ++i) {
            const json& g = ranked[i].second;
            bool local = g.value("player_index", -1) == localSeat;
            EXPECT_EQ(rows[i].first, local ? "p" + seat.mobile : g.value("name", ""));
            EXPECT_EQ(rows[i].second, std::to_string(g.value("amount", -1)));
        }
    }
};

// Seeded so that seat 2 has the first turn at the first table of the run.
class TwoSeatRoom : public OnlineMatch {
  protected:
    testsupport::DevServer server{
        {"--dev", "--seed", "2", "--turn-seconds", "4", "--wait-seconds", "60"}};
};

}  // namespace

// Seat 2 enters with a six and captures seat 0 with the three that follows, throws three sixes
// in its bonus turn and forfeits it; seat 0 lets its turn run out and loses a life; seat 2 then
// brings its last token home and wins. Both screens follow the server to the results, whose
// amounts are the ledger's, and the balances shown afterwards are the server's.
TEST_F(TwoSeatRoom, CaptureForfeitTimeoutAndAFinishToTheResults) {
    auto seats = SeatsInLobby(server, {{"9000000001", false}, {"9000000002", true}});
    Seat& host = seats[0];
    Seat& guest = seats[1];
    std::string code = CreateRoom(*host.ludo, 0, 0);
    ASSERT_EQ(code.size(), 6u);
    host.ludo->Send("tap Action_Created_JoinRoom");
    WaitTable(server, code, [](const json& t) { return t.value("seated", 0) == 1; });
    // Seat 0 waits on the square seat 2 reaches with 6 then 3; the throws from the start: seat 2
    // 6, 3, then 6, 6, 6; seat 0's turn draws 2 and times out; seat 2 finishes with 5.
    Tokens(server, code, 0, "29,-1,-1,-1");
    Dice(server, code, "6,3,6,6,6,2,5");
    JoinRoom(*guest.ludo, code);

    WaitTable(server, code, [](const json& t) {
        return t.value("phase", "") == "playing" && t["turn"].value("seat", -1) == 0;
    });
    Tokens(server, code, 2, "56,56,56,51");

    ExpectResultsOfServer(server, host, 0, 2);
    ExpectResultsOfServer(server, guest, 2, 2);
    for (const Seat* seat : {&host, &guest}) {
        SCOPED_TRACE(seat->mobile);
        EXPECT_EQ(Rolls(*seat, 2), (std::vector<int>{6, 3, 6, 6, 6, 5}));
        auto captures = seat->Events("capture");
        ASSERT_EQ(captures.size(), 1u);
        EXPECT_EQ(captures[0].value("seat", -1), 2);
        auto lives = seat->Events("life");
        ASSERT_EQ(lives.size(), 1u) << "one life lost, by seat 0's timeout";
        EXPECT_EQ(lives[0].value("seat", -1), 0);
        EXPECT_EQ(lives[0].value("life", -1), 2);
        // The three sixes gave seat 0 the turn without a move of seat 2.
        auto turns = seat->Events("turn");
        ASSERT_GE(turns.size(), 4u);
        EXPECT_EQ(turns[2].value("seat", -1), 0);
        EXPECT_FALSE(seat->Events("home").empty());
    }
    host.ludo->Send("tap Action_Back");
    ExpectLobbyBalancesOfServer(server, host);
    // The bot leaves the results by itself.
    ExpectLobbyBalancesOfServer(server, guest);
    EXPECT_EQ(TextOf(guest.ludo->Dump(), "txtWinBalance"), "36");
    EXPECT_EQ(host.ludo->Quit(), 0);
    EXPECT_EQ(guest.ludo->Quit(), 0);
    auto books = CurlJson("'" + server.Url() + "/dev/invariant'");
    EXPECT_TRUE(books["data"].value("ok", false)) << books.dump();
}

namespace {

// Seeded so that seat 2 has the first turn at the first table of the run; turns long enough for
// a client to be opened again within one.
class ThreeSeatRoom : public OnlineMatch {
  protected:
    testsupport::DevServer server{
        {"--dev", "--seed", "8", "--turn-seconds", "20", "--wait-seconds", "60"}};
};

// The panel of `seat` on the screen of a player at `local`: corner (seat - local) mod 4.
std::string Corner(int seat, int local) {
    return "PlayerUI_" + std::to_string((seat - local + 4) % 4);
}

}  // namespace

// Three seats: an emoji reaches the other two screens; the player whose turn it is opens the
// game again mid-turn and throws for that same turn; a player who leaves is shown as left to
// the others; the last one standing wins.
TEST_F(ThreeSeatRoom, EmojiResumeMidTurnAndLeaversToTheEnd) {
    auto seats =
        SeatsInLobby(server, {{"9000000001", true}, {"9000000002", true}, {"9000000003", false}});
    Seat& a = seats[0];
    Seat& b = seats[1];
    Seat& c = seats[2];
    std::string code = CreateRoom(*a.ludo, 1, 0);
    a.ludo->Send("tap Action_Created_JoinRoom");
    WaitTable(server, code, [](const json& t) { return t.value("seated", 0) == 1; });
    JoinRoom(*b.ludo, code);
    WaitTable(server, code, [](const json& t) { return t.value("seated", 0) == 2; });
    JoinRoom(*c.ludo, code);
    WaitTable(server, code, [](const json& t) {
        return t.value("phase", "") == "playing" && t["turn"].value("seat", -1) == 2;
    });

    a.ludo->Send("until JoinWaitScreen hidden 10\ntap Action_Emoji_Open\ntap btnEmoji_2");
    for (Seat* other : {&b, &c}) {
        auto bubble = other->ludo->WaitFor([](const json& d) {
            const json* parent = signin::FindNode(d["root"], "EmojiParent");
            return parent != nullptr && parent->contains("children") &&
                   !(*parent)["children"].empty();
        });
        EXPECT_TRUE(bubble.is_object()) << other->mobile << " shows no bubble";
        auto emoji = other->WaitEvents("emoji");
        ASSERT_FALSE(emoji.empty()) << other->mobile;
        EXPECT_EQ(emoji.back().value("seat", -1), 0);
        EXPECT_EQ(emoji.back().value("emoji", -1), 2);
    }

    // Seat 2 has not thrown yet: its player closes the game and opens it again.
    Launch(server, c);
    auto resumed = c.ludo->WaitFor(
        [](const json& d) {
            const json* dice = FindPath(d, "PlayerUI_0/Dice");
            return InScene(d, 3) && dice != nullptr && dice->value("visible", false) &&
                   dice->value("interactable", false);
        },
        30);
    ASSERT_TRUE(resumed.is_object()) << "the running turn is offered again";
    auto table = Table(server, code);
    EXPECT_EQ(table["turn"].value("seat", -1), 2) << "still the same turn";
    EXPECT_TRUE(table["turn"]["thrown"].empty());
    c.ludo->Send("tap PlayerUI_0/Dice");
    WaitTable(server, code, [](const json& t) { return t["turn"].value("seat", -1) != 2; });
    auto rolls = c.WaitEvents("roll", true);
    ASSERT_FALSE(rolls.empty()) << "the resumed screen threw for seat 2";
    EXPECT_EQ(rolls.front().value("seat", -1), 2);

    b.ludo->Send("tap Action_Open_Exit\nuntil ExitUI visible 5\ntap Action_Exit_Yes");
    EXPECT_TRUE(b.ludo->WaitVisible("LobbyUI", 20).is_object());
    for (auto [other, local] : {std::pair{&a, 0}, std::pair{&c, 2}}) {
        std::string marker = Corner(1, local) + "/LeftImage";
        auto left = other->ludo->WaitFor([&](const json& d) { return PathVisible(d, marker); });
        EXPECT_TRUE(left.is_object()) << other->mobile << " does not show seat 1 as left";
        auto events = other->WaitEvents("left");
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.back().value("seat", -1), 1);
    }
    EXPECT_TRUE(signin::IsVisible(a.ludo->Dump(), "Token_0_0")) << "the others play on";

    c.ludo->Send("tap Action_Open_Exit\nuntil ExitUI visible 5\ntap Action_Exit_Yes");
    ExpectResultsOfServer(server, a, 0, 3);
    for (Seat* seat : {&a, &b, &c}) {
        ExpectLobbyBalancesOfServer(server, *seat);
        EXPECT_EQ(seat->ludo->Quit(), 0);
    }
}

namespace {

// Seeded so that seat 0 has the first turn at a four-seat table.
class FourSeatRoom : public OnlineMatch {
  protected:
    testsupport::DevServer server{
        {"--dev", "--seed", "1", "--turn-seconds", "4", "--wait-seconds", "60"}};
};

}  // namespace

// Four seats fill a private room by its code; three of them bring their last token home one
// after the other, which ends the match with three places and their prizes on every screen.
TEST_F(FourSeatRoom, ThreePlacesAndTheirPrizesOnEveryScreen) {
    auto seats = SeatsInLobby(
        server,
        {{"9000000001", true}, {"9000000002", true}, {"9000000003", true}, {"9000000004", true}});
    std::string code = CreateRoom(*seats[0].ludo, 2, 0);
    seats[0].ludo->Send("tap Action_Created_JoinRoom");
    for (int seat = 0; seat < 4; ++seat) {
        if (seat > 0) {
            JoinRoom(*seats[static_cast<size_t>(seat)].ludo, code, seat);
        }
        if (seat < 3) {
            WaitTable(server, code,
                      [seat](const json& t) { return t.value("seated", 0) == seat + 1; });
            Tokens(server, code, seat, "56,56,56,51");
        }
    }
    Dice(server, code, "5,5,5,5,5,5");
    for (int seat = 0; seat < 4; ++seat) {
        ExpectResultsOfServer(server, seats[static_cast<size_t>(seat)], seat, 4);
    }
    std::vector<int> places;
    for (const json& e : seats[3].Events("rank")) {
        places.push_back(e.value("seat", -1));
    }
    EXPECT_EQ(places, (std::vector<int>{0, 1, 2})) << "places in the order the seats finished";
    for (Seat& seat : seats) {
        ExpectLobbyBalancesOfServer(server, seat);
        EXPECT_EQ(seat.ludo->Quit(), 0);
    }
}

namespace {

class PublicTable : public OnlineMatch {
  protected:
    testsupport::DevServer server{{"--dev", "--turn-seconds", "4", "--wait-seconds", "60"}};
};

}  // namespace

// Two players ask for "1 TO 1" at 50 and meet at one public table; the first to sit finishes.
TEST_F(PublicTable, FillsBySeatsAndStakeAndPaysTheWinner) {
    auto seats = SeatsInLobby(server, {{"9000000001", true}, {"9000000002", true}});
    PlayForMoney(*seats[0].ludo, 0, 1);
    std::string room;
    auto deadline = signin::Clock::now() + std::chrono::seconds(20);
    while (room.empty() && signin::Clock::now() < deadline) {
        for (const json& t : OpenTables(server)) {
            if (t.value("room_type", "") == "public" && t.value("seated", 0) == 1) {
                room = t.value("room", "");
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_FALSE(room.empty()) << "the first player waits at a public table";
    auto waiting = Table(server, room);
    EXPECT_EQ(waiting.value("no_of_players", 0), 2);
    EXPECT_EQ(waiting.value("room_fee", 0), 50);
    Tokens(server, room, 0, "56,56,56,51");
    Dice(server, room, "5,5,5");
    PlayForMoney(*seats[1].ludo, 0, 1);
    ExpectResultsOfServer(server, seats[0], 0, 2);
    ExpectResultsOfServer(server, seats[1], 2, 2);
    EXPECT_EQ(GameHistory(server, seats[0]).back().value("pl", 0), 40) << "90 won for 50 paid";
    for (Seat& seat : seats) {
        ExpectLobbyBalancesOfServer(server, seat);
        EXPECT_EQ(seat.ludo->Quit(), 0);
    }
}
