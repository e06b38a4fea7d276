#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "engine/subscription.h"

#include "core/player_ui.h"

namespace engine {
class Button;
class Image;
class Node;
class Text;
}  // namespace engine

namespace core {

class ProfilePicture;

// One ranked row of the loss panel.
struct LosserUI {
    engine::Node* Parent = nullptr;
    engine::Text* txtName = nullptr;
    engine::Text* txtWinamount = nullptr;
    ProfilePicture* ProfilePic = nullptr;
};

// One seat of the server's ranking of an online match.
struct OnlineRank {
    int player_index = 0;
    int rank = 0;  // 1 is first; 0 unranked
    double amount = 0;
    std::string name;
};

// The amount as the server sent it: whole numbers without decimals.
std::string AmountText(double amount);

// The results overlay of a match screen: a win panel when the local player is the first winner,
// otherwise a loss panel with the ranked players, over everything else on its screen. It only
// shows; leaving goes through `onLeave`.
class WinLossScreen {
  public:
    // Builds the (hidden) overlay under `parent`, which spans the screen.
    explicit WinLossScreen(engine::Node& parent);
    ~WinLossScreen();
    WinLossScreen(const WinLossScreen&) = delete;
    WinLossScreen& operator=(const WinLossScreen&) = delete;
    // The overlay of the match screen that is showing one, if any.
    static WinLossScreen* Current();

    void ShowLocalWinnerLosser(const std::vector<int>& winners, int local,
                               const std::vector<PlayerUI>& panels, int count);
    // The online ranking: a win panel for the local seat's first place (second and third at a
    // table of four), else the loss rows in rank order with the server's amounts.
    void ShowLocalWinnerLosserOnline(const std::vector<OnlineRank>& entries, int local,
                                     const std::vector<PlayerUI>& panels, int count,
                                     const std::string& roomCode, const std::string& localUserName);
    // Pass and play: every seat is a person at this device, so the win panel names the seats
    // listed as winners by their colours ("Blue wins", "Green and Blue win").
    void ShowPassAndPlayWinner(const std::vector<int>& seats, const std::vector<PlayerUI>& panels);
    bool Showing() const;

    engine::Node* root = nullptr;
    engine::Node* WinUI = nullptr;
    engine::Text* txtwinuserrank = nullptr;
    engine::Text* txtwinuseramount = nullptr;
    engine::Text* txtwinroomcode = nullptr;
    HomeEffect* WinParticle = nullptr;
    engine::Node* LossUI = nullptr;
    engine::Text* txtlossroomcode = nullptr;
    std::array<LosserUI, 4> lossers;
    engine::Text* txtwintotalwin = nullptr;
    engine::Text* txtwintotalloss = nullptr;
    engine::Image* WinCoin = nullptr;
    engine::Image* WinSprite = nullptr;
    engine::Button* btnWinHome = nullptr;
    engine::Button* btnLossHome = nullptr;
    std::function<void()> onLeave;

  private:
    // While shown, Enter, Space and Esc (the back key) leave as the Home button does.
    void AnswerKeys();
    std::vector<engine::Subscription> keys_;
};

}  // namespace core
