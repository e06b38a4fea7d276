/*
 * Plays the online table choices of the lobby by tapping real buttons, then reads what went out on
 * the socket, which scene was loaded, what was toasted and what the loading indicator shows. A
 * table action does not act at once: the tap asks /auto_login again, and AcceptSession has to
 * answer before a createTable emit goes out or scene 3 loads. Creating has one more step, the
 * socket's ack, which brings the room code. Choices and results also land in static fields of
 * TitleScreen and GameDefaults, so the tests put these back to known values before relying on
 * them.
 */
#include "account/room_setup_ui.h"

#include "title_fixture.h"
#include "ui/choice_chips.h"

using namespace titletest;
using account::GameDefaults;
using account::RoomSetupUI;
using account::TitleScreen;

namespace {

// The lobby of a signed-in player with the online choices mounted, as the menu scene builds it.
class RoomSetup : public TitleFixture {
  protected:
    void SetUp() override {
        // The key has to be stored before Build, because it is what makes the start ask
        // /auto_login, the request answered a few lines below.
        GameDefaults::SetAUTH_KEY("tok-1");
        Build();
        rooms = std::make_unique<RoomSetupUI>(*menu, engine, *menu->LobbyUI);
        rooms->AddEntries(*menu->LobbyUI->Find("MatchChoices"), 144);
        ASSERT_TRUE(api->Answer("/auto_login", Envelope(1, "ok", Profile(true))));
        Settle(2.5);
        ASSERT_TRUE(Shown(menu->LobbyUI));
        // These are values that a successful table action must overwrite. With AIMODE, false and
        // an empty code in place, a later check for PRIVATE, ONLINE or a room code cannot pass on
        // a leftover.
        TitleScreen::GameMode = core::AIMODE;
        TitleScreen::ISRandomJoin = false;
        TitleScreen::RoomCode.clear();
        // Taken last, so that whatever the sign-in itself emitted stays out of the counts made by
        // EmitsOf.
        emitsBefore = socket->emitted.size();
    }
    // Drops the room choices while the menu and engine they were built with still stand. A test
    // may have reset the pointer already, in which case this does nothing.
    void TearDown() override { rooms.reset(); }

    void SetWallets(float deposit, float winnings) {
        GameDefaults::SetWALLET(deposit);
        GameDefaults::SetWINAMOUNT(winnings);
    }
    // Answers the session re-check that the last table action asked for.
    void AcceptSession(int status = 1) {
        // A status of 1 lets the waiting action go on, while the tests pass 0 and 3 for two kinds
        // of refusal. The assertion also proves that a re-check was really pending.
        ASSERT_TRUE(api->Answer("/auto_login", Envelope(status, "", Profile(true))));
        engine.Frame();
    }
    // A fatal assertion in a helper only leaves the helper: the test is marked as failed but
    // carries on with its next line.
    void TapAction(const std::string& action) { ASSERT_TRUE(TapByAction(*root, action)) << action; }
    // Taps the visible button bound to `action`, as a player would.
    bool TapByAction(engine::Node& node, const std::string& action) {
        // Searches depth first and skips a hidden button with the same action, so a button on a
        // closed panel cannot be tapped. The panels must therefore be opened in the order a player
        // would open them.
        if (auto* b = dynamic_cast<engine::Button*>(&node);
            b && b->action == action && b->Visible()) {
            return engine.GetInput().Tap(*b);
        }
        for (const auto& child : node.Children()) {
            if (TapByAction(*child, action)) {
                return true;
            }
        }
        return false;
    }
    int EmitsOf(const std::string& event) const {
        int n = 0;
        // Starts at the mark set by SetUp and is never reset within a test, so tests that loop
        // over cases compare with a count taken before the action.
        for (size_t i = emitsBefore; i < socket->emitted.size(); ++i) {
            n += socket->emitted[i].event == event ? 1 : 0;
        }
        return n;
    }
    // The payload as it goes out, fields in order.
    std::string LastPayload(const std::string& event) const {
        // Goes from the newest emit back, so with several emits of one event it gives the latest.
        for (auto it = socket->emitted.rbegin(); it != socket->emitted.rend(); ++it) {
            if (it->event == event) {
                return it->payload.dump();
            }
        }
        // ASSERT macros need a function returning void, so this records a plain failure and hands
        // back an empty string for the caller to compare.
        ADD_FAILURE() << "no emit of " << event;
        return {};
    }
    std::vector<std::string> Toasts() { return engine.GetToasts().History(); }
    // Looks through the whole history, so an older toast with the same text also counts.
    // WalletRule compares sizes instead, to prove that exactly one toast was added.
    bool Toasted(const std::string& text) {
        auto all = engine.GetToasts().History();
        return std::find(all.begin(), all.end(), text) != all.end();
    }

