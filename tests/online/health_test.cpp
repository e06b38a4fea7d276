/*
 * Runs the online screen against a fake server and checks how it notices a lost link, what it
 * shows meanwhile and how it gets back to the table. Unanswered pings, a changed address or lost
 * reachability turn the link Off, and an answered ping or a pong turns it On again. After a new
 * connect the screen sends "join", and the answer decides whether "join_previous" follows to
 * rebuild the table. Pausing and losing focus are covered as well. Tests move time on with
 * engine.RunFor, so many checks depend on how many seconds have been run before them.
 */
#include <algorithm>

#include "engine/button.h"
#include "engine/text.h"
#include "engine/toasts.h"
#include "online_fixture.h"

namespace onlinetest {
namespace {

using online::InternetStatus;

// Starts each test with a server that leaves pings unanswered. A test that wants the link back
// asks for the answer itself.
struct Health : OnlineFixture {
    int offs = 0;
    int ons = 0;
    // Holds the subscriptions made by Count. Members of this struct are destroyed before those of
    // OnlineFixture, so these go before gm does.
    std::vector<engine::Subscription> watch;

    Health() { server->answerPings = false; }

    // Needs gm, so it is called after Start, Seat or StartMatch, and it counts only the signals
    // raised from then on.
    void Count() {
        watch.push_back(gm->Health().onInternetDisconnected.Connect([this] { ++offs; }));
        watch.push_back(gm->Health().onInternetConnected.Connect([this] { ++ons; }));
    }
    // Runs frames until the client has sent `n` pings in all, at most `limit` seconds.
    void UntilPings(size_t n, double limit = 30) {
        // Short steps stop the run within 0.05 s of the wanted ping, before the next one can blur
        // the check. Pings sent earlier count too: UntilPings(4) after UntilPings(3) waits for one
        // more. The assertion also fails if more than `n` have already gone out, but it ends only
        // this helper and not the calling test.
        for (double t = 0; t < limit && server->Of("ping").size() < n; t += 0.05) {
            engine.RunFor(0.05);
        }
        ASSERT_EQ(server->Of("ping").size(), n);
    }
    // An empty result stands for a hidden HUD. Texts are compared exactly, as "Loading" of a
    // resume and "Loading..." of a way out are different messages.
    std::string Hud() {
        auto* hud = ui::KestoHud::Instance();
        return hud->IsShown() ? hud->HudMessage->text : "";
    }
    // The server's picture of a running two-player match with the local player in seat 0. The seat
    // in turn belongs inside "table", while the turn's type, dice and clock sit beside it.
    json ResumeAnswer(int turn, const std::string& type) {
        json root = RootJson(2, 0, 2);
        root["game_started"] = true;
        root["current_turn_type"] = type;
        root["dices_rolled"] = json::array();
        root["turn_start_at"] = 20;
        root["table"]["current_turn"] = turn;
        return root;
    }
};

TEST_F(Health, UnansweredPingsTurnTheLinkOffAfterTheThresholdAndAnAnswerBringsItBack) {
    Seat(2, 0);
    Count();
    EXPECT_EQ(gm->Health().pingDropCount, 3);
    UntilPings(3);
    engine.RunFor(0.1);
    // The count has to pass pingDropCount, not reach it: with 3 the link holds after the third
    // silent ping and drops with the fourth.
    EXPECT_EQ(gm->Health().Status(), InternetStatus::On) << "three unanswered equal the threshold";
    UntilPings(4);
    EXPECT_EQ(server->Of("ping")[0]->payload.dump(), R"({"pingCount":"0"})");
    // Counts start at 0, so the fourth ping carries 3.
    EXPECT_EQ(server->Of("ping")[3]->payload.dump(), R"({"pingCount":"3"})");
    engine.RunFor(0.1);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::Off);
    EXPECT_EQ(offs, 1);
    EXPECT_EQ(Hud(), "Reconnecting...");

    // Further silence raises nothing more.
    UntilPings(6);
    // The signal marks the change of state, so two more silent pings must not raise it again.
    EXPECT_EQ(offs, 1);
    server->Answer("ping", {{"status", 1}});
    UntilPings(7);
    engine.RunFor(0.1);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::On);
    EXPECT_EQ(ons, 1);
    EXPECT_EQ(Hud(), "");
}

