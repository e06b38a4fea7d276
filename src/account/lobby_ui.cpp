/*
 * Builds the lobby panel from engine nodes and connects it to the TitleScreen. The builder works
 * from top to bottom with fixed coordinates, creates each value label with a placeholder and hands
 * it to a member of the menu, through which the real value can be written later. Buttons and the
 * presence dot reach back into the menu through captured references. The finished panel is
 * inactive, so it has to be activated before it shows.
 */
#include "account/lobby_ui.h"

#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "engine/painter.h"
#include "engine/widgets.h"

namespace account {

using namespace style;

namespace {

// One balance tile: a caption over the amount.
engine::Text* BalanceTile(engine::Node& card, const std::string& name, const std::string& caption,
                          float x, float width, engine::Color accent) {
    // The tile takes the suffixed name so that the amount text can carry the bare one, such as
    // txtMainBalance.
    auto* tile = card.Add<engine::Node>(name + "Tile");
    tile->SetRect({x, 110, width, 170});
    // An alpha of 34 out of 255, about 13 percent, turns the accent into a faint tint behind the
    // dark text.
    tile->SetColor({accent.r, accent.g, accent.b, 34});
    tile->cornerRadius = 24;
    MakeText(*tile, name + "Caption", caption, {0, 16, width, 50}, kInfoFont, kMutedInk);
    return MakeText(*tile, name, "0", {0, 70, width, 80}, kHeadingFont, kInk,
                    engine::TextAlign::Center, true);
}

}  // namespace

// The callbacks keep a reference to menu, so it must outlive the panel. Each call appends to the
// menu's lists, so building twice for one menu leaves entries for both panels in them.
engine::Node* BuildLobbyUI(TitleScreen& menu, engine::Node& parent) {
    engine::Node* lobby = MakeScreen(parent, "LobbyUI");
    MakeHeader(*lobby, "Lobby", "");
    auto* settings = MakeButton(*lobby, "btnSettings", "SETTINGS", "Action_Settings_Open",
                                {kWidth - 30 - 220, 38, 220, 84}, ButtonKind::Quiet);
    settings->onClick = [&menu] { menu.Action_Settings_Open(); };

    // The player: picture, user name and full name.
    auto* picture = lobby->Add<engine::Image>("ProfileImage", TitleScreen::DefalutProfile);
    picture->SetRect({kMargin, 190, 170, 170});
    menu.ProfilePics.push_back(picture->Weak());
    auto* username = MakeText(*lobby, "txtusername", "", {kMargin + 200, 200, 700, 80},
                              kHeadingFont, kOnDark, engine::TextAlign::Left, true);
    menu.txtusername.push_back(username->Weak());
    auto* fullname = MakeText(*lobby, "txtfullname", "", {kMargin + 200, 280, 700, 60}, kInfoFont,
                              kMutedInk, engine::TextAlign::Left);
    // Replaces the kMutedInk passed just above: this text stands beside the kOnDark user name, not
    // on a card.
    fullname->textColor = {190, 194, 220, 255};
    menu.txtfullname.push_back(fullname->Weak());

    // Balances.
    engine::Node* wallet = MakeCard(*lobby, "WalletCard", 400, 320);
    MakeText(*wallet, "txtWalletTitle", "Wallet", {40, 24, 600, 70}, kBodyFont, kInk,
             engine::TextAlign::Left, true);
    auto* account = MakeButton(*wallet, "btnMyAccount", "MY ACCOUNT", "Action_MyAccount_Open",
                               {wallet->Size().x - 340, 20, 300, 76});
    account->onClick = [&menu] { menu.Action_MyAccount_Open(); };
    // Three equal tiles share the card's width less 40 at each side and two gaps. With a card 1000
    // wide and a gap of 20, each is (1000 - 80 - 40) / 3 = 293.3 wide, and the last ends at 960.
    float tileWidth = (wallet->Size().x - 80 - 2 * kGap) / 3;
    auto* main = BalanceTile(*wallet, "txtMainBalance", "Deposit", 40, tileWidth, kBlue);
    auto* win =
        BalanceTile(*wallet, "txtWinBalance", "Winnings", 40 + tileWidth + kGap, tileWidth, kGreen);
    auto* total = BalanceTile(*wallet, "txtTotalBalance", "Total", 40 + 2 * (tileWidth + kGap),
                              tileWidth, kGold);
    menu.txtMainBalance.push_back(main->Weak());
    menu.txtWinBalance.push_back(win->Weak());
    menu.txtTotalBalance.push_back(total->Weak());

    // Live online count with a presence dot: green while the socket is connected, grey not.
    auto* online = lobby->Add<engine::Node>("OnlineRow");
    online->SetRect({kMargin, 760, kContentWidth, 90});
    online->SetColor({255, 255, 255, 20});
    online->cornerRadius = 45;
    // The connection is asked for at each draw, so the dot needs no update call of its own. The
    // row's effective alpha is put into the colour by hand so that the dot fades with the row.
    online->onDraw = [&menu](engine::Painter& painter, const engine::Node& node) {
        engine::Color dot = menu.LobbyOnline() ? kGreen : kMutedInk;
        painter.FillCircle({50, 45}, 16, dot.WithAlpha(node.EffectiveAlpha()));
    };
    MakeText(*online, "txtOnlineCaption", "Players online", {90, 0, 600, 90}, kBodyFont, kOnDark,
             engine::TextAlign::Left);
    // Starts as kNoCount rather than "0", so a count not yet known does not read as nobody online.
    menu.txtOnlinePlayerCount = MakeText(*online, "txtOnlinePlayerCount", TitleScreen::kNoCount,
                                         {kContentWidth - 340, 0, 300, 90}, kHeadingFont, kMutedInk,
                                         engine::TextAlign::Right, true);

    // Match record and referral code.
    engine::Node* stats = MakeCard(*lobby, "StatsCard", 880, 200);
    float third = stats->Size().x / 3;
    // The three arrays run in parallel: index i picks the caption, the node name and the menu list
    // of one column, so a change to one array must be made in all three.
    const char* captions[3] = {"Matches", "Wins", "Referral code"};
    const char* names[3] = {"txtTotalMatch", "txtTotalWinMatch", "txtmyrefercode"};
    std::vector<engine::NodeRef>* lists[3] = {&menu.txtTotalMatch, &menu.txtTotalWinMatch,
                                              &menu.txtmyrefercode};
    for (int i = 0; i < 3; ++i) {
        float x = third * static_cast<float>(i);
        MakeText(*stats, std::string(names[i]) + "Caption", captions[i], {x, 30, third, 50},
                 kInfoFont, kMutedInk);
        auto* value = MakeText(*stats, names[i], "0", {x, 90, third, 80}, kHeadingFont, kInk,
                               engine::TextAlign::Center, true);
        lists[i]->push_back(value->Weak());
    }

    // The ways into a match; the match choices mount themselves here.
    auto* choices = lobby->Add<engine::Node>("MatchChoices");
    // Reaches from y 1110 to 1670, 30 above the button row at 1700; taller content would run into
    // those buttons.
    choices->SetRect({0, 1110, kWidth, 560});

    // Kept in a menu member, unlike the other buttons here, so the menu can get at it later. It
    // and the exit button each give up half a gap, which leaves exactly kGap between them.
    menu.btnchangepws =
        MakeButton(*lobby, "btnchangepws", "CHANGE PASSWORD", "Action_Open_ChangePws",
                   {kMargin, 1700, kContentWidth / 2 - kGap / 2, 100}, ButtonKind::Quiet);
    menu.btnchangepws->onClick = [&menu] { menu.Action_Open_ChangePws(); };
    auto* exit = MakeButton(
        *lobby, "btnExit", "EXIT", "Action_Exit_Open",
        {kMargin + kContentWidth / 2 + kGap / 2, 1700, kContentWidth / 2 - kGap / 2, 100},
        ButtonKind::Quiet);
    exit->onClick = [&menu] { menu.Action_Exit_Open(); };

    lobby->SetActive(false);
    return lobby;
}

}  // namespace account