    // Opens the create form, picks seats and stake by list index, and taps CREATE.
    void CreateRoom(int seatsIndex, int stakeIndex) {
        TapAction("Action_Private_Open");
        TapAction("Action_Pvt_Create_Open");
        // Both values are zero-based list indexes, not seats or money: seats 0 to 2 stand for 2, 3
        // and 4 players, and stake 1 is 50. After the CREATE tap the session check is still open,
        // so the caller goes on with AcceptSession.
        rooms->dropdownCreatePlayer->SetValue(seatsIndex);
        rooms->dropdownCreateAmount->SetValue(stakeIndex);
        TapAction("Action_Create_Room");
    }
    void JoinRoom(const std::string& code) {
        TapAction("Action_Private_Open");
        TapAction("Action_Pvt_Join_Open");
        // Typed only after the form is open, since opening it clears the field.
        rooms->inpjoinroom->SetText(code);
        TapAction("Action_Pvt_Join_Room");
    }
    void PlayForMoney(int seatsIndex, int stakeIndex) {
        TapAction("Action_Open_Random_Money");
        // Seats index 0 is the entry "1 TO 1", which means two players at the table.
        rooms->dropdownMoneyPlayer->SetValue(seatsIndex);
        rooms->dropdownMoneyAmount->SetValue(stakeIndex);
        TapAction("Action_Join_Random_Money");
    }

    // Held by pointer so that a test can destroy the choices early and see what a late answer
    // does.
    std::unique_ptr<RoomSetupUI> rooms;
    size_t emitsBefore = 0;
};

}  // namespace

TEST_F(RoomSetup, ChoiceListsAndTheLobbyEntries) {
    EXPECT_EQ(rooms->dropdownCreatePlayer->options, (std::vector<std::string>{"2", "3", "4"}));
    // Both seat lists offer the same three table sizes and differ only in wording, so one index
    // means the same number of players in either.
    EXPECT_EQ(rooms->dropdownMoneyPlayer->options,
              (std::vector<std::string>{"1 TO 1", "3 PLAYERS", "4 PLAYERS"}));
    std::vector<std::string> stakes = {"20",  "50",   "100",  "150",  "200", "300",
                                       "500", "1000", "1500", "2000", "3000"};
    EXPECT_EQ(rooms->dropdownCreateAmount->options, stakes);
    EXPECT_EQ(rooms->dropdownMoneyAmount->options, stakes);
    // Nothing of the online choices shows until the player asks.
    EXPECT_FALSE(Shown(rooms->PrivateRoomUI));
    EXPECT_FALSE(Shown(rooms->PlayWithMoneyUI));
    // Counted before the tap, so the check below sees only the request made by opening the panel
    // and not those from the start.
    int versionChecks = api->Count("/app_version");
    TapAction("Action_Private_Open");
    EXPECT_TRUE(Shown(rooms->PrivateRoomUI));
    EXPECT_EQ(api->Count("/app_version"), versionChecks + 1) << "opening runs the version check";
    TapAction("Action_Private_Close");
    EXPECT_FALSE(Shown(rooms->PrivateRoomUI));
}