TEST_F(Health, AddressChangesCountOnlyOnceSeatedAndHoldTheLinkOffUntilAnAnswer) {
    Start({.RoomCode = kRoom});
    Count();
    // Eight steps of 0.3 s make 2.4 s, just past the 2.2 s the screen waits before it sends
    // joinTable, so there is a request to answer below. The address changes at each step and ends
    // at 2001:db8::17.
    for (int i = 0; i < 8; ++i) {
        address = "2001:db8::" + std::to_string(10 + i);
        engine.RunFor(0.3);
    }
    EXPECT_TRUE(server->Of("ping").empty());
    server->Answer("joinTable", RootJson(2, 0, 2));
    engine.RunFor(5);
    EXPECT_EQ(offs, 0) << "the address seen before seating is the one compared";

    address = "fd00::7";
    // One watch step is enough for an address change, with no need to wait for pings to go
    // missing.
    engine.RunFor(online::ConnectionHealth::kWatchStep);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::Off);
    EXPECT_EQ(offs, 1);
    // Answered pings' counts start from the forced value; the link stays Off without an answer.
    engine.RunFor(20);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::Off);
    EXPECT_EQ(offs, 1);
    // A bare pong without a payload is enough. The state is checked 2.2 s later, which leaves the
    // watch time to take it in.
    server->Deliver("pong", nullptr);
    engine.RunFor(2.2);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::On);
    EXPECT_EQ(ons, 1);
}

// The reconnect notice is the screen's own: it goes with the screen, and the link coming back
// hides only the notice, never a message shown over it since ("Loading..." of a way out).
TEST_F(Health, TheReconnectNoticeGoesWithTheScreenAndHidesNothingElse) {
    // The first pass destroys the screen while its own notice is up. The second puts the exit's
    // message over the notice before the link returns.
    for (bool leave : {false, true}) {
        SCOPED_TRACE(leave);
        Seat(2, 0);
        engine.RunFor(1);
        address = leave ? "fd00::1" : "fd00::2";
        engine.RunFor(online::ConnectionHealth::kWatchStep);
        ASSERT_EQ(Hud(), "Reconnecting...");
        if (leave) {
            gm->Action_Exit_Yes();
            server->Deliver("pong", nullptr);
            engine.RunFor(2.5);
            ASSERT_EQ(gm->Health().Status(), InternetStatus::On);
            EXPECT_EQ(Hud(), "Loading...");
        }
        gm.reset();
        // Destroying the screen clears the notice it put up, but "Loading..." has to stay, since
        // it covers the way to the lobby.
        EXPECT_EQ(Hud(), leave ? "Loading..." : "");
        // The HUD is reached through Instance() and does not go with gm, so a message left on it
        // would carry over into whatever runs next.
        ui::KestoHud::Instance()->HudHide();
        address = "2001:db8::1";
    }
}

TEST_F(Health, LostReachabilityWhileSeatedTurnsTheLinkOff) {
    auto fake = std::make_shared<platform::FakeReachability>(engine.Events());
    // Set before Seat so that the screen starts with it. `fake` points to the same object, which
    // lets the test flip the flag later.
    reachability = fake;
    Seat(2, 0);
    Count();
    engine.RunFor(3);
    EXPECT_EQ(offs, 0);
    fake->reachable = false;
    engine.RunFor(2 * online::ConnectionHealth::kWatchStep);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::Off);
    EXPECT_EQ(offs, 1);
}

TEST_F(Health, EveryDisconnectToastsAndTheNextConnectRejoinsTheTable) {
    StartMatch(2, 0, 0);
    const std::string toast = "Something went wrong please check your internet";
    // The second round proves that a toast is shown for each disconnect and not just the first.
    // Counting exactly one catches a doubled toast, and 2.5 s is long enough for it to go.
    for (int i = 0; i < 2; ++i) {
        server->Deliver("disconnect", "transport close");
        auto shown = engine.GetToasts().Showing();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), toast), 1);
        engine.RunFor(2.5);
        shown = engine.GetToasts().Showing();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), toast), 0);
    }
    // Losing the link sends nothing by itself. The rejoin begins with the next connect, and
    // join_previous waits for the answer to "join".
    EXPECT_EQ(server->Last("join"), nullptr);
    EXPECT_EQ(server->Last("join_previous"), nullptr);

    server->Deliver("connect", nullptr);
    ASSERT_NE(server->Last("join"), nullptr);
    EXPECT_EQ(server->Last("join")->payload.dump(), R"({"token":"secret-token"})");
    server->Answer("join", {{"status", 1}, {"message", ""}, {"joined", 1}});
    ASSERT_NE(server->Last("join_previous"), nullptr);
    EXPECT_EQ(lobbyLoads, 0);
}

