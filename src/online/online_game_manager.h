#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/board.h"
#include "core/emoji_animation.h"
#include "core/match_model.h"
#include "core/match_screen.h"
#include "core/player_ui.h"
#include "engine/future.h"
#include "engine/geometry.h"
#include "engine/task.h"
#include "engine/task_scope.h"
#include "online/connection_health.h"
#include "online/game_records.h"
#include "online/game_socket.h"

namespace engine {
class Button;
class Engine;
class Image;
class Node;
class Painter;
class Scene;
class Text;
}  // namespace engine

namespace account {
struct AppSettings;
}
namespace core {
class ProfilePicture;
class WinLossScreen;
}  // namespace core
namespace platform {
class Reachability;
}
namespace sound {
class SoundManager;
}  // namespace sound

namespace online {

// The emoji pictures are drawn in code: a face whose eyes and mouth differ by emoji, with a
// wink on the second frame.
void DrawEmojiFace(engine::Painter& painter, const engine::Node& node, int emoji, bool second);

// One seat's profile on the wait screen.
struct JoinProfile {
    engine::Node* Parent = nullptr;
    core::ProfilePicture* profilepic = nullptr;
    engine::Text* txtname = nullptr;
};

// What the online match screen needs from the rest of the app.
struct OnlineServices {
    std::shared_ptr<GameSocket> socket;
    // Downloads a picture into the image store under `imageName`; true when it arrived.
    std::function<engine::Future<bool>(const std::string& url, const std::string& imageName)>
        loadPicture;
    // Profile entries, read when needed.
    std::function<std::string()> authKey;
    std::function<int()> lastColor;
    std::function<bool()> vibration;
    std::function<std::string()> userName;
    // Loads the main menu (scene 1).
    std::function<void()> goToLobby;
    // The device's IPv6 address and reachability for the connection watch; unset: none and
    // reachable.
    std::function<std::optional<std::string>()> currentAddress;
    std::shared_ptr<platform::Reachability> reachability;
    // What the services above hold on to.
    std::shared_ptr<void> keepAlive;
};

// The hand-over fields and options the screen starts from.
struct OnlineStart {
    bool AlreadyJoined = false;
    bool ISRandomJoin = false;
    std::string RoomCode;
    int LocalColor = 0;
    int RandomJoinPlayer = 2;
    int RandomJoinAmount = 0;
    // The local seat plays by itself with the computer's choices.
    bool autoplay = false;
    HealthConfig health;
    static OnlineStart FromSettings();
};

// The online match controller of scene 3: takes a seat at a server table, lays the board out
// from the local player's point of view and from then on shows what the server reports, sending
// only the local player's throws, moves, emoji and departure. Split by concern: construction
// and wiring (online_game_manager.cpp), joining, seating and resuming (online_join.cpp), the
// turn flow up to a sent move (online_turn.cpp), the countdown (online_timer.cpp), board updates
// reported by the server (online_board.cpp), the end of the match, the exit and the emoji
// (online_end.cpp), and the bot that plays the local seat (online_autoplay.cpp).
class OnLineGameManager {
    engine::Engine& engine_;
    OnlineServices services_;
    OnlineStart start_;
    core::MatchScreen screen_;

  public:
    OnLineGameManager(engine::Engine& engine, engine::Node& parent, OnlineServices services,
                      OnlineStart start);
    ~OnLineGameManager();
    OnLineGameManager(const OnLineGameManager&) = delete;
    OnLineGameManager& operator=(const OnLineGameManager&) = delete;

    // The active online controller, if any.
    static OnLineGameManager* Instance();
    // Builds scene 3 over the app's socket from the hand-over fields, with the run's settings
    // and --autoplay.
    static void BuildScene(engine::Engine& engine, engine::Scene& scene,
                           const account::AppSettings& settings, bool autoplay);

    // Player actions.
    void DiceThrow(int seatPlusOne);
    void Action_MovePlayer(int token);
    void Action_DButton_Move(int value);
    void Action_Open_Exit();
    void Action_Close_Exit();
    void Action_Exit_Yes();
    void Action_Back();
    void Action_Emoji_Open();
    void Action_Emoji_Close();
    void Action_Emoji_Send(int index);
    void Action_JoinFailed_Ok();

    // Joining and resuming.
    void JoinTable();
    void JoinPublicTabel();
    void OnSceneReloadJoinPreviousGame();
    void BackgroundJoinPreviousGame();
    void JoinPreviousGame();
    void SetColors();
    void SetMySeat();
    void SetPlayerUI();
    void InBetWeen();
    void RequestForTokenList();

    // Connection health and the app going to the background and back.
    void Join();
    void GoInBackground();
    void ComeInForground();
    void SendGameInBackgroundEmit();
    void ShowLoadingScreen();
    void HideLoadingScreen();
    void knock_knock();
    ConnectionHealth& Health() { return *health_; }