// Deposit plus winnings against the stake; a private room joined by code only needs money.
TEST_F(RoomSetup, WalletRule) {
    struct Case {
        const char* name;
        float deposit;
        float winnings;
        char path;  // c: create, m: money table, j: join by code
        // Index 0 is a stake of 20 and index 1 is 50. So 15 + 5 just meets 20, 15 + 4.99 misses it
        // by a hundredth, and 40 + 5 = 45 is short of 50. The join rows do not use the index.
        int stakeIndex;
        bool proceeds;
        // Null means that no toast at all may be added.
        const char* toast;
    } cases[] = {
        {"create, sum equals stake", 15, 5, 'c', 0, true, nullptr},
        {"create, a little short", 15, 4.99f, 'c', 0, false,
         "Not enough amount in both wallet to create the game."},
        {"money, sum equals stake", 15, 5, 'm', 0, true, nullptr},
        {"money, short of 50", 40, 5, 'm', 1, false,
         "Not enough amount in both wallet to play the game."},
        {"join, empty wallets", 0, 0, 'j', 0, false,
         "Not enough amount in both wallet to join the game."},
        {"join, half a unit of winnings", 0, 0.5f, 'j', 0, true, nullptr},
        {"join, half a unit of deposit", 0.5f, 0, 'j', 0, true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetWallets(c.deposit, c.winnings);
        // Loads pile up in this list, so without clearing it a second success would read {3, 3}
        // and fail the comparison with {3}.
        loadedScenes.clear();
        size_t toasts = Toasts().size();
        int creates = EmitsOf("createTable");
        if (c.path == 'c') {
            CreateRoom(0, c.stakeIndex);
        } else if (c.path == 'm') {
            PlayForMoney(0, c.stakeIndex);
        } else {
            JoinRoom("970");
        }
        // The short rows need this too: the session is asked even when the money will not do, and
        // the answer must be given before the refusal shows.
        AcceptSession();
        // Creating shows success by one more createTable emit, as its scene loads only later from
        // the created-room panel. The money table and joining by code go straight to scene 3.
        bool proceeded = c.path == 'c' ? EmitsOf("createTable") == creates + 1
                                       : loadedScenes == std::vector<int>{3};
        EXPECT_EQ(proceeded, c.proceeds);
        if (c.toast) {
            // Fatal on purpose, because back() on an empty list would be undefined.
            ASSERT_EQ(Toasts().size(), toasts + 1);
            EXPECT_EQ(Toasts().back(), c.toast);
        } else {
            EXPECT_EQ(Toasts().size(), toasts);
        }
        // Back to the lobby for the next case.
        for (engine::Node* panel : {rooms->PvtCreateUI, rooms->PvtJoinUI, rooms->PrivateRoomUI,
                                    rooms->PlayWithMoneyUI, rooms->CreatedRoomUI}) {
            panel->SetActive(false);
        }
        // A created room is never acknowledged in this test, so its "Loading..." would otherwise
        // still be up in the next case.
        feedback->HudHide();
    }
}

TEST_F(RoomSetup, CreateARoomReadItsCodeCopyItAndTakeTheSeat) {
    SetWallets(40, 20);
    TapAction("Action_Private_Open");
    TapAction("Action_Pvt_Create_Open");
    // Index 2 is 4 players and index 1 is a stake of 50, the figures expected in the payload
    // below. The wallets hold 40 + 20 = 60, enough for it.
    rooms->dropdownCreatePlayer->SetValue(2);
    rooms->dropdownCreateAmount->SetValue(1);
    ASSERT_TRUE(engine.GetInput().Tap(*rooms->CreateColorToggles[2]));
    TapAction("Action_Create_Room");
    EXPECT_EQ(EmitsOf("createTable"), 0) << "the session is checked first";
    AcceptSession();
    ASSERT_EQ(EmitsOf("createTable"), 1);
    // The token is tok-2 although SetUp stored tok-1, so the payload takes the token as it stands
    // after an /auto_login answer. Seats and stake go out as strings.
    EXPECT_EQ(LastPayload("createTable"),
              R"({"token":"tok-2","no_of_players":"4","room_fee":"50"})");
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_EQ(feedback->hudMessage, "Loading...");
    // The choices are stored by the time the request is out, before the server has agreed to the
    // room.
    EXPECT_EQ(TitleScreen::NoOfPlayer, 4);
    EXPECT_EQ(TitleScreen::BatAmount, 50);
    EXPECT_EQ(TitleScreen::LocalColor, 2);
    EXPECT_EQ(GameDefaults::LASTCOLOR(), 2);

    // The ack is what brings the code: it swaps the form for the created-room panel, keeps the
    // code for the game scene and takes the indicator down.
    socket->AckLast("createTable", {{"status", 1}, {"room", "970"}, {"message", ""}});
    EXPECT_TRUE(Shown(rooms->CreatedRoomUI));
    EXPECT_FALSE(Shown(rooms->PvtCreateUI));
    EXPECT_EQ(rooms->txtCreatedRoomCode->text, "970");
    EXPECT_EQ(TitleScreen::RoomCode, "970");
    EXPECT_FALSE(feedback->hudShown);

    TapAction("Action_Created_RoomClick");
    // The cast relies on the fixture having given the engine a recording device, and static_cast
    // does not check that.
    auto& services = static_cast<engine::RecordingDeviceServices&>(engine.Device());
    EXPECT_EQ(services.clipboard, "970");
    EXPECT_TRUE(Toasted("Code is copied 970"));

    // The share text is put together at the tap from the referral code, the site link and the room
    // code, so the first two have to be set before it.
    GameDefaults::SetREFCODE("ABC123");
    menu->New_Website_Link = "http://play.example/";
    TapAction("Action_Created_RoomShare");
    EXPECT_EQ(services.clipboard,
              "Hey, Download Zentaro App and Signup using my referral code :  ABC123. Play Real "
              "Money Ludo Games. Download App from : http://play.example/\nRoom code : 970");

    // Taking the seat raises the indicator again, which the ack had lowered, and marks the game as
    // a private one rather than a random join.
    TapAction("Action_Created_JoinRoom");
    EXPECT_EQ(loadedScenes, std::vector<int>{3});
    EXPECT_EQ(feedback->hudMessage, "Loading...");
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_FALSE(TitleScreen::ISRandomJoin);
    EXPECT_EQ(TitleScreen::GameMode, core::PRIVATE);
}

TEST_F(RoomSetup, CreateTableAnswers) {
    struct Case {
        const char* name;
        nlohmann::json ack;
        bool created;
        // Tells whether the indicator is still up after the ack. Status 0 and status 1 both take
        // it down, even when status 1 brings no usable room code. An unknown status or an answer
        // that is no object is ignored, so "Loading..." stays.
        bool hudAfter;
        std::string info;
    } cases[] = {
        {"refused",
         {{"status", 0}, {"room", ""}, {"message", "Room limit reached"}},
         false,
         false,
         "Room limit reached"},
        {"unknown status", {{"status", 2}, {"room", "971"}}, false, true, ""},
        {"code as a number", {{"status", 1}, {"room", 971}}, false, false, ""},
        {"no code", {{"status", 1}, {"message", ""}}, false, false, ""},
        {"not an object", nlohmann::json::array({1, 2}), false, true, ""},
    };
    // Well above the stake of 20 that index 0 picks, so the wallet rule never gets in the way of
    // the answers under test.
    SetWallets(100, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CreateRoom(0, 0);
        AcceptSession();
        EXPECT_TRUE(Shown(rooms->PvtCreateUI));
        socket->AckLast("createTable", c.ack);
        EXPECT_EQ(Shown(rooms->CreatedRoomUI), c.created);
        EXPECT_TRUE(Shown(rooms->PvtCreateUI));
        EXPECT_EQ(feedback->hudShown, c.hudAfter);
        EXPECT_EQ(rooms->txtCreatedRoomInfo->text, c.info);
        // A code sent as the number 971 is not converted to text: no room opens and the stored
        // code stays empty.
        EXPECT_EQ(TitleScreen::RoomCode, "");
        feedback->HudHide();
        // Cleared by hand, since the message from the refused row would otherwise still be there
        // for rows that expect none.
        rooms->txtCreatedRoomInfo->text.clear();
    }
    // An answer that comes after the menu has gone changes nothing.
    CreateRoom(0, 0);
    AcceptSession();
    // The emit is out and its ack still pending when the choices are destroyed, so the answer
    // reaches a callback whose owner is gone. RoomCode is static and can still be read to show
    // that nothing was written.
    rooms.reset();
    socket->AckLast("createTable", {{"status", 1}, {"room", "972"}});
    EXPECT_EQ(TitleScreen::RoomCode, "");
}

TEST_F(RoomSetup, SessionReCheckGuardsEveryTableAction) {
    SetWallets(100, 0);
    // Refused token: the session is deleted instead of creating.
    CreateRoom(0, 0);
    // CreateRoom has already tapped this button once, and its check is still unanswered.
    TapAction("Action_Create_Room");
    // Two is the sign-in in SetUp plus one re-check; a third would mean the second tap had asked
    // again.
    EXPECT_EQ(api->Count("/auto_login"), 2) << "a second tap while checking asks nothing more";
    AcceptSession(0);
    EXPECT_EQ(EmitsOf("createTable"), 0);
    EXPECT_TRUE(loadedScenes.empty());

    JoinRoom("970");
    // Status 3 goes further than the 0 above, which loaded no scene: here the stored key is
    // emptied and scene 0 loaded.
    AcceptSession(3);
    EXPECT_EQ(loadedScenes, std::vector<int>{0}) << "back to the start with no session";
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "");
}

