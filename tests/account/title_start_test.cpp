/*
 * Drives the title screen's start against a fake server and simulated time, from the stored token
 * to the title, the OTP panel or the lobby. With a token the start posts /auto_login; the answer
 * picks the panel, the finish step asks for the version, and an accepted session joins on the
 * socket two seconds later. No answer at all leads to repeated attempts instead. Requests stay
 * pending until a test answers them, then frames or seconds are run so the screen can react. Later
 * tests cover the session re-check, refresh, version answer, rooted devices and balance labels.
 */
#include "title_fixture.h"

using namespace titletest;
using account::GameDefaults;
using account::TitleScreen;

namespace {

class TitleStart : public TitleFixture {
  protected:
    // Has to run before Build, because the start looks at the stored token to decide whether to
    // ask the server.
    void SignedInBefore() { GameDefaults::SetAUTH_KEY("tok-1"); }
};

}  // namespace

// With no token stored, /auto_login is not sent and the start goes straight to the title. The
// remembered number and password only fill the login inputs; they do not sign the player in.
TEST_F(TitleStart, WithoutSessionShowsTitleAndFinishes) {
    secrets->values["password"] = "remembered";
    account::RememberedLogin::SetMobile("9876543210");
    Build();
    Settle();
    EXPECT_TRUE(Shown(menu->TitleUI));
    EXPECT_FALSE(Shown(menu->LoginUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_EQ(api->Count("/auto_login"), 0);
    // The finish step: remembered inputs, version check, server time.
    EXPECT_EQ(menu->inploginPhone->Value(), "9876543210");
    EXPECT_EQ(menu->inploginpass->Value(), "remembered");
    EXPECT_EQ(api->Count("/app_version"), 1);
    EXPECT_EQ(socket->Count("srever_time"), 1);
    EXPECT_EQ(socket->Count("join"), 0);
}

TEST_F(TitleStart, AutoLoginOutcomes) {
    // Each row gives the raw answer body, the panels expected afterwards, whether the indicator is
    // still up, and whether the finish step ran. The verified row keeps the indicator because the
    // later socket registration is what hides it.
    struct Case {
        const char* name;
        std::string body;
        bool title;
        bool lobby;
        bool otp;
        bool hudAfter;
        bool finished;
    } cases[] = {
        {"empty body", "", true, false, false, false, true},
        {"verified", Envelope(1, "ok", Profile(true)).dump(), false, true, false, true, true},
        {"refused", Envelope(0, "Your session has expired").dump(), true, false, false, false,
         true},
        {"session gone", Envelope(3, "Session expired").dump(), true, false, false, false, true},
        // Not an envelope: abandoned, the watchdog reports it and the finish step waits.
        {"not json", "<html>", false, false, false, true, false},
    };
    // The same answer, first or after the server could not be reached once.
    for (bool unreachedFirst : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (unreachedFirst ? ", after no answer" : ""));
            // Fresh fakes bring the request counts and the indicator state back to zero for each
            // row. The token is stored again because the verified row replaces it with tok-2.
            api = std::make_shared<FakeApi>();
            feedback = std::make_shared<FakeFeedback>();
            menu.reset();
            engine.SceneLayer().DestroyChildren();
            SignedInBefore();
            Build();
            ASSERT_TRUE(feedback->hudShown);
            EXPECT_EQ(feedback->hudMessage, "Loading...");
            if (unreachedFirst) {
                ASSERT_TRUE(api->Unreached("/auto_login"));
                // The first pause is 2 s, so after 2.1 s the second request is pending and can be
                // answered.
                engine.RunFor(2.1);
            }
            ASSERT_TRUE(api->Answer("/auto_login", c.body));
            Settle();
            EXPECT_EQ(Shown(menu->TitleUI), c.title);
            EXPECT_EQ(Shown(menu->LobbyUI), c.lobby);
            EXPECT_EQ(Shown(menu->OtpUI), c.otp);
            EXPECT_EQ(feedback->hudShown, c.hudAfter);
            EXPECT_EQ(api->Count("/app_version"), c.finished ? 1 : 0);
            // A refused token is "cleared" through the profile store, which keeps the stored copy.
            EXPECT_EQ(GameDefaults::AUTH_KEY(), c.lobby ? "tok-2" : "tok-1");
            // Twenty seconds is longer than the longest pause of 15 s, so a repeat that was still
            // scheduled would show up in the count.
            engine.RunFor(20);
            EXPECT_EQ(api->Count("/auto_login"), unreachedFirst ? 2 : 1)
                << "no further attempt once answered";
        }
    }
}