    // Socket handlers, by event.
    void OnplayerJoin(const nlohmann::json& payload);
    void OnplayerLeft(const nlohmann::json& payload);
    void OnstartGame(const nlohmann::json& payload);
    void NewOnMakeDiceRoll(const nlohmann::json& payload);
    void NewOnDiceRolled(const nlohmann::json& payload);
    void NewOnMakeMove(const nlohmann::json& payload);
    void NewOnMoveMade(const nlohmann::json& payload);
    void Ontoken_killed(const nlohmann::json& payload);
    void Onlife_deduct(const nlohmann::json& payload);
    void Oncomplete_turn(const nlohmann::json& payload);
    void OnTokenListReceived(const nlohmann::json& payload);
    void Onend_game(const nlohmann::json& payload);
    void Onreceived_emoji(const nlohmann::json& payload);

    // Turn display and pending values.
    void StartTimer(int seat, int seconds);
    void StopTimer();
    void DeactivateOtherPlayerDice(int seat);
    void DeactivateOtherPlayerTimerText(int seat);
    void DeactivateAllPlayerToken();
    void DeactivateOtherPlayerToken(int seat);
    void DeactivateTokensOfPlayer(int seat);
    void ActivateTokensOfPlayer(int seat, const std::vector<int>& tokens);
    void DeactivateTokenForOtherPlayer(int seat);
    void DisableAllPlayerDiceHistory();
    void ShowCurrentPlayerDiceHistory(int seat);
    void DisableDiceHistory();
    void DisableDiceSelectionButton();
    bool CloseForMe(int value);
    void CloseReminingDice(int value, int seat);
    void RemoveDice(int value);
    int GetSixOrOne() const;
    void ShowDice(int seat, int value, bool useDefault);
    void DeactivateCurrentPlayerDice(int seat);
    void SkipCheck();
    void SetTokens(const std::vector<TokenData>& tokens);

    // Timed sequences.
    engine::Task ScreenStart();
    engine::Task WaitCountdown(int seconds);
    engine::Task TurnCountdown(int seat, int seconds);
    engine::Task LocalMoveProcess();
    engine::Task LocalRollAnimation(int seat, int value);
    engine::Task OtherRollAnimation(int seat, int value);
    engine::Task MovePlayerAuto(int token, int value, int seat);
    engine::Task MovePlayer(core::Player& token, int seat, int start, int value);
    engine::Task OtherMovePlayerAuto(int token, int value, int seat);
    engine::Task OtherMovePlayer(core::Player& token, int seat, int start, int value);
    engine::Task KillToken(KillElements kills);
    // Waits while another walk of the token runs.
    engine::Task WaitForWalk(const core::Player& token);

    // State (names as the rest of the system knows them).
    RootObject rootObject;
    bool hasTable = false;
    int LOCALPLAYERID = 0;
    int CurrentTurn = 0;
    bool IsJoinSuccess = false;
    bool ISSeated = false;
    bool ISGameStarted = false;
    // Game-clock time at which the window lost focus during a started match.
    double ExitTime = 0;
    static inline int MYCOLORID = 0;
    std::vector<int> DiceArray;
    int UIActivatedPlayer = 0;
    std::vector<TokenData> tokensData;
    KillElements kills;
    GameRanks gameRanks;
    std::vector<std::string> WinnerSprite{"1st", "2nd", "3rd", "4th"};
    float yieldDelay = 0.033f;
    engine::Color TimerColor{255, 255, 255, 255};
    float minScreenX = 0;
    float maxScreenX = 0;
    std::vector<core::Emoji> Emojis;

    std::vector<core::GameElements*>& Game;
    std::vector<core::PlayerUI>& UIPlayer;
    std::vector<JoinProfile> joinProfiles;
    std::vector<core::PlayerColor> playerscolors;
    core::TurnTimer& turnTimer;
    core::ValuePopup& popup;
    engine::Node* GameBoard = nullptr;
    engine::Node* TopUI = nullptr;
    engine::Node* ExitUI = nullptr;
    engine::Node* JoinWaitScreen = nullptr;
    engine::Text* txtjoincode = nullptr;
    engine::Text* txtjoinamount = nullptr;
    engine::Text* txtWaitJoinTime = nullptr;
    engine::Text* txtroomcode = nullptr;
    engine::Text* txtRoomAmount = nullptr;
    engine::Node* JoinfaliedUI = nullptr;
    engine::Text* txtJoinfaliedInfo = nullptr;
    engine::Node* EmojiUI = nullptr;
    engine::Node* EmojiParent = nullptr;
    engine::Button* SkipButton = nullptr;
    engine::Text* LogInfo = nullptr;
    core::WinLossScreen& WinLoss();