TEST_F(Health, RejoinAnswers) {
    struct Case {
        json answer;
        bool resumes;
        int lobby;
    };
    // Only status 1 with joined 1 resumes. Status 1 with joined 0 says that the table is gone and
    // leads to the lobby, while a refusal or an unreadable answer does neither and leaves the
    // player on the screen.
    const Case cases[] = {
        {{{"status", 1}, {"joined", 1}}, true, 0},
        {{{"status", 1}, {"joined", 0}}, false, 1},
        {{{"status", 0}, {"joined", 0}}, false, 0},
        {"garbage", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer.dump());
        lobbyLoads = 0;
        StartMatch(2, 0, 0);
        // Without this, Last("join_previous") could find a message from an earlier pass.
        server->sent.clear();
        server->Deliver("connect", nullptr);
        server->Answer("join", c.answer);
        EXPECT_EQ(server->Last("join_previous") != nullptr, c.resumes);
        EXPECT_EQ(lobbyLoads, c.lobby);
        gm.reset();
    }
}

// A link made again while the screen is still taking its seat: a server that has no table for
// the player yet leaves the table join to go on; one that seated the player (its answer lost)
// gets the whole table laid out, seats and names included.
TEST_F(Health, ReconnectBeforeTheSeatIsTakenKeepsTheJoinOrBuildsTheWholeTable) {
    for (int joined : {0, 1}) {
        SCOPED_TRACE(joined);
        lobbyLoads = 0;
        Start({.RoomCode = kRoom});
        // Joining waits 2.2 s, so after 2.3 s joinTable is sent but not yet answered when the new
        // connect arrives.
        engine.RunFor(2.3);
        ASSERT_NE(server->Last("joinTable"), nullptr);
        server->Deliver("connect", nullptr);
        server->Answer("join", {{"status", 1}, {"joined", joined}});
        // During a match, joined 0 sends the player to the lobby, as RejoinAnswers shows. Before
        // the seat is taken it must not, because the table join is still open.
        EXPECT_EQ(lobbyLoads, 0);
        if (joined == 0) {
            EXPECT_EQ(server->Last("join_previous"), nullptr);
            // The answer to the request made before the reconnect still seats the player.
            server->Answer("joinTable", RootJson(2, 2, 2));
        } else {
            server->Answer("join_previous", RootJson(2, 2, 2));
        }
        EXPECT_TRUE(gm->IsJoinSuccess);
        EXPECT_EQ(gm->LOCALPLAYERID, 2);
        EXPECT_EQ(gm->UIPlayer[2].txtPlayerName->text, "P2");
        EXPECT_EQ(gm->UIPlayer[0].txtPlayerName->text, "P0");
        // Runs past the 15 s time-out of the table join, so both paths must have stopped it or the
        // failure panel would open over a good table.
        engine.RunFor(20);
        EXPECT_FALSE(gm->JoinfaliedUI->Visible());
        gm.reset();
        server->sent.clear();
    }
}

// A throw whose answer was lost with the link does not leave the seat stuck: the re-join
// rebuilds the turn and the die can be thrown again.
TEST_F(Health, ThrowLostWithTheLinkIsOfferedAgainAfterTheRejoin) {
    StartMatch(2, 0, 0);
    MakeDiceRoll(0, 4);
    // Sends the throw, which is deliberately left unanswered before the link goes.
    ASSERT_TRUE(Tap(*gm->Game[0]->Dice));
    ASSERT_NE(server->Last("dice_rolled"), nullptr);
    server->Deliver("disconnect", "transport close");
    server->Deliver("connect", nullptr);
    server->Answer("join", {{"status", 1}, {"joined", 1}});
    server->Answer("join_previous", ResumeAnswer(0, "roll"));
    engine.RunFor(2.1);
    EXPECT_EQ(Hud(), "");
    MakeDiceRoll(0, 4);
    EXPECT_TRUE(gm->Game[0]->Dice->Interactable());
    // The lost throw is still in the server's list, so only a growing count shows that a second
    // one was sent.
    size_t throws = server->Of("dice_rolled").size();
    ASSERT_TRUE(Tap(*gm->Game[0]->Dice));
    EXPECT_EQ(server->Of("dice_rolled").size(), throws + 1);
}

