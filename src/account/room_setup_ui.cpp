/*
 * Builds the screens and pop-up panels for private rooms and money tables, wires their buttons to
 * the Action_ methods and keeps pointers to the nodes that other methods read or change. Small
 * helpers lay out the repeated parts, such as captions, choice chips, colour discs and button
 * pairs, in coordinates relative to their parent. The constructor builds the panels first and
 * fills the choice lists last, since those lists live in widgets the panels create. Each screen or
 * panel is set inactive once built, so it stays hidden until something activates it.
 */
#include "account/room_setup_ui.h"

#include "account/title_screen.h"
#include "account/title_screen_style.h"
#include "core/board.h"
#include "engine/painter.h"
#include "engine/widgets.h"
#include "ui/choice_chips.h"
#include "ui/color_swatch.h"

namespace account {

using namespace style;

namespace {

// The corner radius, the dot's height and the text boxes all derive from this value, so a pill
// keeps its round ends when it changes.
constexpr float kPill = 90;
constexpr float kCaptionHeight = 56;

// Assigns the handler instead of adding to a list, so a second Bind on the same button replaces
// the first. The handlers capture a raw `this`, so the RoomSetupUI has to outlive the last click
// on its buttons. The action name passed to MakeButton is a separate string and has to be kept in
// step with the bound method by hand.
void Bind(engine::Button* button, std::function<void()> fn) {
    button->onClick = std::move(fn);
}

// A caption over a group of choices on a card.
void Caption(engine::Node& card, const std::string& name, const std::string& text, float y) {
    MakeText(card, name, text, {40, y, card.Size().x - 80, kCaptionHeight}, kBodyFont, kInk,
             engine::TextAlign::Left, true);
}

// Makes a chip list that spans the card less 40 on each side. Leaving out `changed` leaves
// onValueChanged empty: the create panel does that, while the money panel passes a callback. The
// options come later, from FillChoiceLists.
ui::ChoiceChips* Chips(engine::Node& card, const std::string& name, float y, float height,
                       int columns, std::function<void(int)> changed = {}) {
    auto* chips = card.Add<ui::ChoiceChips>(name, columns);
    chips->SetRect({40, y, card.Size().x - 80, height});
    chips->fontSize = kBodyFont;
    chips->selectedColor = kBlue;
    chips->inkColor = kInk;
    chips->onValueChanged = std::move(changed);
    return chips;
}

// Four discs in the seat colours, one choice; the list's position is the colour index.
std::vector<engine::Toggle*> ColorChoice(engine::Node& card, const std::string& prefix, float y) {
    // Read with the same index as `colors`, so both need at least kSeats entries in the same
    // order. The names only become part of node names, such as CreateColorGreen.
    const char* names[] = {"Green", "Yellow", "Blue", "Red"};
    std::vector<core::PlayerColor> colors = core::PlayerColor::Defaults();
    std::vector<engine::Toggle*> toggles;
    const float size = 130;
    // Spreads the discs so that the first starts 40 from the left edge and the fourth ends 40 from
    // the right. On a card 1000 wide the step is (1000 - 80 - 130) / 3, about 263.3, so the fourth
    // starts at 830 and ends at 960. The divisor is the number of gaps between four discs and
    // depends on kSeats.
    float step = (card.Size().x - 80 - size) / 3;
    for (int c = 0; c < core::kSeats; ++c) {
        auto* swatch = card.Add<ui::ColorSwatch>(prefix + names[c],
                                                 colors[static_cast<size_t>(c)].tint, c == 0);
        swatch->SetRect({40 + step * static_cast<float>(c), y, size, size});
        toggles.push_back(swatch);
    }
    // Grouped after the loop, because the exclusive choice needs the complete list.
    ui::MakeExclusive(toggles);
    return toggles;
}

// A dark pill with a coloured dot and a text: the balance and the availability lines.
engine::Node* Pill(engine::Node& parent, const std::string& name, float y, engine::Color dot) {
    auto* pill = parent.Add<engine::Node>(name);
    pill->SetRect({kMargin, y, kContentWidth, kPill});
    pill->SetColor({255, 255, 255, 20});
    pill->cornerRadius = kPill / 2;
    // The colour is captured by value because drawing happens after this call has returned. The
    // dot is centred at (50, 45) with radius 16, so it covers 34 to 66 across and clears the
    // texts, which start at 90. Reading the effective alpha at each draw lets the dot fade with
    // its pill.
    pill->onDraw = [dot](engine::Painter& painter, const engine::Node& node) {
        painter.FillCircle({50, kPill / 2}, 16, dot.WithAlpha(node.EffectiveAlpha()));
    };
    return pill;
}

// The private and the money screen each add a pill, so the menu's list holds a balance text for
// both and an update has to walk the list. The prefix separates the row and caption names, but the
// value node is called txtTotalBalance on both screens.
void BalancePill(TitleScreen& menu, engine::Node& screen, const std::string& prefix) {
    auto* pill = Pill(screen, prefix + "BalanceRow", 190, kGold);
    MakeText(*pill, prefix + "BalanceCaption", "Balance (deposit + winnings)", {90, 0, 640, kPill},
             kBodyFont, kOnDark, engine::TextAlign::Left);
    auto* total = MakeText(*pill, "txtTotalBalance", "0", {kContentWidth - 340, 0, 300, kPill},
                           kHeadingFont, kGold, engine::TextAlign::Right, true);
    // A weak reference leaves ownership with the node tree, so an entry has to be checked before
    // use.
    menu.txtTotalBalance.push_back(total->Weak());
}

// Two buttons side by side across a card.
std::pair<engine::Button*, engine::Button*> ButtonPair(
    engine::Node& card, float y, const std::string& leftName, const std::string& leftLabel,
    const std::string& leftAction, ButtonKind leftKind, const std::string& rightName,
    const std::string& rightLabel, const std::string& rightAction, ButtonKind rightKind) {
    // Leaves 40 at the edges and 20 between the buttons: 40 + w + 20 + w + 40 is the card's width.
    // A card 1000 wide gives w = 450, with the right button running from 510 to 960.
    float cw = card.Size().x;
    float w = (cw - 100) / 2;
    return {MakeButton(card, leftName, leftLabel, leftAction, {40, y, w, kButtonHeight}, leftKind),
            MakeButton(card, rightName, rightLabel, rightAction, {60 + w, y, w, kButtonHeight},
                       rightKind)};
}

}  // namespace

// FillChoiceLists has to come last: the four dropdown pointers are null until the Build methods
// set them. The money lists already have their callbacks by then, so a fill that reports a change
// would run ChangeAmount_Selection inside this constructor.
RoomSetupUI::RoomSetupUI(TitleScreen& menu, engine::Engine& engine, engine::Node& parent)
    : menu_(menu), engine_(engine) {
    BuildPrivateRoom(parent);
    BuildMoneyPanel(parent);
    BuildTimingPanel(parent);
    FillChoiceLists();
}

// Nothing writes false into alive_ here; the object's end shows only in the release of its
// shared_ptr. A callback holding a weak_ptr sees it expire, while one holding a shared copy would
// still read true.
RoomSetupUI::~RoomSetupUI() = default;

// Not run by the constructor: the caller picks the panel and the top edge. The pair takes 2 *
// kButtonHeight + kGap downwards from `y`.
void RoomSetupUI::AddEntries(engine::Node& parent, float y) {
    Bind(MakeButton(parent, "btnPlayMoney", "PLAY FOR MONEY", "Action_Open_Random_Money",
                    {kMargin, y, kContentWidth, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_Open_Random_Money(); });
    Bind(MakeButton(parent, "btnPrivateRoom", "PRIVATE ROOM", "Action_Private_Open",
                    {kMargin, y + kButtonHeight + kGap, kContentWidth, kButtonHeight}),
         [this] { Action_Private_Open(); });
}

void RoomSetupUI::BuildPrivateRoom(engine::Node& parent) {
    PrivateRoomUI = MakeScreen(parent, "PrivateRoomUI");
    Bind(MakeHeader(*PrivateRoomUI, "Private room", "Action_Private_Close"),
         [this] { Action_Private_Close(); });
    BalancePill(menu_, *PrivateRoomUI, "Private");

    engine::Node* create = MakeCard(*PrivateRoomUI, "CreateCard", 330, 440);
    float cw = create->Size().x;
    MakeText(*create, "txtCreateTitle", "Create a room", {40, 40, cw - 80, 70}, kHeadingFont, kInk,
             engine::TextAlign::Left, true);
    MakeText(*create, "txtCreateHint",
             "Pick the seats and the entry fee, then pass the room code on to your friends.",
             {40, 130, cw - 80, 130}, kBodyFont, kMutedInk, engine::TextAlign::Left);
    Bind(MakeButton(*create, "btnOpenCreate", "CREATE ROOM", "Action_Pvt_Create_Open",
                    {40, 290, cw - 80, kButtonHeight}),
         [this] { Action_Pvt_Create_Open(); });

    // Starts 40 below the create card, which ends at 330 + 440 = 770. The texts reuse that card's
    // `cw`, which holds as long as MakeCard gives both the same width.
    engine::Node* join = MakeCard(*PrivateRoomUI, "JoinCard", 810, 440);
    MakeText(*join, "txtJoinTitle", "Join a room", {40, 40, cw - 80, 70}, kHeadingFont, kInk,
             engine::TextAlign::Left, true);
    MakeText(*join, "txtJoinHint", "Got a room code from a friend? Enter it to take your seat.",
             {40, 130, cw - 80, 130}, kBodyFont, kMutedInk, engine::TextAlign::Left);
    Bind(MakeButton(*join, "btnOpenJoin", "JOIN ROOM", "Action_Pvt_Join_Open",
                    {40, 290, cw - 80, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_Pvt_Join_Open(); });

    // These three add their modals to PrivateRoomUI, so it must already be set when they run.
    BuildCreatePanel();
    BuildJoinPanel();
    BuildCreatedPanel();
    PrivateRoomUI->SetActive(false);
}

void RoomSetupUI::BuildCreatePanel() {
    engine::Node* card = nullptr;
    // MakeModal returns the node to show or hide and hands back through `card` the surface that
    // the contents go on.
    PvtCreateUI = MakeModal(*PrivateRoomUI, "PvtCreateUI", 1200, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "Create a room", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    Caption(*card, "txtPlayersCaption", "Players", 130);
    dropdownCreatePlayer = Chips(*card, "dropdownCreatePlayer", 195, 100, 3);
    Caption(*card, "txtAmountCaption", "Entry fee", 330);
    dropdownCreateAmount = Chips(*card, "dropdownCreateAmount", 395, 320, 4);
    Caption(*card, "txtColorCaption", "Your colour", 750);
    CreateColorToggles = ColorChoice(*card, "CreateColor", 815);
    txtCreatedRoomInfo = MakeInfo(*card, "txtCreatedRoomInfo", 960, 40, cw - 80);
    txtCreatedRoomInfo->textColor = kError;
    auto [create, close] = ButtonPair(*card, 1040, "btnCreateRoom", "CREATE", "Action_Create_Room",
                                      ButtonKind::Primary, "btnCloseCreate", "CLOSE",
                                      "Action_Pvt_Create_Close", ButtonKind::Danger);
    Bind(create, [this] { Action_Create_Room(); });
    Bind(close, [this] { Action_Pvt_Create_Close(); });
    PvtCreateUI->SetActive(false);
}

void RoomSetupUI::BuildCreatedPanel() {
    engine::Node* card = nullptr;
    CreatedRoomUI = MakeModal(*PrivateRoomUI, "CreatedRoomUI", 1000, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "Room created", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    MakeText(*card, "txtCreatedHint", "Share this code with your friends, then take your seat.",
             {40, 120, cw - 80, 100}, kBodyFont, kMutedInk);
    // The code itself is a button: a tap copies it.
    auto* codeBox = MakeButton(*card, "btnCreatedRoomCode", "", "Action_Created_RoomClick",
                               {40, 240, cw - 80, 200}, ButtonKind::Quiet);
    codeBox->cornerRadius = 30;
    // The same blue at two strengths, alpha 30 at rest and 70 while pressed, so a tap is visible.
    codeBox->normalColor = {30, 136, 229, 30};
    codeBox->pressedColor = {30, 136, 229, 70};
    Bind(codeBox, [this] { Action_Created_RoomClick(); });
    // The button's own label stays empty and the code goes in a child text as wide as the button,
    // so it can have its own size and be rewritten through this pointer.
    txtCreatedRoomCode = MakeText(*codeBox, "txtCreatedRoomCode", "", {0, 0, cw - 80, 200}, 96,
                                  kInk, engine::TextAlign::Center, true);
    MakeText(*card, "txtTapToCopy", "Tap the code to copy it", {40, 450, cw - 80, 50}, kInfoFont,
             kMutedInk);
    auto [copy, share] = ButtonPair(*card, 540, "btnCopyCode", "COPY", "Action_Created_RoomClick",
                                    ButtonKind::Primary, "btnShareRoom", "SHARE",
                                    "Action_Created_RoomShare", ButtonKind::Primary);
    Bind(copy, [this] { Action_Created_RoomClick(); });
    Bind(share, [this] { Action_Created_RoomShare(); });
    Bind(MakeButton(*card, "btnCreatedJoin", "JOIN ROOM", "Action_Created_JoinRoom",
                    {40, 690, cw - 80, kButtonHeight}, ButtonKind::Secondary),
         [this] { Action_Created_JoinRoom(); });
    Bind(MakeButton(*card, "btnCreatedClose", "CLOSE", "Action_Created_Room_Close",
                    {40, 840, cw - 80, kButtonHeight}, ButtonKind::Danger),
         [this] { Action_Created_Room_Close(); });
    CreatedRoomUI->SetActive(false);
}

void RoomSetupUI::BuildJoinPanel() {
    engine::Node* card = nullptr;
    PvtJoinUI = MakeModal(*PrivateRoomUI, "PvtJoinUI", 800, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "Join a room", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    MakeText(*card, "txtJoinCodeHint", "Enter the room code you were given", {40, 120, cw - 80, 60},
             kBodyFont, kMutedInk);
    inpjoinroom = MakeInput(*card, "inpjoinroom", "Room code", 200,
                            engine::InputField::Content::Number, 40, cw - 80);
    // Together with the Number content type this bounds what can be typed; a longer or lettered
    // room code would need both settings changed.
    inpjoinroom->characterLimit = 12;
    Caption(*card, "txtColorCaption", "Your colour", 350);
    PvtJoinColorToggle = ColorChoice(*card, "JoinColor", 415);
    auto [join, close] =
        ButtonPair(*card, 620, "btnJoinRoom", "JOIN", "Action_Pvt_Join_Room", ButtonKind::Secondary,
                   "btnCloseJoin", "CLOSE", "Action_Pvt_Join_Close", ButtonKind::Danger);
    Bind(join, [this] { Action_Pvt_Join_Room(); });
    Bind(close, [this] { Action_Pvt_Join_Close(); });
    PvtJoinUI->SetActive(false);
}

void RoomSetupUI::BuildMoneyPanel(engine::Node& parent) {
    PlayWithMoneyUI = MakeScreen(parent, "PlayWithMoneyUI");
    Bind(MakeHeader(*PlayWithMoneyUI, "Play for money", "Action_Close_Random_Money"),
         [this] { Action_Close_Random_Money(); });
    BalancePill(menu_, *PlayWithMoneyUI, "Money");

    engine::Node* card = MakeCard(*PlayWithMoneyUI, "TableCard", 320, 960);
    Caption(*card, "txtPlayersCaption", "Players", 40);
    // Seats and fee share one callback, and the id alone does not say which list changed, so the
    // full choice has to be read from both lists.
    dropdownMoneyPlayer = Chips(*card, "dropdownMoneyPlayer", 105, 110, 3,
                                [this](int id) { ChangeAmount_Selection(id); });
    Caption(*card, "txtAmountCaption", "Entry fee", 255);
    dropdownMoneyAmount = Chips(*card, "dropdownMoneyAmount", 320, 340, 4,
                                [this](int id) { ChangeAmount_Selection(id); });
    Caption(*card, "txtColorCaption", "Your colour", 700);
    MoneyColorToggles = ColorChoice(*card, "MoneyColor", 770);

    // Sits in the gap below the card, which ends at 320 + 960 = 1280; the pill runs from 1310 to
    // 1400 and PLAY starts at 1440.
    auto* available = Pill(*PlayWithMoneyUI, "AvailabilityRow", 1310, kGreen);
    // Has no number after the colon until an availability answer is written in.
    txtOnlinePlayerPerAmount = MakeText(*available, "txtOnlinePlayerPerAmount",
                                        "Players available : ", {90, 0, kContentWidth - 130, kPill},
                                        kBodyFont, kOnDark, engine::TextAlign::Left);

    Bind(MakeButton(*PlayWithMoneyUI, "btnJoinMoney", "PLAY", "Action_Join_Random_Money",
                    {kMargin, 1440, kContentWidth, 140}, ButtonKind::Gold),
         [this] { Action_Join_Random_Money(); });
    Bind(MakeButton(*PlayWithMoneyUI, "btnTiming", "HOW A TABLE RUNS", "Action_Timing_Open",
                    {kMargin + 200, 1620, kContentWidth - 400, 90}, ButtonKind::Quiet),
         [this] { Action_Timing_Open(); });
    PlayWithMoneyUI->SetActive(false);
}

// Unlike the private room modals, this one hangs from `parent`, as a sibling of the money screen
// whose button opens it.
void RoomSetupUI::BuildTimingPanel(engine::Node& parent) {
    engine::Node* card = nullptr;
    TimingUI = MakeModal(parent, "TimingUI", 860, &card);
    float cw = card->Size().x;
    MakeText(*card, "Header", "How a table runs", {0, 30, cw, 80}, kHeadingFont, kInk,
             engine::TextAlign::Center, true);
    // The two minutes and 30 seconds are plain text, not taken from a constant, so a change to
    // those limits has to be repeated here.
    MakeText(*card, "txtTiming",
             "The match starts when every seat is taken. A table that does not fill within "
             "two minutes sends you back to the lobby.\n\n"
             "Each turn has 30 seconds. A turn that runs out is lost, and so is one of your "
             "lives.\n\n"
             "Prizes go to your winnings balance when the match ends.",
             {50, 140, cw - 100, 520}, kBodyFont, kInk, engine::TextAlign::Left);
    Bind(MakeButton(*card, "btnTimingClose", "OK", "Action_Timing_Close",
                    {40, 700, cw - 80, kButtonHeight}),
         [this] { Action_Timing_Close(); });
    TimingUI->SetActive(false);
}

}  // namespace account
