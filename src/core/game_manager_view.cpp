/*
 * Connects the match to the screen and to the player's input. BuildView wires taps, buttons, the
 * back action and keys to the game's actions; OnKey and the autoplay steps lead to those same
 * actions, so a move follows one path however it was asked for. Hint lines that HighlightMovable
 * stored are drawn by DrawHints as smooth curves until DeactivateSeat clears them. Notices are
 * timed in viewTasks_, apart from the match's tasks_, so stopping a turn's tasks does not leave a
 * notice on the screen.
 */
#include <cmath>

#include "core/dice_node.h"
#include "core/game_manager.h"
#include "core/profile_picture.h"
#include "core/token_node.h"
#include "core/win_loss_screen.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/painter.h"
#include "engine/text.h"
#include "sound/sound_manager.h"

namespace core {

namespace {
// Catmull-Rom through the points, as a polyline.
std::vector<engine::Vec2> Smooth(const std::vector<engine::Vec2>& pts) {
    // Two points already make a straight line, and fewer have no segment to smooth.
    if (pts.size() < 3) {
        return pts;
    }
    std::vector<engine::Vec2> out;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        // The first and last points stand in for their missing neighbours, which keeps the indices
        // in range at both ends.
        engine::Vec2 p0 = pts[i == 0 ? 0 : i - 1];
        engine::Vec2 p1 = pts[i];
        engine::Vec2 p2 = pts[i + 1];
        engine::Vec2 p3 = pts[i + 2 < pts.size() ? i + 2 : i + 1];
        // Samples t from 0 to 0.875; t = 1 is left out because it is the next segment's t = 0. The
        // final point is added after the loops, so 4 points give 3 * 8 + 1 = 25.
        for (int s = 0; s < 8; ++s) {
            float t = static_cast<float>(s) / 8.0f;
            float t2 = t * t;
            float t3 = t2 * t;
            auto f = [&](float a, float b, float c, float d) {
                // At t = 0 this is exactly b, so the curve passes through the given points. For 0,
                // 10, 20, 30 at t = 0.5 the squared and cubed terms cancel and the result is 15.
                return 0.5f * ((2 * b) + (-a + c) * t + (2 * a - 5 * b + 4 * c - d) * t2 +
                               (-a + 3 * b - 3 * c + d) * t3);
            };
            out.push_back({f(p0.x, p1.x, p2.x, p3.x), f(p0.y, p1.y, p2.y, p3.y)});
        }
    }
    out.push_back(pts.back());
    return out;
}
}  // namespace

void GameManager::BuildView(engine::Node& root) {
    screen_.boardLayer->Find("Hints")->onDraw = [this](engine::Painter& painter,
                                                       const engine::Node&) { DrawHints(painter); };
    Board& board = *screen_.board;
    for (int s = 0; s < kSeats; ++s) {
        for (int k = 0; k < kTokensPerSeat; ++k) {
            board.Token(s, k).view->onClick = [this, s, k] {
                // Tested at the moment of the tap. Action_MovePlayer gets just the token number
                // and applies it to CurrentTurn, so a tap on another seat's token has to be
                // stopped here.
                if (s == CurrentTurn && screen_.board->Token(s, k).view->tappable) {
                    Action_MovePlayer(k);
                }
            };
        }
    }
    if (options_.mode == AIMODE && !options_.allSeatsComputer) {
        UIPlayer[0].txtPlayerName->text = "You";
        for (int s = 1; s < kSeats; ++s) {
            UIPlayer[static_cast<size_t>(s)].txtPlayerName->text = "Computer " + std::to_string(s);
        }
    }
    for (int s = 0; s < kSeats; ++s) {
        UIPlayer[static_cast<size_t>(s)].ProfilePic->computer = IsComputer(s);
    }

    // The board's own notices, drawn over the tokens at the board's centre.
    auto* notice = screen_.boardLayer->Add<engine::Node>("NoticePanel");
    notice->SetRect({290, 480, 500, 120});
    notice->SetColor({0, 0, 0, 190});
    notice->cornerRadius = 30;
    notice->SetActive(false);
    txtNotice_ = notice->Add<engine::Text>("txtNotice");
    txtNotice_->SetRect({0, 0, 500, 120});
    txtNotice_->fontSize = 56;
    txtNotice_->bold = true;

    btnSkip = AddBoardButton(root, "btnSkip", "Skip", "Action_Skip", {400, 1780, 280, 100});
    btnSkip->onClick = [this] { Action_Skip(); };
    btnBack = AddBoardButton(root, "btnBack", "Back", "Action_Back", {20, 40, 200, 100});
    btnBack->onClick = [this] { Action_Back(); };
    auto* exitButton =
        AddBoardButton(root, "btnExit", "Exit", "Action_Open_Exit", {860, 40, 200, 100});
    exitButton->onClick = [this] { Action_Open_Exit(); };
    // The buttons stay under the popup, the exit question and the results.
    screen_.RaiseOverlays();
    winLoss->onLeave = [this] { Action_Back(); };

    // Back switches the exit question: it opens when hidden and closes when shown, without leaving
    // the match directly.
    backHandler_ = engine_.GetInput().PushBackHandler([this] {
        if (ExitUI->Active()) {
            Action_Close_Exit();
        } else {
            Action_Open_Exit();
        }
        return true;
    });
    keyListener_ = engine_.GetInput().AddKeyListener(
        [this](engine::Key key) { OnKey(static_cast<int>(key)); });
}