TEST_F(Health, BackgroundStopsTheWatchAndTheReturnShowsLoadingUntilTheResumeAnswer) {
    StartMatch(2, 0, 2);
    UntilPings(1);
    // Within the table join's time-out: a seat sent to the background did not fail to join.
    engine.NotifyPause(true);
    // A repeated pause must be ignored, hence the single go_in_background below.
    engine.NotifyPause(true);
    EXPECT_EQ(server->Of("go_in_background").size(), 1u);
    EXPECT_EQ(server->Last("go_in_background")->payload.dump(), "{}");
    EXPECT_FALSE(gm->IsJoinSuccess);
    engine.RunFor(10);
    EXPECT_EQ(server->Of("ping").size(), 1u) << "no pings from the background";

    engine.NotifyPause(false);
    EXPECT_EQ(Hud(), "Loading");
    ASSERT_NE(server->Last("join_previous"), nullptr);
    engine.RunFor(5);
    EXPECT_EQ(Hud(), "Loading") << "held until the answer";
    EXPECT_FALSE(gm->JoinfaliedUI->Visible());
    // Still the one ping from before the pause: coming back does not restart the watch until
    // join_previous is answered.
    EXPECT_EQ(server->Of("ping").size(), 1u) << "the watch waits for the resume";
    server->Answer("join_previous", ResumeAnswer(2, "roll"));
    EXPECT_TRUE(gm->IsJoinSuccess);
    EXPECT_EQ(gm->CurrentTurn, 2) << "the same turn";
    engine.RunFor(2.1);
    EXPECT_EQ(Hud(), "");
    UntilPings(2);
    // Index 1 is the second ping overall, yet it carries 0, because the count starts over after a
    // resume.
    EXPECT_EQ(server->Of("ping")[1]->payload.dump(), R"({"pingCount":"0"})");
}

TEST_F(Health, ALinkLostRightAfterAResumeKeepsItsNotice) {
    StartMatch(2, 0, 2);
    UntilPings(1);
    engine.NotifyPause(true);
    engine.RunFor(10);
    engine.NotifyPause(false);
    // This answer sets the "Loading" message to be hidden about two seconds later. The address
    // changes before that, so the delayed hide falls due while "Reconnecting..." is up and must
    // leave it alone.
    server->Answer("join_previous", ResumeAnswer(2, "roll"));
    address = "fd00::8";
    engine.RunFor(online::ConnectionHealth::kWatchStep);
    ASSERT_EQ(gm->Health().Status(), InternetStatus::Off);
    EXPECT_EQ(Hud(), "Reconnecting...");
    engine.RunFor(2.1);
    EXPECT_EQ(Hud(), "Reconnecting...") << "the resume's hide is for its own Loading";
    server->Deliver("pong", nullptr);
    engine.RunFor(2.2);
    EXPECT_EQ(gm->Health().Status(), InternetStatus::On);
    EXPECT_EQ(Hud(), "");
}

TEST_F(Health, KeysMAndNSendTheScreenToTheBackgroundAndBack) {
    StartMatch(2, 0, 2);
    // M and N stand in for the pause and return notifications and must take the same path.
    engine.GetInput().KeyDown(engine::Key::M);
    EXPECT_EQ(server->Of("go_in_background").size(), 1u);
    engine.GetInput().KeyDown(engine::Key::N);
    EXPECT_EQ(Hud(), "Loading");
    EXPECT_NE(server->Last("join_previous"), nullptr);
}

TEST_F(Health, FocusLostLongerThanNinetySecondsLeavesForTheLobby) {
    struct Case {
        double away;
        bool lost;
        int lobby;
    };
    // 60 s away is allowed and 91 s is too long. In the last case 120 s pass without focus being
    // lost, so the regained focus has no start to measure from and must not send the player away.
    const Case cases[] = {{60, true, 0}, {91, true, 1}, {120, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        lobbyLoads = 0;
        StartMatch(2, 0, 2);
        if (c.lost) {
            engine.NotifyFocus(false);
        }
        engine.RunFor(c.away);
        engine.NotifyFocus(true);
        EXPECT_EQ(lobbyLoads, c.lobby);
        // Compares two truths, so the message is required when the lobby loads and forbidden when
        // it does not.
        EXPECT_EQ(Hud() == "Loading...", c.lobby == 1);
        // Cleared on return in all three cases, so that a later focus change cannot measure from
        // an old absence.
        EXPECT_EQ(gm->ExitTime, 0);
        ui::KestoHud::Instance()->HudHide();
        gm.reset();
    }
}

}  // namespace
}  // namespace onlinetest
