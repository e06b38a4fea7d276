#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/board.h"
#include "core/game_speed.h"
#include "core/match_model.h"
#include "core/match_screen.h"
#include "core/match_settings.h"
#include "core/player_ui.h"
#include "engine/subscription.h"
#include "engine/task.h"
#include "engine/task_scope.h"

namespace engine {
class Button;
class Engine;
class Node;
class Scene;
class Text;
}  // namespace engine
namespace sound {
class SoundManager;
}

namespace core {

// How each seat is played when no person plays it.
enum class SeatPolicy { Person, Computer, Random };

// The offline match controller of scene 2: the whole match on one device, against the computer
// or between people sharing it. It is the presenter of a MatchModel, which holds the rules state
// and decides every throw, move, capture and turn; this class turns taps into calls on the model
// and animates what the model did on the board, through timed sequences on the engine's clock.
// The rule fields it shows (DiceArray, CurrentTurn, ...) are views of the model. Split by concern:
// start, turns and the end of the match (game_manager.cpp), rolling and offering moves
// (game_manager_dice.cpp), choosing and walking tokens (game_manager_moves.cpp), the countdown,
// timeouts and skips (game_manager_timer.cpp), the computer's turns (game_manager_ai.cpp) and the
// controls and drawing of its own (game_manager_view.cpp). The board, the seat panels, the value
// popup, the exit question and the results are the MatchScreen the online match shows too; the
// fields that name them (UIPlayer, dbuttons, ...) are views of it.
class GameManager {
    engine::Engine& engine_;
    MatchModel model_;
    MatchScreen screen_;

  public:
    struct Options {
        GAMEMODE mode = AIMODE;
        int noOfPlayer = 2;
        int localColor = 0;
        // Every seat, the local one included, is played without a person (simulation).
        bool allSeatsComputer = false;
        // Seats other than 0 choose uniformly among their legal moves.
        bool randomOpponents = false;
        bool testingDice = false;
        int expactedDice = 1;
        std::vector<int> scriptedDice;
        // The match's dice; 0 seeds from the device's random source.
        uint64_t seed = 0;
        // The roll frames and other art that is random; 0 takes the dice's seed (a seeded match
        // shows the same frames each time), or the device's random source when that is 0 too.
        // Either way the art has a generator of its own and never draws from the dice.
        uint64_t cosmeticSeed = 0;
        bool autoplay = false;
        // The profile's vibration switch.
        bool vibration = false;
        // The image (already in the engine's image store) shown on the local seat's panel;
        // empty keeps the panel's own picture.
        std::string profilePicture;
        // Start the match at once (tests may want to arrange the board first).
        bool autoStart = true;
        // Fast shortens the computer's waits and the walks (core/game_speed.h).
        GameSpeed speed = GameSpeed::Normal;
        // Read the hand-over fields (mode, seats, colour); the rest keeps its defaults.
        static Options FromSettings();
    };

    GameManager(engine::Engine& engine, engine::Node& parent, Options options);
    ~GameManager();
    GameManager(const GameManager&) = delete;
    GameManager& operator=(const GameManager&) = delete;

    // The controller of the match screen that exists now, if any.
    static GameManager* Current();
    // Builds scene 2 with these options (the entry point's registry makes them from the hand-over
    // fields, the command line and the profile).
    static void BuildScene(engine::Engine& engine, engine::Scene& scene, Options options);

    // Inputs from the person at the device.
    void DiceThrow(int seatPlusOne);
    void Action_MovePlayer(int token);
    void Action_DButton_Move(int value);
    void Action_Skip();
    void Action_Open_Exit();
    void Action_Close_Exit();
    void Action_Exit_Yes();
    void Action_Back();
    // Desktop keys: Space/Enter throw, 1-4 take a token, a digit takes a popup value.
    void OnKey(int key);

    // Turn flow.
    void StartMatch();
    void GetActiveTurn();
    bool WinCheck();
    int LeftCount() const { return model_.LeftCount(); }
    int GetSixOrOne() const { return model_.GetSixOrOne(); }
    void CloseReminingDice(int value, int seat);
    bool AnyHeldValueWalkable(int seat) const { return model_.AnyHeldValueWalkable(seat); }

    engine::Task MatchStartSequence();
    engine::Task DiceAction(int seat, bool reevaluate);
    engine::Task OfferMoves(int seat);
    engine::Task MovePlayerAuto(int token, int value);
    // Walks a token the model has moved, with the capture and the arrival home it made.
    engine::Task MovePlayer(MoveResult move);
    engine::Task Timer(int seat);
    engine::Task AIDICEMove(int seat);
    engine::Task AITAKETURN(int seat);
    engine::Task AIMovePlayer(int token, int value);

    // Part of a timeout or a skip that both share.
    void TimeoutOrSkip(int seat, bool skip);
    // Retires the seat in the model (if it is not already) and takes its tokens off the board.
    void Retire(int seat);

    // Seat and colour assignment.
    void SetColors();
    void SetMySeat();