// A server that cannot be reached says nothing about the session: no title panel, the session
// kept, the finish step waiting, and the start asking again until the server answers.
TEST_F(TitleStart, UnreachableServerAtStartKeepsTheSessionAndAsksAgain) {
    SignedInBefore();
    Build();
    ASSERT_TRUE(api->Unreached("/auto_login"));
    engine.Frame();
    EXPECT_FALSE(Shown(menu->TitleUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_TRUE(feedback->hudShown);
    EXPECT_EQ(feedback->hudMessage, "Loading...");
    EXPECT_EQ(engine.GetToasts().History(),
              std::vector<std::string>{account::ApiExchange::kUnreachable});
    // Each pause counts from the failed attempt before it; after 15 s the pause stays 15 s.
    for (double pause : {2.0, 4.0, 8.0, 15.0, 15.0, 15.0}) {
        SCOPED_TRACE(pause);
        int asked = api->Count("/auto_login");
        // Stops 0.1 s short of the pause, then steps 0.1 s past it: for a pause of 4 s nothing is
        // sent by 3.9 s and one more request is out by 4.1 s. Failing that request starts the next
        // pause.
        engine.RunFor(pause - 0.1);
        EXPECT_EQ(api->Count("/auto_login"), asked);
        engine.RunFor(0.2);
        EXPECT_EQ(api->Count("/auto_login"), asked + 1);
        EXPECT_EQ(api->sent.back().Field("token"), "tok-1");
        ASSERT_TRUE(api->Unreached("/auto_login"));
        engine.Frame();
    }
    EXPECT_FALSE(Shown(menu->TitleUI));
    EXPECT_EQ(feedback->hudShows, 1) << "a new indicator would restart its watchdog";
    EXPECT_EQ(engine.GetToasts().History().size(), 1u) << "told once, not at every attempt";
    EXPECT_EQ(api->Count("/app_version"), 0) << "the finish step waits for an answer";
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-1");
    EXPECT_EQ(socket->Count("srever_time"), 0);

    // The server is back: the start goes on as with a first answer.
    engine.RunFor(15);
    // Seven requests have failed by now, the first one and six in the loop. The last 15 s pause
    // brings out the eighth, which is the one answered here.
    ASSERT_TRUE(api->Answer("/auto_login", Envelope(1, "ok", Profile(true))));
    Settle();
    EXPECT_TRUE(Shown(menu->LobbyUI));
    EXPECT_FALSE(Shown(menu->TitleUI));
    EXPECT_EQ(api->Count("/app_version"), 1);
    // Two more seconds reach the delayed join. The version count is read again to show that the
    // finish step ran once, not once per attempt.
    engine.RunFor(2);
    EXPECT_EQ(socket->Count("join"), 1);
    EXPECT_EQ(api->Count("/app_version"), 1);
}

// A repeat that outlived the menu would act for a screen that is gone. The second failure leaves a
// 4 s pause running when the menu is destroyed, and 60 s then pass without a third request.
TEST_F(TitleStart, AskingAgainEndsWithTheMenu) {
    SignedInBefore();
    Build();
    ASSERT_TRUE(api->Unreached("/auto_login"));
    engine.RunFor(2.1);
    ASSERT_TRUE(api->Unreached("/auto_login"));
    menu.reset();
    engine.SceneLayer().DestroyChildren();
    engine.RunFor(60);
    EXPECT_EQ(api->Count("/auto_login"), 2);
}

// The session is accepted but username is missing, so the profile cannot be stored. The start
// falls back to the title and still finishes, instead of leaving the indicator up with no panel.
// The three seconds at the end cover the two-second join delay, so the zero shows that no
// registration was scheduled.
TEST_F(TitleStart, UnreadableProfileAtStartLandsOnTheTitleNotAnEmptyMenu) {
    GameDefaults::SetAUTH_KEY("tok-1");
    Build();
    nlohmann::json data = Profile();
    data.erase("username");
    ASSERT_TRUE(api->Answer("/auto_login", Envelope(1, "ok", data)));
    Settle();
    EXPECT_TRUE(Shown(menu->TitleUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_EQ(api->Count("/app_version"), 1) << "the finish step ran";
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-1");
    engine.RunFor(3);
    EXPECT_EQ(socket->Count("join"), 0);
}

TEST_F(TitleStart, VerifiedSessionRegistersOnTheSocketTwoSecondsLater) {
    SignedInBefore();
    Build();
    api->Answer("/auto_login", Envelope(1, "ok", Profile(true)));
    engine.RunFor(1.9);
    EXPECT_EQ(socket->Count("join"), 0);
    EXPECT_TRUE(feedback->hudShown) << "the registration hides the indicator";
    engine.RunFor(0.2);
    ASSERT_EQ(socket->Count("join"), 1);
    // tok-2 comes from the profile in the answer, so the join has to use the renewed token and not
    // the tok-1 the start was made with.
    EXPECT_EQ(socket->emitted.back().payload.dump(), R"({"token":"tok-2"})");
    // The ack supplies the clock's starting point, here 0 sent as text. Each tick adds 1000 ms, so
    // 3.01 s gives three ticks and 3000 ms; the extra 0.01 s keeps the third tick off the very
    // edge of the run.
    socket->AckLast("join", {{"status", 1}, {"server_time", "0"}, {"joined", 0}});
    EXPECT_TRUE(menu->ISRegistred);
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_EQ(socket->Count("get_online_players"), 1);
    EXPECT_EQ(menu->ServerClockMs(), 0);
    engine.RunFor(3.01);
    EXPECT_EQ(menu->ServerClockMs(), 3000) << "the server clock ticks once a second";
    // The profile reached the lobby.
    EXPECT_EQ(root->Find<engine::Text>("LobbyUI/txtusername")->text, "ravi_k");
    EXPECT_EQ(root->Find<engine::Text>("txtMainBalance")->text, "10.5");
    EXPECT_EQ(root->Find<engine::Text>("txtWinBalance")->text, "4.25");
    // The total is the main balance plus the winnings: 10.5 + 4.25 = 14.75.
    EXPECT_EQ(root->Find<engine::Text>("txtTotalBalance")->text, "14.75");
    EXPECT_EQ(root->Find<engine::Text>("txtTotalMatch")->text, "7");
}

TEST_F(TitleStart, UnverifiedMobileLandsOnOtpAndIsStillRegistered) {
    SignedInBefore();
    Build();
    api->Answer("/auto_login", Envelope(1, "ok", Profile(false)));
    // One frame lets the screen handle the answer and post /send_otp, which is then pending and
    // can be inspected.
    engine.Frame();
    SentRequest* otp = api->Pending("/send_otp");
    ASSERT_NE(otp, nullptr);
    EXPECT_EQ(otp->Field("token"), "tok-2");
    EXPECT_FALSE(otp->sessionData) << "the automatic OTP post carries no session-data";
    api->Answer("/send_otp", Envelope(1, "OTP sent to your mobile number"));
    Settle();
    EXPECT_TRUE(Shown(menu->OtpUI));
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_EQ(menu->txtOptinfo->text, "OTP sent to your mobile number");
    EXPECT_FALSE(feedback->hudShown);
    // Settling has already used part of the two seconds, so another 1.5 s is enough to see the
    // join.
    engine.RunFor(1.5);
    EXPECT_EQ(socket->Count("join"), 1);
}

// A refused OTP request leaves the OTP panel closed, and the server's message is shown in the
// signup info label.
TEST_F(TitleStart, OtpRefusalAtStartGoesToTheSignupInfo) {
    SignedInBefore();
    Build();
    api->Answer("/auto_login", Envelope(1, "ok", Profile(false)));
    engine.Frame();
    api->Answer("/send_otp", Envelope(0, "Please wait before asking again"));
    Settle();
    EXPECT_FALSE(Shown(menu->OtpUI));
    EXPECT_EQ(menu->txtsignupinfo->text, "Please wait before asking again");
}

// Storing is all or nothing: with total_match missing, neither the new username nor the new token
// replaces the old values, although both came with the answer.
TEST_F(TitleStart, ProfileWithoutRequiredKeyIsNotHalfStored) {
    SignedInBefore();
    GameDefaults::SetUSERNAME("old");
    Build();
    auto profile = Profile(true);
    profile.erase("total_match");
    api->Answer("/auto_login", Envelope(1, "ok", profile));
    // Three seconds go past the moment at which a join would have been sent.
    Settle(3);
    EXPECT_EQ(GameDefaults::USERNAME(), "old");
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-1");
    EXPECT_FALSE(Shown(menu->LobbyUI));
    EXPECT_EQ(socket->Count("join"), 0);
}

TEST_F(TitleStart, FacebookAccountHidesChangePassword) {
    for (const char* facebookId : {"", "fb123"}) {
        // The second pass needs its own menu and api, because the button state and the answered
        // request belong to the first. The token is also put back, since a stored profile replaces
        // it.
        menu.reset();
        engine.SceneLayer().DestroyChildren();
        api = std::make_shared<FakeApi>();
        SignedInBefore();
        Build();
        auto profile = Profile(true);
        profile["facebook_id"] = facebookId;
        api->Answer("/auto_login", Envelope(1, "ok", profile));
        Settle();
        EXPECT_EQ(menu->btnchangepws->Visible(), std::string(facebookId).empty()) << facebookId;
    }
}

TEST_F(TitleStart, VersionAndMaintenanceScreens) {
    Build();
    Settle();
    // The version comes as text here and as a number in the next test. Update and maintenance are
    // separate signals, and one answer can raise both screens.
    api->Answer("/app_version", Envelope(1, "App version",
                                         {{"value", "6"},
                                          {"apk_link", "http://127.0.0.1/ludo.apk"},
                                          {"undermaintenance", "Y"},
                                          {"note", "Back at six"},
                                          {"website_link", "http://example.com/"},
                                          {"number", "+91 1"},
                                          {"email", "help@example.com"}}));
    engine.Frame();
    EXPECT_TRUE(feedback->versionShown);
    EXPECT_TRUE(feedback->maintenanceShown);
    EXPECT_EQ(feedback->maintenanceNote, "Back at six");
    EXPECT_EQ(menu->New_version_Link, "http://127.0.0.1/ludo.apk");
    EXPECT_EQ(menu->New_Website_Link, "http://example.com/");
    EXPECT_EQ(GameDefaults::WHATSUPNO(), "+91 1");
    EXPECT_EQ(GameDefaults::CONTACTEMAIL(), "help@example.com");
    // With both links set, the action opens the apk link and not the website.
    menu->Action_Open_Web();
    auto& services = static_cast<engine::RecordingDeviceServices&>(engine.Device());
    ASSERT_EQ(services.openedUrls.size(), 1u);
    EXPECT_EQ(services.openedUrls[0], "http://127.0.0.1/ludo.apk");
    // The menu stays usable behind the update screen.
    Tap(root->Find("TitleUI/btnLogin"));
    Settle();
    EXPECT_TRUE(Shown(menu->LoginUI));
}

TEST_F(TitleStart, CurrentVersionShowsNothing) {
    Build();
    Settle();
    // A value of 5 counts as current. The other keys are left out, and a missing undermaintenance
    // entry means no maintenance.
    api->Answer("/app_version", Envelope(1, "App version", {{"value", 5}}));
    engine.Frame();
    EXPECT_FALSE(feedback->versionShown);
    EXPECT_FALSE(feedback->maintenanceShown);
}

TEST_F(TitleStart, SessionRecheckAndDeletion) {
    GameDefaults::SetAUTH_KEY("tok-1");
    GameDefaults::SetUSERNAME("ravi");
    secrets->values["password"] = "pw";
    // Build(false) leaves out the start's own /auto_login even though a token is stored, so the
    // requests here are the ones CustomAutoLogin makes.
    Build(false);
    int continued = 0;
    menu->CustomAutoLogin([&] { ++continued; });
    api->Answer("/auto_login", Envelope(1, "ok", Profile()));
    engine.Frame();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(GameDefaults::USERNAME(), "ravi") << "the re-check does not store the profile";
    menu->CustomAutoLogin([&] { ++continued; });
    // Status 3 wipes the token, the username and the saved password, loads scene 0 and does not
    // run the continuation. At the start the same status keeps the stored token, so the two paths
    // are not interchangeable.
    api->Answer("/auto_login", Envelope(3, "Session expired"));
    engine.Frame();
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(GameDefaults::AUTH_KEY(), "");
    EXPECT_EQ(GameDefaults::USERNAME(), "");
    EXPECT_TRUE(secrets->values.empty());
    EXPECT_EQ(loadedScenes, std::vector<int>{0});
}

// Neither the re-check before a table action nor the refresh can judge the session without an
// answer: the player is told why nothing happens, and the session stays.
TEST_F(TitleStart, SessionCallsWithoutAnAnswerTellThePlayerAndKeepTheSession) {
    for (bool recheck : {true, false}) {
        SCOPED_TRACE(recheck ? "re-check" : "refresh");
        menu.reset();
        engine.SceneLayer().DestroyChildren();
        api = std::make_shared<FakeApi>();
        feedback = std::make_shared<FakeFeedback>();
        GameDefaults::SetAUTH_KEY("tok-1");
        Build(false);
        // Both passes share the engine, so in the second one the toast history already holds the
        // first message. The baseline makes the check count just the new toast.
        size_t toasts = engine.GetToasts().History().size();
        int continued = 0;
        if (recheck) {
            menu->CustomAutoLogin([&] { ++continued; });
        } else {
            menu->RefreshData();
        }
        ASSERT_TRUE(api->Unreached("/auto_login"));
        // Five seconds is well past the 2 s after which the start would repeat its request, so a
        // count of 1 shows that these calls do not.
        engine.RunFor(5);
        ASSERT_EQ(engine.GetToasts().History().size(), toasts + 1);
        EXPECT_EQ(engine.GetToasts().History().back(), account::ApiExchange::kUnreachable);
        EXPECT_EQ(continued, 0);
        EXPECT_EQ(GameDefaults::AUTH_KEY(), "tok-1");
        EXPECT_TRUE(loadedScenes.empty());
        EXPECT_FALSE(Shown(menu->TitleUI));
        // The refresh leaves its indicator to the watchdog; the re-check shows none.
        EXPECT_EQ(feedback->hudShown, !recheck);
        EXPECT_EQ(api->Count("/auto_login"), 1) << "only the start asks again by itself";
    }
}

TEST_F(TitleStart, RefreshKeepsTheMatchCountWhenMissing) {
    GameDefaults::SetAUTH_KEY("tok-1");
    GameDefaults::SetTOTALMATCH(9);
    Build(false);
    menu->RefreshData();
    EXPECT_TRUE(feedback->hudShown);
    auto profile = Profile();
    // A refresh tolerates the missing total_match and keeps the 9, while the start rejects a
    // profile with the same gap. The wallet is still taken over.
    profile.erase("total_match");
    profile["main_wallet"] = 250;
    api->Answer("/auto_login", Envelope(1, "ok", profile));
    engine.Frame();
    EXPECT_FALSE(feedback->hudShown);
    EXPECT_EQ(GameDefaults::TOTALMATCH(), 9);
    EXPECT_EQ(root->Find<engine::Text>("txtMainBalance")->text, "250");
}

TEST_F(TitleStart, RootedDeviceIsRefusedWithAnAlertThatQuits) {
    Build();
    Settle();
    EXPECT_TRUE(feedback->warnings.empty()) << "a desktop is never refused";
    menu.reset();
    engine.SceneLayer().DestroyChildren();
    // The device is examined when the menu is built, so changing the flag needs a new build. The
    // feedback fake is kept, and since it was empty before, the single warning belongs to the
    // second build.
    device->rooted = true;
    Build();
    Settle();
    ASSERT_EQ(feedback->warnings.size(), 1u);
    ASSERT_TRUE(feedback->warningOk);
    feedback->warningOk();
    EXPECT_TRUE(device->quit);
}

TEST_F(TitleStart, MenuBalancesGoThroughTheWalletLabelsAndSkipAClosedPanel) {
    Build(false);
    wallet::BalanceLabels& labels = menu->balances;
    auto* panel = root->Add<engine::Node>("HistoryPanel");
    // The list holds weak references. Destroying the panel leaves a dead entry behind, which the
    // update has to pass over while still writing the living label.
    labels.txtMainBalance.push_back(panel->Add<engine::Text>("txtMainBalance")->Weak());
    root->DestroyChild(panel);
    GameDefaults::SetWALLET(3.5f);
    GameDefaults::SetWINAMOUNT(2);
    menu->SetUserMainBalance();
    // The combined label adds both amounts: 3.5 + 2 = 5.5.
    menu->setUserComboBalance();
    EXPECT_EQ(root->Find<engine::Text>("txtMainBalance")->text, "3.5");
    EXPECT_EQ(root->Find<engine::Text>("txtTotalBalance")->text, "5.5");
}
