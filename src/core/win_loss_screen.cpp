/*
 * Builds the results overlay once, hidden, and fills it for matches decided on this device. The
 * constructor lays out a win panel and a loss panel under one dimmed root that blocks the pointer;
 * a Show method then raises the root, registers the keys, activates one panel and writes its
 * texts. Both Home buttons and the keys end in the same onLeave callback, so the overlay itself
 * never changes screens. The panels stay built between shows, so each Show method must reset
 * whatever an earlier one may have left.
 */
#include "core/win_loss_screen.h"

#include <cmath>
#include <vector>

#include "core/profile_picture.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/painter.h"
#include "engine/text.h"

namespace core {

namespace {
// Non-owning: set when an overlay is shown by the methods here, and cleared by that overlay's
// destructor.
WinLossScreen* current = nullptr;

engine::Text* AddText(engine::Node& parent, const char* name, engine::Rect r, float size,
                      bool bold = false) {
    auto* t = parent.Add<engine::Text>(name);
    t->SetRect(r);
    t->fontSize = size;
    t->bold = bold;
    return t;
}

// Both panels get the same rectangle, since just one is active at a time, and start hidden.
// Children are placed relative to the panel, so a text 900 wide at x = 0 spans it and is centred
// by the panel's own width.
engine::Node* AddPanel(engine::Node& parent, const char* name, engine::Color color) {
    auto* panel = parent.Add<engine::Node>(name);
    panel->SetRect({90, 460, 900, 1000});
    panel->SetColor(color);
    panel->cornerRadius = 40;
    panel->outline = {255, 255, 255, 200};
    panel->outlineThickness = 6;
    panel->SetActive(false);
    return panel;
}
}  // namespace

WinLossScreen::WinLossScreen(engine::Node& parent) {
    root = parent.Add<engine::Node>("WinLossScreen");
    root->SetSize(parent.Size());
    root->SetColor({0, 0, 0, 170});
    root->blocksPointer = true;
    root->SetActive(false);

    WinUI = AddPanel(*root, "WinUI", {36, 110, 60, 250});
    AddText(*WinUI, "txtTitle", {0, 40, 900, 100}, 80, true)->text = "Victory!";
    // A star between the title and the rank line; the sparks burst round it, clear of both.
    WinSprite = WinUI->Add<engine::Image>("WinSprite");
    WinSprite->SetRect({370, 190, 160, 160});
    WinSprite->tint = {0, 0, 0, 0};
    WinSprite->onDraw = [](engine::Painter& painter, const engine::Node& node) {
        engine::Vec2 c = node.Size() * 0.5f;
        std::vector<engine::Vec2> star;
        // Ten points 36 degrees apart, starting straight up (-pi/2, as y points down), alternate
        // between the full radius and 0.45 of it. In the 160-unit box that is 80 for the tips and
        // 36 for the notches.
        for (int i = 0; i < 10; ++i) {
            float a = -1.5707963f + static_cast<float>(i) * 0.6283185f;
            float r = (i % 2 == 0 ? 1.0f : 0.45f) * c.x;
            star.push_back({c.x + std::cos(a) * r, c.y + std::sin(a) * r});
        }
        painter.FillPolygon(star,
                            engine::Color{255, 205, 60, 255}.WithAlpha(node.EffectiveAlpha()));
    };
    WinParticle = WinUI->Add<HomeEffect>("WinParticle");
    // Shares the star's centre: 310 + 140 = 450 and 140 + 130 = 270, the same as 370 + 80 and 190
    // + 80. It starts where the title ends (140) and stops at 400, above the rank line at 410.
    WinParticle->SetRect({310, 140, 280, 260});
    txtwinuserrank = AddText(*WinUI, "txtwinuserrank", {0, 410, 900, 90}, 64, true);
    txtwinuseramount = AddText(*WinUI, "txtwinuseramount", {0, 520, 900, 60}, 44);
    txtwinroomcode = AddText(*WinUI, "txtwinroomcode", {0, 600, 900, 60}, 38);
    txtwintotalwin = AddText(*WinUI, "txtwintotalwin", {0, 670, 900, 50}, 36);
    txtwintotalloss = AddText(*WinUI, "txtwintotalloss", {0, 725, 900, 50}, 36);
    WinCoin = WinUI->Add<engine::Image>("WinCoin");
    WinCoin->SetActive(false);
    btnWinHome = WinUI->Add<engine::Button>("btnHome", "Home");
    btnWinHome->action = "Action_Back";
    btnWinHome->SetRect({250, 820, 400, 120});
    btnWinHome->cornerRadius = 30;

    LossUI = AddPanel(*root, "LossUI", {110, 40, 50, 250});
    AddText(*LossUI, "txtTitle", {0, 60, 900, 100}, 64, true)->text = "Better luck next time";
    txtlossroomcode = AddText(*LossUI, "txtlossroomcode", {0, 170, 900, 50}, 36);
    for (size_t i = 0; i < lossers.size(); ++i) {
        LosserUI& row = lossers[i];
        row.Parent = LossUI->Add<engine::Node>("Losser_" + std::to_string(i));
        // Rows start at 250, 390, 530 and 670; the last ends at 790, which leaves room above the
        // Home button at 840.
        row.Parent->SetRect({60, 250 + 140 * static_cast<float>(i), 780, 120});
        row.Parent->SetColor({255, 255, 255, 30});
        row.Parent->cornerRadius = 20;
        row.ProfilePic = row.Parent->Add<ProfilePicture>("ProfilePic");
        row.ProfilePic->SetRect({20, 10, 100, 100});
        row.txtName = AddText(*row.Parent, "txtName", {140, 10, 430, 100}, 40, true);
        row.txtName->align = engine::TextAlign::Left;
        row.txtName->ellipsis = true;
        row.txtWinamount = AddText(*row.Parent, "txtWinamount", {580, 10, 180, 100}, 36);
    }
    btnLossHome = LossUI->Add<engine::Button>("btnHome", "Home");
    btnLossHome->action = "Action_Back";
    btnLossHome->SetRect({250, 840, 400, 120});
    btnLossHome->cornerRadius = 30;
    for (engine::Button* b : {btnWinHome, btnLossHome}) {
        // onLeave is looked up at the click, not captured here, so the owner may set it after
        // construction, and an unset one makes the click do nothing. The handler holds this, so it
        // must not run once the screen object is gone.
        b->onClick = [this] {
            if (onLeave) {
                onLeave();
            }
        };
    }
}

WinLossScreen::~WinLossScreen() {
    // A newer overlay may already have taken the slot; clearing it without this test would lose
    // that one.
    if (current == this) {
        current = nullptr;
    }
}

WinLossScreen* WinLossScreen::Current() {
    return current;
}

bool WinLossScreen::Showing() const {
    return root->Active();
}

// Registers the back handler and the key listener at the first show and not again: a filled keys_
// means they are in place, and a second set would answer one press twice. Without a running engine
// nothing is registered, and a later show tries again.
void WinLossScreen::AnswerKeys() {
    engine::Engine* engine = engine::Engine::Current();
    if (engine == nullptr || !keys_.empty()) {
        return;
    }
    auto leave = [this] {
        // The button is chosen at the key press, as the same registration serves win and loss
        // panels. The handlers stay registered while the overlay is hidden, hence the Showing
        // test; the result tells whether the press led to leaving.
        engine::Button* home = WinUI->Active() ? btnWinHome : btnLossHome;
        if (Showing() && home->Visible() && home->onClick) {
            home->onClick();
            return true;
        }
        return false;
    };
    // Newest back handler first: over the match screen's own (which asks whether to leave).
    keys_.push_back(engine->GetInput().PushBackHandler(leave));
    keys_.push_back(engine->GetInput().AddKeyListener([leave](engine::Key key) {
        if (key == engine::Key::Enter || key == engine::Key::Space) {
            leave();
        }
    }));
}

void WinLossScreen::ShowPassAndPlayWinner(const std::vector<int>& seats,
                                          const std::vector<PlayerUI>& panels) {
    static const char* const kColourNames[] = {"Green", "Yellow", "Blue", "Red"};
    root->SetActive(true);
    root->MoveToFront();
    AnswerKeys();
    current = this;
    txtwinuseramount->text.clear();
    txtwinroomcode->text.clear();
    WinUI->SetActive(true);
    LossUI->SetActive(false);
    // Every listed winner by its colour: "Blue wins", "Green and Blue win".
    std::string names;
    for (size_t i = 0; i < seats.size(); ++i) {
        int seat = seats[i];
        // A seat without a panel gets -1 and is named by its number counted from one, so seat 4
        // with only four panels reads "Seat 5".
        int colour = seat >= 0 && static_cast<size_t>(seat) < panels.size()
                         ? panels[static_cast<size_t>(seat)].colorIndex
                         : -1;
        if (i > 0) {
            // The last name is joined by "and", earlier ones by commas: three seats give "Green,
            // Yellow and Blue win".
            names += i + 1 == seats.size() ? " and " : ", ";
        }
        names += colour >= 0 && colour < 4 ? std::string(kColourNames[colour])
                                           : "Seat " + std::to_string(seat + 1);
    }
    txtwinuserrank->text = names + (seats.size() > 1 ? " win" : " wins");
    WinParticle->Play();
}

// Picks the win panel only when the local seat comes first in winners; any other place, or an
// empty list, leads to the loss panel. The amounts and room code are blanked because a local match
// has none and the texts outlive a show.
void WinLossScreen::ShowLocalWinnerLosser(const std::vector<int>& winners, int local,
                                          const std::vector<PlayerUI>& panels, int count) {
    root->SetActive(true);
    root->MoveToFront();
    AnswerKeys();
    current = this;
    txtwinuseramount->text.clear();
    txtwinroomcode->text.clear();
    for (LosserUI& row : lossers) {
        row.txtWinamount->text.clear();
    }
    if (!winners.empty() && winners.front() == local) {
        WinUI->SetActive(true);
        LossUI->SetActive(false);
        txtwinuserrank->text = (count == 2 || count == 3) ? "You are Winner" : "1st Winner";
        WinParticle->Play();
        return;
    }
    WinUI->SetActive(false);
    LossUI->SetActive(true);
    txtlossroomcode->text.clear();
    // All rows are switched on first, since an earlier show may have hidden some. Then, unless
    // four play, the two middle rows go and rows 0 and 3 remain.
    for (LosserUI& row : lossers) {
        row.Parent->SetActive(true);
    }
    if (count != 4) {
        lossers[1].Parent->SetActive(false);
        lossers[2].Parent->SetActive(false);
    }
    // Copies a seat's name and picture from its panel on the board. A seat outside panels leaves
    // the row as it was.
    auto fill = [&](LosserUI& row, int seat, bool withName) {
        if (seat < 0 || static_cast<size_t>(seat) >= panels.size()) {
            return;
        }
        const PlayerUI& panel = panels[static_cast<size_t>(seat)];
        if (withName) {
            row.txtName->text = panel.txtPlayerName->text;
        }
        row.ProfilePic->ShowAs(*panel.ProfilePic);
    };
    // With one winner the top row shows that seat and the bottom row the local player.
    if (winners.size() == 1) {
        fill(lossers[0], winners[0], true);
        fill(lossers[3], local, true);
    } else {
        for (size_t i = 0; i < winners.size() && i < lossers.size(); ++i) {
            fill(lossers[i], winners[i], true);
        }
        fill(lossers[3], local, false);
    }
}

}  // namespace core