    core::Board& GetBoard() { return *screen_.board; }
    // The rules state as the server has reported it; the board shows it, walks lagging behind.
    const core::MatchModel& Model() const { return model_; }
    engine::Node& Root() { return *screen_.root; }
    engine::TaskScope& Tasks() { return tasks_; }
    bool MoveOffered() const { return offerOpen_; }
    bool ResultsShown() const;

  private:
    void BuildView();
    void Subscribe();
    void WatchConnection();
    void OnConnect(const nlohmann::json& payload);
    void OnDisconnect(const nlohmann::json& payload);
    void OnConnectError(const nlohmann::json& payload);
    void OnPong(const nlohmann::json& payload);
    void OnKnockKnock(const nlohmann::json& payload);
    void OnFocus(bool focused);
    // Runs `handler` for an event unless the screen has gone; logs and traces the payload.
    void Handle(const char* event, void (OnLineGameManager::*handler)(const nlohmann::json&));
    void Emit(const std::string& event, const Payload& payload, GameSocket::Ack ack = {});
    // Wraps an answer callback so that it does nothing once the screen has gone.
    GameSocket::Ack Guarded(std::function<void(const nlohmann::json&)> fn);
    // The room filter: events of another table, or before the first table, are dropped.
    bool OurRoom(const std::string& room) const;
    void LogDropped(const char* event, const std::string& why) const;
    void AppendLog(const char* label, const nlohmann::json& payload);

    // The pace of a walk: each square's slide and step, and the wait after arriving home.
    struct WalkPace {
        double slide;
        double step;
        double home;
    };
    // Walks `token` of `seat` from square `start` to `end` once any earlier walk of it has
    // ended, and lands it there. `walked` stays false when a throw request has meanwhile put the
    // token on another square (the server's square stands).
    engine::Task WalkAlong(core::Player& token, int seat, int start, int end, WalkPace pace,
                           bool& walked);

    // Fails a table join that has seated nobody after 15 s, unless the server refused it.
    engine::Task JoinGuard();
    // Join answers.
    void OnJoinAnswer(const nlohmann::json& answer, bool privateRoom);
    void OnResumeAnswer(const nlohmann::json& answer, int variant);
    void TakeTable(const RootObject& root);
    void RestoreTurn(const RootObject& root, bool withFaces);
    void ShowJoinFailed(const std::string& message);
    void StartWaiting(int seconds);
    void StopWaiting();
    void LeaveToLobby();
    void HideHud();
    void ShowHud(const std::string& message);
    void Toast(const std::string& text);
    void LoadProfilePic(const std::string& url, std::vector<engine::Image*> images);
    void PlaceToken(core::Player& token, int square);
    void SendHome(core::Player& token);
    void MarkWon(int seat, int rank);
    void MarkLeft(int seat);
    bool SeatInPlay(int seat) const;

    // The local player's choice.
    void OpenLocalOffer(const std::vector<int>& tokens);
    // Closes whatever the local player was offered: the turn has passed or the offer was used.
    void CloseLocalOffer();
    void SendMove(int token, int value, std::function<void()> answerActions);
    // Whether the model lets the token walk the value (the offers follow the reports).
    bool Movable(const core::Player& token, int value) const;
    // Applies a move the server reported or accepted to the model, then walks it on the board.
    void ApplyMove(int seat, int token, int value, bool local);
    void StartLocalTurnDisplay();

    void PokeAutoplay();
    engine::Task AutoplayStep(uint64_t epoch);
    // A bot leaves the results by their Home button after a few seconds.
    engine::Task AutoplayLeaveResults();
    void StartBubble(int emoji, int seat);
    void ShowResults();

    sound::SoundManager* sound_ = nullptr;
    core::MatchModel model_{4};
    engine::TaskScope tasks_;
    engine::TaskHandle waiting_;
    engine::TaskHandle timer_;
    engine::TaskHandle localRoll_;
    engine::TaskHandle moveProcess_;
    std::vector<engine::Subscription> subscriptions_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::mt19937 rng_{std::random_device{}()};
    // Whether the local player holds a choice of token or value now.
    bool offerOpen_ = false;
    // Grows whenever the turn passes or a new move request comes; a delayed step of an older
    // turn sees a different value and does nothing.
    uint64_t turnEpoch_ = 0;
    bool ended_ = false;
    // The join was answered with a refusal.
    bool joinRefused_ = false;
    // Walks running per token (seat * 4 + token).
    std::array<int, 16> walks_{};
    // A move_made of ours still waits for its answer; a move request that comes first means the
    // server refused it.
    bool moveAwaitingAnswer_ = false;
    bool rotated_ = false;
    bool leaving_ = false;
    bool left_ = false;
    engine::Subscription backHandler_;
    std::unique_ptr<ConnectionHealth> health_;
    std::vector<engine::Subscription> healthSubscriptions_;
    bool inBackground_ = false;
    bool focusLost_ = false;
    bool reconnectNoticeShown_ = false;
    size_t logLines_ = 0;
};

}  // namespace online