TEST_F(RoomSetup, JoinByCode) {
    // There is money enough to join, so only the blank code can be what stops the first try.
    SetWallets(0, 3);
    TapAction("Action_Private_Open");
    TapAction("Action_Pvt_Join_Open");
    // Spaces alone count as no code, just as the spaces around 123456 further down are dropped
    // before it is stored.
    rooms->inpjoinroom->SetText("  ");
    TapAction("Action_Pvt_Join_Room");
    AcceptSession();
    EXPECT_TRUE(loadedScenes.empty()) << "no code, no move and no message";
    EXPECT_TRUE(Toasts().empty());

    TapAction("Action_Pvt_Join_Close");
    TapAction("Action_Pvt_Join_Open");
    EXPECT_EQ(rooms->inpjoinroom->Value(), "") << "opening clears the code";
    rooms->inpjoinroom->SetText(" 123456 ");
    // The position of the toggle is the colour number, so the fourth one has to appear as 3 in
    // both the current and the remembered colour.
    ASSERT_TRUE(engine.GetInput().Tap(*rooms->PvtJoinColorToggle[3]));
    TapAction("Action_Pvt_Join_Room");
    AcceptSession();
    EXPECT_EQ(loadedScenes, std::vector<int>{3});
    EXPECT_EQ(TitleScreen::RoomCode, "123456");
    EXPECT_EQ(TitleScreen::LocalColor, 3);
    EXPECT_EQ(GameDefaults::LASTCOLOR(), 3);
    EXPECT_FALSE(TitleScreen::ISRandomJoin);
    EXPECT_EQ(feedback->hudMessage, "Loading...");
}