    bool IsComputer(int seat) const;
    SeatPolicy PolicyOf(int seat) const;
    bool IsOver() const { return model_.IsOver(); }
    int TurnCount() const { return model_.TurnCount(); }

    MatchModel& Model() { return model_; }
    // The board and its seat records.
    Board& GetBoard() { return *screen_.board; }
    std::vector<GameElements*>& Game;
    bool IsCanKill(int seat, const GridElement& square) const {
        return screen_.board->IsCanKill(seat, square);
    }
    int RemoveIndex(const GridElement& square, int seat) const {
        return screen_.board->RemoveIndex(square, seat);
    }
    static bool ISAtCheckPoint(int index) { return core::ISAtCheckPoint(index); }

    // Views of the model.
    int& CurrentTurn;
    std::vector<int>& DiceArray;
    int& DICECOUNTER;
    int& DiceValue;
    int& SpecialMove;
    std::vector<int>& Winner;
    bool& TestingDice;
    int& ExpactedDice;

    // Views of the screen.
    std::vector<PlayerUI>& UIPlayer;
    TurnTimer& turnTimer;
    std::vector<PlayerImage>& playerImages;
    ValuePopup& popup;
    engine::Node*& ValueSelectionPanel;
    engine::Node*& valueSelectionContainer;
    engine::Node*& leftHandle;
    engine::Node*& rightHandle;
    std::array<engine::Button*, 3>& dbuttons;
    std::array<int, 3>& dbuttonValues;
    engine::Node*& GameBoard;
    engine::Node*& ExitUI;
    WinLossScreen* winLoss = nullptr;
    engine::Node* TopUI = nullptr;

    int LOCALPLAYERID = 0;
    bool MoveInProgress = false;
    int UIActivatedPlayer = 0;
    float yieldDelay = 0.033f;
    float minScreenX = 0;
    float maxScreenX = 0;
    std::vector<std::string> WinnerSprite{"1st", "2nd", "3rd"};
    engine::Button* btnSkip = nullptr;
    engine::Button* btnBack = nullptr;
    std::vector<PlayerColor> playerscolors;
    static inline int MYCOLORID = 0;
    // One hint line per highlighted token on the board: the centres of the squares it would
    // cross, in board-layer coordinates.
    std::vector<std::vector<engine::Vec2>> hints;

    engine::TaskScope& Tasks() { return tasks_; }
    engine::Node& Root() { return *screen_.root; }
    const Options& GetOptions() const { return options_; }

  private:
    // A wait of the computer, or a pause after a move, at the match's speed (unchanged at Normal).
    double Pace(double seconds) const {
        return options_.speed == GameSpeed::Fast ? seconds * kFastWait : seconds;
    }
    // The time of a motion (a roll, a walk, an entry, a capture) at the match's speed.
    double Motion(double seconds) const {
        return options_.speed == GameSpeed::Fast ? seconds * kFastMotion : seconds;
    }
    // How long a notice over the board stays up (game time: it waits behind the exit question).
    static constexpr double kNoticeSeconds = 1.5;
    // Stops or restarts the game's time (the exit question).
    void Pause(bool paused);
    // Starts or stops the countdown's looping clock, remembering which (a pause silences it).
    void ClockSound(bool on);
    // A short notice over the board ("No move", "3 sixes") about the seat's turn, framed in the
    // seat's colour; it goes after kNoticeSeconds or at the next throw, whichever comes first.
    void ShowNotice(int seat, const std::string& text);
    void HideNotice();
    engine::Task HideNoticeAfter(double seconds);
    void BuildView(engine::Node& parent);
    void DrawHints(engine::Painter& painter) const;
    void HighlightMovable(int seat, const std::vector<int>& tokens, int value, bool withHints);
    void DeactivateSeat(int seat);
    void OpenValuePopup(int token);
    void ShowDiceFace(int seat, int value);
    void HideHistory(int seat);
    void StartRollAnimation(int seat);
    void ShowBadges();
    engine::Task EnterToken(Player& token, int seat);
    engine::Task WalkToken(MoveResult move, bool computer);
    engine::Task CaptureOn(const MoveResult& move, bool computer);
    // After a move has landed: the seat plays on with a value still held, else the turn passes.
    void PlayOnOrPass(int seat);
    engine::Task AutoplayStep();
    void PokeAutoplay();
    sound::SoundManager* Sound() const { return sound_; }

    Options options_;
    sound::SoundManager* sound_ = nullptr;
    engine::TaskScope tasks_;
    engine::TaskHandle timerHandle_;
    // Art only: the match's chance is the model's.
    std::minstd_rand cosmetic_;
    std::array<bool, kSeats> badgeShown_{};
    // The countdown ran out while a token was moving: the turn ends when it lands.
    bool timeoutPending_ = false;
    bool paused_ = false;
    bool clockTicking_ = false;
    engine::Text* txtNotice_ = nullptr;
    // Art only, apart from the match's own sequences (which a skip stops).
    engine::TaskScope viewTasks_;
    engine::TaskHandle noticeHandle_;
    engine::Subscription backHandler_;
    engine::Subscription keyListener_;
};

}  // namespace core
