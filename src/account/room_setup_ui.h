#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/task_scope.h"

namespace engine {
class Button;
class Dropdown;
class Engine;
class InputField;
class Node;
class Text;
class Toggle;
}  // namespace engine

namespace account {

class TitleScreen;

// The online ways into a match from the lobby: private rooms (create one and pass its code on,
// or join one by code) and public money tables chosen by seats and stake, with the live count of
// players waiting at that choice. Checks the wallets and the session first, talks to the lobby
// socket, writes the match hand-over fields and loads the online board (scene 3).
class RoomSetupUI {
  public:
    // The seat counts of a private room and the stakes of both panels, in list order.
    static const std::vector<std::string>& CreatePlayerOptions();
    static const std::vector<std::string>& MoneyPlayerOptions();
    static const std::vector<int>& Stakes();

    RoomSetupUI(TitleScreen& menu, engine::Engine& engine, engine::Node& parent);
    ~RoomSetupUI();
    RoomSetupUI(const RoomSetupUI&) = delete;
    RoomSetupUI& operator=(const RoomSetupUI&) = delete;

    // Adds the lobby's two entries (money tables, private rooms) to a panel of the menu.
    void AddEntries(engine::Node& parent, float y);

    // Clears and fills the four choice lists.
    void FillChoiceLists();

    void Action_Private_Open();
    void Action_Private_Close();
    void Action_Pvt_Create_Open();
    void Action_Pvt_Create_Close();
    void Action_Pvt_Join_Open();
    void Action_Pvt_Join_Close();
    void Action_Create_Room();
    void Action_Created_Room_Close();
    void Action_Created_RoomClick();
    void Action_Created_JoinRoom();
    void Action_Created_RoomShare();
    void Action_Pvt_Join_Room();
    void Action_Open_Random_Money();
    void Action_Close_Random_Money();
    void ChangeAmount_Selection(int id);
    void Action_Join_Random_Money();
    void Action_Timing_Open();
    void Action_Timing_Close();

    engine::Node* PrivateRoomUI = nullptr;
    engine::Node* PvtCreateUI = nullptr;
    engine::Node* CreatedRoomUI = nullptr;
    engine::Node* PvtJoinUI = nullptr;
    engine::Node* PlayWithMoneyUI = nullptr;
    engine::Node* TimingUI = nullptr;
    engine::Text* txtCreatedRoomInfo = nullptr;
    engine::Text* txtCreatedRoomCode = nullptr;
    engine::InputField* inpjoinroom = nullptr;
    engine::Text* txtOnlinePlayerPerAmount = nullptr;
    engine::Dropdown* dropdownCreatePlayer = nullptr;
    engine::Dropdown* dropdownCreateAmount = nullptr;
    engine::Dropdown* dropdownMoneyPlayer = nullptr;
    engine::Dropdown* dropdownMoneyAmount = nullptr;
    std::vector<engine::Toggle*> CreateColorToggles;
    std::vector<engine::Toggle*> PvtJoinColorToggle;
    std::vector<engine::Toggle*> MoneyColorToggles;

  private:
    void BuildPrivateRoom(engine::Node& parent);
    void BuildCreatePanel();
    void BuildCreatedPanel();
    void BuildJoinPanel();
    void BuildMoneyPanel(engine::Node& parent);
    void BuildTimingPanel(engine::Node& parent);
    void Tap();
    void Toast(const std::string& text);
    // Deposit plus winnings, as stored.
    static float WalletSum();
    // Runs `then` once the session re-check accepts the token; a tap while a re-check of the
    // same kind is under way is ignored.
    void AfterSessionCheck(engine::TaskHandle& pending, std::function<void()> then);
    void CreatePrivateRoom();
    void JoinPrivateRoom();
    void JoinPublicTable();
    void OnCreateTableAck(const nlohmann::json& ack);
    // Asks how many players wait at the chosen public table; the answer fills the text.
    void AskAvailability();
    void EnterPrivateRoom();
    void EnterOnlineBoard();

    TitleScreen& menu_;
    engine::Engine& engine_;
    engine::TaskHandle createCheck_;
    engine::TaskHandle joinCheck_;
    engine::TaskHandle moneyCheck_;
    // Only the answer to the latest availability question is shown.
    uint64_t availabilityQuestion_ = 0;
    // Socket acknowledgements can outlive the panels; they check this first.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace account
