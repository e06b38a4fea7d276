/*
 * Runs an offline match from dealing colours to showing the results, with the rules state kept in
 * the model and this class driving the screen, sounds and timed sequences. StartMatch launches a
 * sequence that ends in GetActiveTurn, which checks for the end, begins the turn, restarts the
 * countdown and then either starts the computer's task or waits for a tap. Pausing works through
 * the engine's time scale, so the sequences need no pause checks here.
 */
#include "core/game_manager.h"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/dice_node.h"
#include "core/profile_picture.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/scene_manager.h"
#include "engine/text.h"
#include "engine/trace.h"
#include "sound/sound_manager.h"
#include "ui/kesto_hud.h"

namespace core {

namespace {
GameManager* current = nullptr;
}  // namespace

GameManager::Options GameManager::Options::FromSettings() {
    Options o;
    o.mode = MatchSettings::GameMode;
    o.noOfPlayer = MatchSettings::NoOfPlayer;
    o.localColor = MatchSettings::LocalColor;
    return o;
}

// Members are built in the order the class declares them: the model and screen come first because
// the reference fields bind into them. The model reads options before options_ takes it over by
// move, and cosmetic_, declared later, reads the seeds from options_.
GameManager::GameManager(engine::Engine& engine, engine::Node& parent, Options options)
    : engine_(engine),
      model_(options.noOfPlayer, DiceSource(options.seed, options.scriptedDice)),
      screen_(engine, parent, "GameManager",
              {[this](int v) { Action_DButton_Move(v); }, [this] { Action_Exit_Yes(); },
               [this] { Action_Close_Exit(); }},
              &model_),
      Game(screen_.board->Game),
      CurrentTurn(model_.CurrentTurn),
      DiceArray(model_.DiceArray),
      DICECOUNTER(model_.DICECOUNTER),
      DiceValue(model_.DiceValue),
      SpecialMove(model_.SpecialMove),
      Winner(model_.Winner),
      TestingDice(model_.Dice().TestingDice),
      ExpactedDice(model_.Dice().ExpactedDice),
      UIPlayer(screen_.UIPlayer),
      turnTimer(screen_.turnTimer),
      playerImages(screen_.playerImages),
      popup(screen_.popup),
      ValueSelectionPanel(popup.ValueSelectionPanel),
      valueSelectionContainer(popup.valueSelectionContainer),
      leftHandle(popup.leftHandle),
      rightHandle(popup.rightHandle),
      dbuttons(popup.dbuttons),
      dbuttonValues(popup.dbuttonValues),
      GameBoard(screen_.GameBoard),
      ExitUI(screen_.ExitUI),
      winLoss(screen_.winLoss.get()),
      TopUI(screen_.board->TopUI),
      options_(std::move(options)),
      cosmetic_(static_cast<std::minstd_rand::result_type>(
          options_.cosmeticSeed != 0 ? options_.cosmeticSeed
          : options_.seed != 0       ? options_.seed
                                     : std::random_device{}())) {
    current = this;
    sound_ = &sound::SoundManager::Create(engine_);
    TestingDice = options_.testingDice;
    ExpactedDice = options_.expactedDice;
    // The engine's trace is looked up per event: it may be replaced while the match runs.
    model_.SetListener([this](const MatchEvent& e) {
        engine::Trace& trace = engine_.GetTrace();
        // Checked first so that an event's name and fields are not built when no trace is active.
        if (trace.Active()) {
            trace.Write(e.Name(), e.Fields());
        }
    });
    minScreenX = 0;
    maxScreenX = engine::Engine::kDesignWidth;
    playerscolors = PlayerColor::Defaults();
    BuildView(*screen_.root);
    if (options_.autoStart) {
        StartMatch();
    }
}

GameManager::~GameManager() {
    // The time scale belongs to the engine and outlives this match, so a match destroyed while
    // paused must set time running again.
    Pause(false);
    tasks_.StopAll();
    // A newer match may already have registered itself, and its pointer must stay.
    if (current == this) {
        current = nullptr;
    }
}

GameManager* GameManager::Current() {
    return current;
}

void GameManager::BuildScene(engine::Engine& engine, engine::Scene& scene, Options options) {
    scene.Own(std::make_unique<GameManager>(engine, scene.Root(), std::move(options)));
}

bool GameManager::IsComputer(int seat) const {
    return PolicyOf(seat) != SeatPolicy::Person;
}

// Computer and Random both count as computer seats for IsComputer. In an all-computer match with
// random opponents, seat 0 keeps the Computer policy, so the two policies play against each other.
SeatPolicy GameManager::PolicyOf(int seat) const {
    if (options_.allSeatsComputer) {
        return (options_.randomOpponents && seat != 0) ? SeatPolicy::Random : SeatPolicy::Computer;
    }
    if (options_.mode != AIMODE || seat == LOCALPLAYERID) {
        return SeatPolicy::Person;
    }
    return options_.randomOpponents ? SeatPolicy::Random : SeatPolicy::Computer;
}

void GameManager::StartMatch() {
    tasks_.Start(MatchStartSequence());
}

engine::Task GameManager::MatchStartSequence() {
    // The panel keeps its picture when there is none to show.
    std::string picture = RoundPicture(engine_.Images(), options_.profilePicture);
    if (!picture.empty()) {
        UIPlayer[0].ProfilePic->sprite = picture;
    }
    bool four = options_.noOfPlayer == 4;
    if (!four) {
        // Without four players, seats 1 and 3 have their tokens hidden, which leaves the opposite
        // seats 0 and 2.
        for (int s : {1, 3}) {
            for (Player& p : Game[static_cast<size_t>(s)]->Player) {
                p.view->SetActive(false);
            }
        }
    }
    SetColors();
    SetMySeat();
    co_await engine::Wait(0.2);
    for (GameElements* seat : Game) {
        for (Player& p : seat->Player) {
            p.DeActiveMe();
        }
    }
    model_.StartMatch();
    for (int s = 0; s < kSeats; ++s) {
        bool plays = Game[static_cast<size_t>(s)]->ISAvailable;
        UIPlayer[static_cast<size_t>(s)].Parent->SetActive(plays);
        if (plays) {
            UIPlayer[static_cast<size_t>(s)].SetLife(MAXLIFE);
        }
    }
    co_await engine::Wait(2);
    if (auto* hud = ui::KestoHud::Instance()) {
        hud->HudHide();
    }
    CurrentTurn = 2;
    co_await engine::Wait(1);
    GetActiveTurn();
}

// Starts whatever turn is due. WinCheck comes first, so a finished match stops its countdown and
// starts no new turn.
void GameManager::GetActiveTurn() {
    hints.clear();
    if (WinCheck()) {
        tasks_.Stop(timerHandle_);
        return;
    }
    if (model_.BeginTurn()) {
        for (int s = 0; s < kSeats; ++s) {
            HideHistory(s);
        }
    }
    // CurrentTurn refers to the model's own field, so it is read only after BeginTurn has had its
    // chance to change it.
    int seat = CurrentTurn;
    // The old countdown is stopped before the new one starts, so two never run at once for
    // timerHandle_.
    tasks_.Stop(timerHandle_);
    ClockSound(false);
    UIPlayer[static_cast<size_t>(seat)].Timertext->text = "30";
    timerHandle_ = tasks_.Start(Timer(seat));
    for (int s = 0; s < kSeats; ++s) {
        engine::Button* dice = Game[static_cast<size_t>(s)]->Dice;
        dice->SetActive(s == seat);
        dice->SetInteractable(s == seat);
    }
    btnSkip->SetInteractable(!IsComputer(seat));
    // Another person's seat in a shared match also enters here, but starts no task: its die stays
    // enabled by the loop above and the turn waits for a tap.
    if (seat != LOCALPLAYERID || IsComputer(seat)) {
        spdlog::debug("AI Turn");
        if (IsComputer(seat)) {
            sound_->PlayOtherTurn();
            // Undoes the loop above for a computer seat: its die stays visible but cannot be
            // tapped.
            Game[static_cast<size_t>(seat)]->Dice->SetInteractable(false);
            tasks_.Start(AIDICEMove(seat));
        }
        return;
    }
    spdlog::debug("Your Turn");
    sound_->PlayYourTurn();
    sound_->Vibrate(options_.vibration);
    PokeAutoplay();
}

// Returns whether the match is over, and can be called again after the end. The state is noted
// before the model is asked, so the results are shown only on the call that finds the match newly
// over.
bool GameManager::WinCheck() {
    bool wasOver = model_.IsOver();
    bool over = model_.WinCheck();
    ShowBadges();
    if (!over || wasOver) {
        return over;
    }
    for (GameElements* seat : Game) {
        for (Player& p : seat->Player) {
            p.DeActiveMe();
        }
        seat->Dice->SetInteractable(false);
    }
    popup.Hide();
    // No countdown is left to tick for.
    ClockSound(false);
    // A shared match with no winner takes the other branch, since there is nobody to name.
    if (options_.mode == LOCAL && !Winner.empty()) {
        // Everyone at the table is at this device: "You" would name nobody.
        winLoss->ShowPassAndPlayWinner(Winner, UIPlayer);
    } else {
        winLoss->ShowLocalWinnerLosser(Winner, LOCALPLAYERID, UIPlayer, 2);
    }
    return true;
}

// Winner is in finishing order, so {2, 0} gives seat 2 "1st" and seat 0 "2nd". badgeShown_ keeps
// later calls from showing a seat's badge again.
void GameManager::ShowBadges() {
    for (size_t rank = 0; rank < Winner.size(); ++rank) {
        auto s = static_cast<size_t>(Winner[rank]);
        if (!Game[s]->ISWin || badgeShown_[s]) {
            continue;
        }
        spdlog::debug("Winner {}", s);
        badgeShown_[s] = true;
        PlayerUI& panel = UIPlayer[s];
        panel.LeftImage->SetActive(true);
        panel.LeftImage->SetScale({1, 1});
        if (auto* badge = panel.LeftImage->Find<engine::Text>("txtBadge")) {
            // Ranks past the end of the list reuse its last label, so a fourth entry would read
            // "3rd". The list must not be empty.
            badge->text = WinnerSprite[std::min(rank, WinnerSprite.size() - 1)];
        }
    }
}

// Hides just the first visible icon with this value: of two sixes in the history, using one leaves
// the other showing.
void GameManager::CloseReminingDice(int value, int seat) {
    for (DiceIcon* icon : UIPlayer[static_cast<size_t>(seat)].imgDiceHistory) {
        if (icon->Active() && icon->value == value) {
            icon->SetActive(false);
            return;
        }
    }
}

void GameManager::SetColors() {
    MYCOLORID = options_.localColor;
    playerscolors = screen_.DealColors(MYCOLORID);
}

void GameManager::SetMySeat() {
    spdlog::debug("Seat call");
    LOCALPLAYERID = 0;
    for (int p = 0; p < kSeats; ++p) {
        for (Player& token : Game[static_cast<size_t>(p)]->Player) {
            token.PlayerID = p;
        }
        // The seat number is a placeholder until GetActiveTurn writes the seconds.
        UIPlayer[static_cast<size_t>(p)].Timertext->text = std::to_string(p);
        engine::Button* dice = Game[static_cast<size_t>(p)]->Dice;
        // DiceThrow takes the seat plus one, so seat 0 passes 1. The seat is captured by value
        // because the loop variable is gone when the tap comes.
        dice->onClick = [this, p] { DiceThrow(p + 1); };
    }
}

void GameManager::Action_Open_Exit() {
    sound_->PlayTapSound();
    ExitUI->SetActive(true);
    // The match waits while its player decides: the countdown and the computer stand still.
    Pause(true);
}

void GameManager::Action_Close_Exit() {
    sound_->PlayTapSound();
    ExitUI->SetActive(false);
    Pause(false);
}

// Repeated calls with the same state do nothing, so callers may unpause without knowing whether
// the match was paused.
void GameManager::Pause(bool paused) {
    if (paused == paused_) {
        return;
    }
    paused_ = paused;
    engine_.GetClock().SetTimeScale(paused ? 0 : 1);
    // The clock falls silent behind the question and ticks again for the seconds left.
    if (paused) {
        // Calls the sound manager directly instead of ClockSound, which would clear clockTicking_
        // and lose whether to resume.
        sound_->TimerSoundoff();
    } else if (clockTicking_) {
        sound_->TimerSoundOn();
    }
}

void GameManager::ClockSound(bool on) {
    clockTicking_ = on;
    if (on) {
        sound_->TimerSoundOn();
    } else {
        sound_->TimerSoundoff();
    }
}

void GameManager::Action_Exit_Yes() {
    // Time must run again before the load, because a scale of 0 left on the engine's clock would
    // hold up whatever waits on it next.
    Pause(false);
    sound_->PlayTapSound();
    ui::KestoHud::Create(engine_).ShowHud("Loading...");
    engine_.Scenes().Load(1);
}

void GameManager::Action_Back() {
    sound_->PlayTapSound();
    engine_.Scenes().Load(1);
}

}  // namespace core