TEST_F(RoomSetup, PublicTableBySeatsAndStake) {
    SetWallets(100, 0);
    struct Case {
        // Each row gives two indexes and then the values they must turn into: {1, 0, 3, 20} is the
        // second seat entry, three players, with the first stake, 20.
        int seatsIndex;
        int stakeIndex;
        int seats;
        int stake;
    } cases[] = {{0, 2, 2, 100}, {1, 0, 3, 20}, {2, 1, 4, 50}};
    for (const auto& c : cases) {
        loadedScenes.clear();
        // Set back on each round, because the round before leaves it true and the check would then
        // prove nothing.
        TitleScreen::ISRandomJoin = false;
        PlayForMoney(c.seatsIndex, c.stakeIndex);
        AcceptSession();
        EXPECT_EQ(loadedScenes, std::vector<int>{3});
        EXPECT_TRUE(TitleScreen::ISRandomJoin);
        EXPECT_EQ(TitleScreen::GameMode, core::ONLINE);
        EXPECT_EQ(TitleScreen::NoOfPlayer, c.seats);
        // Seats and stake are each stored twice, in the general fields and again in those for the
        // random join, and the two must agree.
        EXPECT_EQ(TitleScreen::RandomJoinPlayer, c.seats);
        EXPECT_EQ(TitleScreen::RandomJoinAmount, c.stake);
        EXPECT_EQ(TitleScreen::BatAmount, c.stake);
        rooms->PlayWithMoneyUI->SetActive(false);
    }
    // Refused for money: the colour is stored already, the panel stays and nothing starts.
    loadedScenes.clear();
    TitleScreen::ISRandomJoin = false;
    TapAction("Action_Open_Random_Money");
    ASSERT_TRUE(engine.GetInput().Tap(*rooms->MoneyColorToggles[1]));
    // Index 4 is a stake of 200, twice what the wallets hold.
    rooms->dropdownMoneyAmount->SetValue(4);
    TapAction("Action_Join_Random_Money");
    AcceptSession();
    EXPECT_TRUE(loadedScenes.empty());
    EXPECT_FALSE(TitleScreen::ISRandomJoin);
    EXPECT_EQ(GameDefaults::LASTCOLOR(), 1);
    EXPECT_TRUE(Shown(rooms->PlayWithMoneyUI));
}

