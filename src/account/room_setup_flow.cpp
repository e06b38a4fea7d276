/*
 * Drives the lobby panels for creating a private room, joining one by code and joining a public
 * money table. Each of these three actions goes through a session check, then tests the wallet,
 * records the choices in TitleScreen's static fields and loads the board scene; creation first
 * waits for the server's answer and shows the room code. The static fields carry the choices
 * across the scene change, so they are set before loading. Replies may come after this object is
 * gone, so callbacks test a weak token before touching it.
 */
#include <spdlog/spdlog.h>

#include "account/api_answer.h"
#include "account/api_exchange.h"
#include "account/game_defaults.h"
#include "account/lobby_socket.h"
#include "account/room_setup_ui.h"
#include "account/signup_checks.h"
#include "account/title_screen.h"
#include "core/offline_choices.h"
#include "engine/engine.h"
#include "engine/widgets.h"
#include "platform/my_share.h"
#include "sound/sound_manager.h"

namespace account {

namespace {

constexpr const char* kLoading = "Loading...";
constexpr int kOnlineBoard = 3;

// stoi reads the leading digits and ignores the rest; text without any, or out of range, gives 0.
// "1 TO 1" would give 1 although it means two players, so the money player list is read by index
// instead.
int OptionValue(const engine::Dropdown& list) {
    try {
        return std::stoi(list.SelectedText());
    } catch (const std::exception&) {
        return 0;
    }
}

}  // namespace

// These texts are parsed by OptionValue and sent as the player count, so each must start with its
// number.
const std::vector<std::string>& RoomSetupUI::CreatePlayerOptions() {
    static const std::vector<std::string> options = {"2", "3", "4"};
    return options;
}

// The position carries the meaning: index + 2 is the player count, so index 0 is two players and
// index 2 is four. Reordering the entries or inserting one would break AskAvailability and
// JoinPublicTable.
const std::vector<std::string>& RoomSetupUI::MoneyPlayerOptions() {
    static const std::vector<std::string> options = {"1 TO 1", "3 PLAYERS", "4 PLAYERS"};
    return options;
}

const std::vector<int>& RoomSetupUI::Stakes() {
    static const std::vector<int> stakes = {20,  50,   100,  150,  200, 300,
                                            500, 1000, 1500, 2000, 3000};
    return stakes;
}

void RoomSetupUI::FillChoiceLists() {
    std::vector<std::string> stakes;
    // Both amount lists get the same texts, which are later parsed back into the fee.
    for (int stake : Stakes()) {
        stakes.push_back(std::to_string(stake));
    }
    dropdownCreatePlayer->options = CreatePlayerOptions();
    dropdownMoneyPlayer->options = MoneyPlayerOptions();
    dropdownCreateAmount->options = stakes;
    dropdownMoneyAmount->options = stakes;
    for (engine::Dropdown* list :
         {dropdownCreatePlayer, dropdownMoneyPlayer, dropdownCreateAmount, dropdownMoneyAmount}) {
        list->SetValue(0, false);
    }
    // The colour chosen last time comes up first.
    int last = GameDefaults::LASTCOLOR();
    // The stored number indexes the toggle groups, so anything outside 0 to 3 is ignored and the
    // toggles stay as they are.
    if (last >= 0 && last < 4) {
        for (auto* group : {&CreateColorToggles, &PvtJoinColorToggle, &MoneyColorToggles}) {
            (*group)[static_cast<size_t>(last)]->SetIsOn(true);
        }
    }
}

void RoomSetupUI::Tap() {
    if (auto* sound = sound::SoundManager::Instance()) {
        sound->PlayTapSound();
    }
}

void RoomSetupUI::Toast(const std::string& text) {
    engine_.GetToasts().Show(text);
}

// Deposited and won money count together in the tests before a game: 60 and 40 cover a stake of
// 100.
float RoomSetupUI::WalletSum() {
    return GameDefaults::WALLET() + GameDefaults::WINAMOUNT();
}

// Runs `then` from CustomAutoLogin's callback. A tap while the same check is still running is
// dropped, so a double tap does not create two rooms; each action has its own handle and does not
// block the others. The callers' lambdas capture `this`, which is why the token is tested before
// `then` is called.
void RoomSetupUI::AfterSessionCheck(engine::TaskHandle& pending, std::function<void()> then) {
    if (menu_.Tasks().IsRunning(pending)) {
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    pending = menu_.CustomAutoLogin([alive, then = std::move(then)] {
        if (!alive.expired()) {
            then();
        }
    });
}

void RoomSetupUI::Action_Private_Open() {
    Tap();
    menu_.CheckGameVersion();
    PrivateRoomUI->SetActive(true);
}

void RoomSetupUI::Action_Private_Close() {
    Tap();
    PrivateRoomUI->SetActive(false);
}

void RoomSetupUI::Action_Pvt_Create_Open() {
    Tap();
    // Removes the refusal message a previous attempt may have left.
    txtCreatedRoomInfo->text.clear();
    PvtCreateUI->SetActive(true);
}

void RoomSetupUI::Action_Pvt_Create_Close() {
    Tap();
    PvtCreateUI->SetActive(false);
}

void RoomSetupUI::Action_Pvt_Join_Open() {
    Tap();
    inpjoinroom->SetText("");
    PvtJoinUI->SetActive(true);
}

void RoomSetupUI::Action_Pvt_Join_Close() {
    Tap();
    PvtJoinUI->SetActive(false);
}

void RoomSetupUI::Action_Create_Room() {
    Tap();
    AfterSessionCheck(createCheck_, [this] { CreatePrivateRoom(); });
}

// Reached after the session check. The player count and stake are stored before the wallet test,
// so they change even when it refuses; the colour is stored after it.
void RoomSetupUI::CreatePrivateRoom() {
    TitleScreen::NoOfPlayer = OptionValue(*dropdownCreatePlayer);
    TitleScreen::BatAmount = OptionValue(*dropdownCreateAmount);
    if (WalletSum() < static_cast<float>(TitleScreen::BatAmount)) {
        Toast("Not enough amount in both wallet to create the game.");
        return;
    }
    // The numbers travel as strings, and the ordered type keeps the fields in the order written
    // here.
    nlohmann::ordered_json payload = {{"token", GameDefaults::AUTH_KEY()},
                                      {"no_of_players", std::to_string(TitleScreen::NoOfPlayer)},
                                      {"room_fee", std::to_string(TitleScreen::BatAmount)}};
    TitleScreen::LocalColor =
        core::OfflineChoices::ColorFromToggles(CreateColorToggles, TitleScreen::LocalColor);
    GameDefaults::SetLASTCOLOR(TitleScreen::LocalColor);
    const auto& services = menu_.Services();
    if (!services.socket->Connected()) {
        // Nobody would answer: "Loading..." would stand until its watchdog.
        ApiExchange::TellUnreachable();
        return;
    }
    services.feedback->ShowHud(kLoading);
    std::weak_ptr<bool> alive = alive_;
    // The token is tested before the member call, since the acknowledgement can arrive after the
    // panel has been destroyed.
    services.socket->Emit("createTable", payload, [this, alive](const nlohmann::json& ack) {
        if (!alive.expired()) {
            OnCreateTableAck(ack);
        }
    });
}

void RoomSetupUI::OnCreateTableAck(const nlohmann::json& ack) {
    std::optional<int> status = FieldInt(ack, "status");
    const auto& feedback = menu_.Services().feedback;
    if (status == 1) {
        const nlohmann::json* room =
            ack.is_object() && ack.contains("room") ? &ack["room"] : nullptr;
        // The type is tested before get<std::string>, which throws on anything but a string. The
        // form is hidden only after this test, so it stays open when no usable code came.
        if (room == nullptr || !room->is_string() || room->get<std::string>().empty()) {
            spdlog::warn("lobby: createTable answered without a room code");
            feedback->HudHideFailed();
            return;
        }
        // The code takes the place of the form it came from.
        PvtCreateUI->SetActive(false);
        CreatedRoomUI->SetActive(true);
        // The copy, share and join buttons of the created-room panel all read the code from here.
        TitleScreen::RoomCode = room->get<std::string>();
        txtCreatedRoomCode->text = TitleScreen::RoomCode;
        feedback->HudHideSuccess();
    } else if (status == 0) {
        // A refusal keeps the form open, with the server's message on it or an empty line if none
        // was sent.
        txtCreatedRoomInfo->text = FieldText(ack, "message").value_or("");
        feedback->HudHideFailed();
    }
}

void RoomSetupUI::Action_Created_Room_Close() {
    Tap();
    CreatedRoomUI->SetActive(false);
}

void RoomSetupUI::Action_Created_RoomClick() {
    Tap();
    engine_.Device().SetClipboardText(TitleScreen::RoomCode);
    Toast("Code is copied " + TitleScreen::RoomCode);
}

// The session and wallet tests ran before the room was created and are not repeated. RoomCode
// already holds the new code.
void RoomSetupUI::Action_Created_JoinRoom() {
    Tap();
    EnterPrivateRoom();
}

void RoomSetupUI::Action_Created_RoomShare() {
    Tap();
    // The referral invitation, and the code the friends it goes to need.
    platform::MyShare::Instance(engine_).ShareData(
        menu_.ReferralShareText() + "\nRoom code : " + TitleScreen::RoomCode, " ");
}

void RoomSetupUI::Action_Pvt_Join_Room() {
    Tap();
    AfterSessionCheck(joinCheck_, [this] { JoinPrivateRoom(); });
}

void RoomSetupUI::JoinPrivateRoom() {
    // The form supplies just a code and no fee to compare with, so the test is merely that the two
    // balances are not empty.
    if (WalletSum() <= 0) {
        Toast("Not enough amount in both wallet to join the game.");
        return;
    }
    // A code pasted with a space around it is still the code.
    std::string code = TrimWhitespace(inpjoinroom->Value());
    // Returns before any static field is changed, so an earlier room code survives an empty entry.
    if (code.empty()) {
        return;
    }
    TitleScreen::LocalColor =
        core::OfflineChoices::ColorFromToggles(PvtJoinColorToggle, TitleScreen::LocalColor);
    GameDefaults::SetLASTCOLOR(TitleScreen::LocalColor);
    TitleScreen::RoomCode = code;
    EnterPrivateRoom();
}

void RoomSetupUI::EnterPrivateRoom() {
    // The board joins the room by its code.
    TitleScreen::GameMode = core::PRIVATE;
    // Reset here because an earlier public game leaves it true.
    TitleScreen::ISRandomJoin = false;
    EnterOnlineBoard();
}

void RoomSetupUI::EnterOnlineBoard() {
    menu_.Services().feedback->ShowHud(kLoading);
    // loadScene is an optional callable, and calling an empty std::function would throw.
    if (menu_.Services().loadScene) {
        menu_.Services().loadScene(kOnlineBoard);
    }
}

void RoomSetupUI::Action_Open_Random_Money() {
    Tap();
    PlayWithMoneyUI->SetActive(true);
    AskAvailability();
}

void RoomSetupUI::Action_Close_Random_Money() {
    Tap();
    PlayWithMoneyUI->SetActive(false);
}

// The index is ignored because AskAvailability reads both lists afresh, whichever one changed.
void RoomSetupUI::ChangeAmount_Selection(int) {
    Tap();
    AskAvailability();
}

// Asks how many players wait at the chosen table size and fee. Each request takes a new number and
// its answer is shown only while that number is the latest: after quick changes from 20 to 50 to
// 100, late answers for 20 and 50 are dropped.
void RoomSetupUI::AskAvailability() {
    nlohmann::ordered_json payload = {
        {"no_of_players", std::to_string(dropdownMoneyPlayer->Value() + 2)},
        {"room_fee", dropdownMoneyAmount->SelectedText()}};
    // Raised before the connection test, so an answer still on its way cannot overwrite the
    // no-count text set below.
    uint64_t question = ++availabilityQuestion_;
    if (!menu_.Services().socket->Connected()) {
        // No answer can come; a count shown from before would be stale.
        txtOnlinePlayerPerAmount->text =
            std::string("Players available : ") + TitleScreen::kNoCount;
        return;
    }
    std::weak_ptr<bool> alive = alive_;
    menu_.Services().socket->Emit(
        "get_online_players_in_table", payload, [this, alive, question](const nlohmann::json& ack) {
            // The token must be tested first, because the question number is a member of this
            // object.
            if (alive.expired() || question != availabilityQuestion_) {
                return;
            }
            if (!ack.is_object() || !ack.contains("count")) {
                spdlog::info("lobby: table availability answered without a count");
                return;
            }
            // dump() writes the JSON value as it came, so the count 5 reads "Players available :
            // 5".
            txtOnlinePlayerPerAmount->text = "Players available : " + ack["count"].dump();
        });
}

void RoomSetupUI::Action_Join_Random_Money() {
    Tap();
    AfterSessionCheck(moneyCheck_, [this] { JoinPublicTable(); });
}

// Joins by table size and stake, without a code. Mode, colour, player count and stake are stored
// before the wallet test and stay changed if it refuses, whereas the random-join fields below are
// set only when it passes.
void RoomSetupUI::JoinPublicTable() {
    TitleScreen::GameMode = core::ONLINE;
    TitleScreen::LocalColor =
        core::OfflineChoices::ColorFromToggles(MoneyColorToggles, TitleScreen::LocalColor);
    GameDefaults::SetLASTCOLOR(TitleScreen::LocalColor);
    TitleScreen::NoOfPlayer = dropdownMoneyPlayer->Value() + 2;
    TitleScreen::BatAmount = OptionValue(*dropdownMoneyAmount);
    if (WalletSum() < static_cast<float>(TitleScreen::BatAmount)) {
        Toast("Not enough amount in both wallet to play the game.");
        return;
    }
    TitleScreen::RandomJoinAmount = TitleScreen::BatAmount;
    TitleScreen::RandomJoinPlayer = TitleScreen::NoOfPlayer;
    // Tells this entry apart from a private one, for which EnterPrivateRoom sets it to false.
    TitleScreen::ISRandomJoin = true;
    EnterOnlineBoard();
}

void RoomSetupUI::Action_Timing_Open() {
    Tap();
    TimingUI->SetActive(true);
}

void RoomSetupUI::Action_Timing_Close() {
    Tap();
    TimingUI->SetActive(false);
}

}  // namespace account