void GameManager::OnKey(int keyCode) {
    auto key = static_cast<engine::Key>(keyCode);
    if (IsOver() || IsComputer(CurrentTurn) || ExitUI->Active()) {
        return;
    }
    if (key == engine::Key::Space || key == engine::Key::Enter) {
        DiceThrow(CurrentTurn + 1);
        return;
    }
    // Relies on the digit keys having consecutive codes, so Digit3 gives 3. Zero and keys outside
    // the digits are dropped.
    int digit = keyCode - static_cast<int>(engine::Key::Digit0);
    if (digit < 1 || digit > 9) {
        return;
    }
    // While the popup shows, a digit means a dice value, and one without a usable button does
    // nothing. Otherwise digits name tokens counted from 1, so 2 plays token 1. dbuttonValues runs
    // parallel to dbuttons and is read with the same index.
    if (popup.Showing()) {
        for (size_t i = 0; i < dbuttons.size(); ++i) {
            if (dbuttons[i]->Visible() && dbuttons[i]->Interactable() &&
                dbuttonValues[i] == digit) {
                Action_DButton_Move(digit);
                return;
            }
        }
        return;
    }
    if (digit <= kTokensPerSeat && screen_.board->Token(CurrentTurn, digit - 1).view->tappable) {
        Action_MovePlayer(digit - 1);
    }
}

void GameManager::PokeAutoplay() {
    if (!options_.autoplay || IsOver() || CurrentTurn != LOCALPLAYERID || IsComputer(CurrentTurn)) {
        return;
    }
    tasks_.Start(AutoplayStep());
}

engine::Task GameManager::AutoplayStep() {
    // The match may end during this wait, so the state is checked afresh afterwards instead of
    // being passed in.
    co_await engine::Wait(0.4);
    if (IsOver()) {
        co_return;
    }
    engine::Input& input = engine_.GetInput();
    // The popup comes before the tokens: OpenValuePopup does not deactivate them, and tapping a
    // token again would ask for the value once more instead of choosing it. The dice are tried
    // last, when there is nothing to move.
    if (popup.Showing()) {
        for (engine::Button* b : dbuttons) {
            if (b->Visible() && b->Interactable()) {
                input.Tap(*b);
                co_return;
            }
        }
    }
    for (Player& p : Game[static_cast<size_t>(CurrentTurn)]->Player) {
        if (p.view->tappable && p.view->Visible()) {
            input.Tap(*p.view);
            co_return;
        }
    }
    engine::Button* dice = Game[static_cast<size_t>(CurrentTurn)]->Dice;
    if (dice->Visible() && dice->Interactable()) {
        input.Tap(*dice);
    }
}

void GameManager::DrawHints(engine::Painter& painter) const {
    engine::Color tint = UIPlayer[static_cast<size_t>(CurrentTurn)].tint;
    for (const auto& line : hints) {
        std::vector<engine::Vec2> curve = Smooth(line);
        // The white pass is finished before the tinted one. Drawn segment by segment, the next
        // white piece would cover the end of the tint before it. Widths 12 and 6 leave a white
        // edge of 3 on both sides.
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            painter.Line(curve[i], curve[i + 1], engine::Color{255, 255, 255, 230}, 12);
        }
        for (size_t i = 0; i + 1 < curve.size(); ++i) {
            painter.Line(curve[i], curve[i + 1], tint, 6);
        }
        if (!curve.empty()) {
            painter.FillCircle(curve.back(), 12, tint);
            painter.StrokeCircle(curve.back(), 12, engine::Color{255, 255, 255, 255}, 3);
        }
    }
}

void GameManager::ShowNotice(int seat, const std::string& text) {
    txtNotice_->text = text;
    engine::Node* panel = txtNotice_->Parent();
    panel->outline = UIPlayer[static_cast<size_t>(seat)].tint;
    panel->outlineThickness = 8;
    panel->SetActive(true);
    panel->MoveToFront();
    // The previous notice's timer is stopped first; left running, it would hide the new notice too
    // early.
    viewTasks_.Stop(noticeHandle_);
    noticeHandle_ = viewTasks_.Start(HideNoticeAfter(kNoticeSeconds));
}

void GameManager::HideNotice() {
    txtNotice_->Parent()->SetActive(false);
}

engine::Task GameManager::HideNoticeAfter(double seconds) {
    // A timer of the picture's only: the match's sequences and timings are not touched.
    co_await engine::Wait(seconds);
    HideNotice();
}

}  // namespace core