TEST_F(RoomSetup, PlayersAvailableAtTheChosenTable) {
    TapAction("Action_Open_Random_Money");
    // Nothing has been picked yet, so the first question carries the first entry of each list: 2
    // players and a stake of 20.
    ASSERT_EQ(EmitsOf("get_online_players_in_table"), 1) << "asked when the panel opens";
    EXPECT_EQ(LastPayload("get_online_players_in_table"),
              R"({"no_of_players":"2","room_fee":"20"})");
    socket->AckLast("get_online_players_in_table", {{"status", 1}, {"count", 5}});
    EXPECT_EQ(rooms->txtOnlinePlayerPerAmount->text, "Players available : 5");

    // A tap on a chip of either list asks again for the new choice.
    auto* seats = static_cast<ui::ChoiceChips*>(rooms->dropdownMoneyPlayer);
    // The chips are areas within a single node, so a tap on the node could not pick one. The
    // chip's rectangle is local to the widget, and its centre is turned into world coordinates for
    // the pointer.
    engine::Rect chip = seats->ChipRect(2);
    engine::Vec2 centre = seats->WorldTransform().Apply({chip.x + chip.w / 2, chip.y + chip.h / 2});
    engine.GetInput().PointerDown(centre);
    engine.GetInput().PointerUp(centre);
    EXPECT_EQ(rooms->dropdownMoneyPlayer->Value(), 2);
    rooms->dropdownMoneyAmount->SetValue(10);
    // Three in all: one for opening the panel, one for the tapped chip and one for the stake set
    // from code, which asks as well.
    ASSERT_EQ(EmitsOf("get_online_players_in_table"), 3);
    EXPECT_EQ(LastPayload("get_online_players_in_table"),
              R"({"no_of_players":"4","room_fee":"3000"})");
    // The count is shown exactly as its JSON text; an older question's answer is not shown.
    socket->emitted[socket->emitted.size() - 1].ack({{"count", "7"}});
    EXPECT_EQ(rooms->txtOnlinePlayerPerAmount->text, "Players available : \"7\"");
    // The emit before it asked about 4 players at 20, the choice between the tap and the new
    // stake. Its late 99 must not replace the count for the table now chosen.
    socket->emitted[socket->emitted.size() - 2].ack({{"count", 99}});
    EXPECT_EQ(rooms->txtOnlinePlayerPerAmount->text, "Players available : \"7\"");
    // An answer without a count leaves the line as it was.
    socket->AckLast("get_online_players_in_table", {{"status", 0}});
    EXPECT_EQ(rooms->txtOnlinePlayerPerAmount->text, "Players available : \"7\"");
}

TEST_F(RoomSetup, ColourChoiceIsOneColour) {
    auto& toggles = rooms->MoneyColorToggles;
    TapAction("Action_Open_Random_Money");
    ASSERT_TRUE(engine.GetInput().Tap(*toggles[1]));
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[1]->IsOn());
    // A toggle on its own would go off at a second tap; the group has to keep one colour on.
    ASSERT_TRUE(engine.GetInput().Tap(*toggles[1]));
    EXPECT_TRUE(toggles[1]->IsOn()) << "the chosen colour stays chosen";
    // Switched on behind the group's back, the higher colour wins.
    toggles[3]->SetIsOn(true, false);
    SetWallets(100, 0);
    // Toggles 1 and 3 are both on at this point, so the join has to settle on one of them.
    TapAction("Action_Join_Random_Money");
    AcceptSession();
    EXPECT_EQ(TitleScreen::LocalColor, 3);
}

// With the socket down, a table request has nobody to answer it: creating a room says so at once
// instead of a "Loading..." that only the watchdog ends, and the availability line shows no
// count rather than the last one it had.
TEST_F(RoomSetup, TableRequestsWhileTheSocketIsDownSaySo) {
    SetWallets(100, 0);
    feedback->HudHide();
    TapAction("Action_Open_Random_Money");
    socket->AckLast("get_online_players_in_table", {{"count", 5}});
    // Makes sure that a real count is showing first, or its absence later on would prove nothing.
    ASSERT_EQ(rooms->txtOnlinePlayerPerAmount->text, "Players available : 5");
    TapAction("Action_Close_Random_Money");

    // The id is emptied before the event fires, so that a listener which looks at it already finds
    // the socket without one.
    socket->id.clear();
    socket->Fire("disconnect");
    CreateRoom(0, 0);
    AcceptSession();
    EXPECT_EQ(EmitsOf("createTable"), 0);
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_TRUE(Toasted(account::ApiExchange::kUnreachable)) << testing::PrintToString(Toasts());
    EXPECT_TRUE(Shown(rooms->PvtCreateUI)) << "the form stays for another try";
    // Both panels are closed again from the inside out, to get back to the lobby and its money
    // entry.
    TapAction("Action_Pvt_Create_Close");
    TapAction("Action_Private_Close");

    TapAction("Action_Open_Random_Money");
    EXPECT_EQ(rooms->txtOnlinePlayerPerAmount->text,
              std::string("Players available : ") + TitleScreen::kNoCount);

    socket->id = "sid-2";
    socket->Fire("connect");
    CreateRoom(0, 0);
    AcceptSession();
    // This is the total for the whole test, so it also shows that the attempt made while offline
    // was not kept and sent on reconnecting.
    EXPECT_EQ(EmitsOf("createTable"), 1) << "connected again, it is asked";
    EXPECT_TRUE(feedback->hudShown);
}
