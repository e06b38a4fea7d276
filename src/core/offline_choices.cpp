/*
 * Builds the offline match dialogs once, all hidden, and from then on only switches which of them
 * show. The usual path runs from mode to seat count to colour. Each step writes its answer into
 * the static MatchSettings fields before moving on, and the colour step loads scene 2, which
 * starts with what was written. The computer game's colour panel is a shortcut that opens over the
 * mode choice and sets mode and colour together. The button callbacks capture the object itself,
 * so it has to stay alive as long as its buttons can be pressed.
 */
#include "core/offline_choices.h"

#include <string>

#include "core/board.h"
#include "core/game_speed.h"
#include "core/match_settings.h"
#include "engine/button.h"
#include "engine/engine.h"
#include "engine/text.h"
#include "engine/toggle.h"
#include "sound/sound_manager.h"
#include "ui/kesto_hud.h"
#include "ui/menu_style.h"

namespace core {

namespace {
// A choice dialog: an opaque card over a shade that dims the menu behind it and takes the
// presses that miss the card, like the menu's other dialogs. The shade is what is shown and
// hidden; the buttons go on the card.
engine::Node* AddPanel(engine::Node& parent, const char* name, const char* title) {
    // The shade copies the parent's size at this moment and does not follow later changes, so the
    // parent must be sized before a panel is built.
    auto* shade = parent.Add<engine::Node>(name);
    shade->SetSize(parent.Size());
    shade->SetColor(ui::style::kShade);
    shade->blocksPointer = true;
    shade->SetActive(false);
    auto* panel = shade->Add<engine::Node>("card");
    panel->SetRect({90, 520, 900, 900});
    panel->SetColor({34, 40, 74, 255});
    panel->cornerRadius = 36;
    panel->outline = {255, 255, 255, 160};
    panel->outlineThickness = 4;
    panel->blocksPointer = true;
    auto* text = panel->Add<engine::Text>("txtTitle", title);
    text->SetRect({0, 40, 900, 90});
    text->fontSize = 56;
    text->bold = true;
    return shade;
}

// Relies on AddPanel adding the card as the shade's first child. A node added to a shade before
// its card would be returned here instead, and a shade without children must not be passed.
engine::Node& Card(engine::Node* shade) {
    return *shade->Children().front();
}

// Text that stays readable on a button of that colour: dark on light colours (yellow, green),
// white on dark ones.
engine::Color LabelOn(engine::Color fill) {
    // The weights add up to 1, so the result stays within 0 to 255 like the channels. Pure green
    // gives about 182 and gets dark ink, pure blue gives about 18 and gets white.
    float luminance = 0.2126f * fill.r + 0.7152f * fill.g + 0.0722f * fill.b;
    return luminance > 140 ? ui::style::kInk : engine::Color{255, 255, 255, 255};
}

// The action name does not tell buttons apart, since several share one, such as the two seat
// counts. The choice itself travels in the callback.
engine::Button* AddButton(engine::Node& parent, const std::string& name, const std::string& label,
                          const char* action, engine::Rect rect, std::function<void()> fn) {
    auto* b = parent.Add<engine::Button>(name, label);
    b->action = action;
    b->SetRect(rect);
    b->cornerRadius = 28;
    b->onClick = std::move(fn);
    return b;
}
}  // namespace

OfflineChoices::OfflineChoices(engine::Engine& engine, engine::Node& parent) : engine_(engine) {
    root = parent.Add<engine::Node>("OfflineChoices");
    // Sized before the first AddPanel call, because the shades take over this size.
    root->SetSize({engine::Engine::kDesignWidth, engine::Engine::kDesignHeight});

    UILevelSelection = AddPanel(*root, "UILevelSelection", "Choose a game");
    // This card is made taller than AddPanel's 900 units because its Close button ends at 830 +
    // 110 = 940.
    Card(UILevelSelection).SetRect({90, 460, 900, 1000});
    AddButton(Card(UILevelSelection), "btnComputer", "Play with Computer", "Action_SelectMode",
              {150, 180, 600, 130}, [this] { Action_SelectMode(AIMODE); });
    AddButton(Card(UILevelSelection), "btnLocal", "Pass and Play", "Action_SelectMode",
              {150, 340, 600, 130}, [this] { Action_SelectMode(LOCAL); });
    AddButton(Card(UILevelSelection), "btnComputerColor", "Computer, choose colour",
              "Action_AIColor_Open", {150, 500, 600, 130}, [this] { Action_AIColor_Open(); });
    btnGameSpeed = AddButton(Card(UILevelSelection), "btnGameSpeed", "", "Action_GameSpeed",
                             {150, 670, 600, 110}, [this] { Action_GameSpeed(); });
    btnGameSpeed->normalColor = {60, 66, 104, 255};
    // Fills in the label that was created empty. It has to come after btnGameSpeed is assigned,
    // because ShowGameSpeed goes through that pointer.
    ShowGameSpeed();
    AddButton(Card(UILevelSelection), "btnClose", "Close", "Action_Close_Offline",
              {300, 830, 300, 110}, [this] {
                  TapSound();
                  UILevelSelection->SetActive(false);
              });

    UIPlayerSelection = AddPanel(*root, "UIPlayerSelection", "How many players?");
    AddButton(Card(UIPlayerSelection), "btnTwoPlayers", "2 Players", "Action_SelectPlayers",
              {150, 220, 600, 130}, [this] { Action_SelectPlayers(2); });
    AddButton(Card(UIPlayerSelection), "btnFourPlayers", "4 Players", "Action_SelectPlayers",
              {150, 400, 600, 130}, [this] { Action_SelectPlayers(4); });
    AddButton(Card(UIPlayerSelection), "btnBack", "Back", "Action_BackToMain", {300, 700, 300, 110},
              [this] { Action_BackToMain(); });

    UIPlayerColorSelection = AddPanel(*root, "UIPlayerColorSelection", "Choose your colour");
    const char* names[] = {"Green", "Yellow", "Blue", "Red"};
    std::vector<PlayerColor> colors = PlayerColor::Defaults();
    // The index c is at once the place in `names`, the place in the default colours and the id
    // stored as LocalColor, so the orders must agree and kSeats may not exceed the four names. The
    // buttons form two columns: c = 3 lands at x = 90 + 390 = 480 and y = 200 + 200 = 400.
    for (int c = 0; c < kSeats; ++c) {
        auto* b = AddButton(
            Card(UIPlayerColorSelection), std::string("btnColor") + names[c], names[c],
            "Action_Select_Color",
            {90 + 390 * static_cast<float>(c % 2), 200 + 200 * static_cast<float>(c / 2), 330, 150},
            [this, c] { Action_Select_Color(c); });
        b->normalColor = colors[static_cast<size_t>(c)].tint;
        if (engine::Text* label = b->Label()) {
            label->textColor = LabelOn(b->normalColor);
        }
    }
    AddButton(Card(UIPlayerColorSelection), "btnBack", "Back", "Action_BackToMain",
              {300, 700, 300, 110}, [this] { Action_BackToMain(); });

    AIColorUI = AddPanel(*root, "AIColorUI", "Your colour against the computer");
    // Toggles are pushed in colour order because ColorFromToggles returns a position in this list
    // as the colour. Only the first starts on. Toggle and caption share a centre line: for c = 0
    // both 120 + 60 and 90 + 90 give 180.
    for (int c = 0; c < kSeats; ++c) {
        auto* t =
            Card(AIColorUI).Add<engine::Toggle>(std::string("AIColorToggle") + names[c], c == 0);
        t->SetRect({120 + 180 * static_cast<float>(c), 250, 120, 120});
        t->onColor = colors[static_cast<size_t>(c)].tint;
        auto* label = Card(AIColorUI).Add<engine::Text>(std::string("txt") + names[c], names[c]);
        label->SetRect({90 + 180 * static_cast<float>(c), 380, 180, 60});
        label->fontSize = 34;
        AIColorToggle.push_back(t);
    }
    AddButton(Card(AIColorUI), "btnOK", "OK", "Action_AIColor_OK", {120, 650, 300, 120},
              [this] { Action_AIColor_OK(); });
    AddButton(Card(AIColorUI), "btnClose", "Close", "Action_AIClor_Close", {480, 650, 300, 120},
              [this] { Action_AIClor_Close(); });
}

void OfflineChoices::TapSound() {
    sound::SoundManager::Create(engine_).PlayTapSound();
}

// The button may sit in a panel outside `root`, yet its callback still uses this object.
engine::Button* OfflineChoices::AddEntry(engine::Node& parent, engine::Rect rect) {
    return AddButton(parent, "btnPlayOffline", "PLAY OFFLINE", "Action_PlayOffline", rect,
                     [this] { Open(); });
}

void OfflineChoices::Open() {
    TapSound();
    UILevelSelection->SetActive(true);
}

void OfflineChoices::Action_GameSpeed() {
    TapSound();
    // Whatever is stored other than Fast switches to Fast. The new speed is stored before the
    // label is refreshed, since ShowGameSpeed reads it back from the preferences.
    GameSpeed next =
        StoredGameSpeed(engine_.Prefs()) == GameSpeed::Fast ? GameSpeed::Normal : GameSpeed::Fast;
    StoreGameSpeed(engine_.Prefs(), next);
    ShowGameSpeed();
}

void OfflineChoices::ShowGameSpeed() {
    if (engine::Text* label = btnGameSpeed->Label()) {
        label->text = std::string("Game speed: ") + GameSpeedName(StoredGameSpeed(engine_.Prefs()));
    }
}

// An id outside AIMODE to PRIVATE (0 to 3) leaves the mode as it was, but the seat count panel
// opens all the same.
void OfflineChoices::Action_SelectMode(int id) {
    if (id >= AIMODE && id <= PRIVATE) {
        MatchSettings::GameMode = static_cast<GAMEMODE>(id);
    }
    UILevelSelection->SetActive(false);
    UIPlayerSelection->SetActive(true);
}

void OfflineChoices::Action_SelectPlayers(int count) {
    TapSound();
    MatchSettings::NoOfPlayer = count;
    UIPlayerSelection->SetActive(false);
    UIPlayerColorSelection->SetActive(true);
}

// The colour is written before the load because the board scene reads it when it starts. The id is
// not range-checked here; the buttons pass 0 to kSeats - 1.
void OfflineChoices::Action_Select_Color(int id) {
    MatchSettings::LocalColor = id;
    engine_.Scenes().Load(2);
}

// Serves the Back buttons of both later panels, so from the colour choice it goes back two steps,
// straight to the mode. Settings already written stay until a new choice replaces them.
void OfflineChoices::Action_BackToMain() {
    TapSound();
    UILevelSelection->SetActive(true);
    UIPlayerSelection->SetActive(false);
    UIPlayerColorSelection->SetActive(false);
}

void OfflineChoices::Action_AIColor_Open() {
    TapSound();
    // The mode panel stays active underneath, so closing this one needs no step to bring it back.
    AIColorUI->SetActive(true);
}

void OfflineChoices::Action_AIClor_Close() {
    TapSound();
    AIColorUI->SetActive(false);
}

void OfflineChoices::Action_AIColor_OK() {
    TapSound();
    // The current colour is passed in as the fallback, so pressing OK with no toggle on keeps it.
    MatchSettings::LocalColor = ColorFromToggles(AIColorToggle, MatchSettings::LocalColor);
    MatchSettings::GameMode = AIMODE;
    ui::KestoHud::Create(engine_).ShowHud("Loading...");
    engine_.Scenes().Load(2);
}

// Scans to the end instead of stopping at the first hit: with toggles 1 and 3 on the result is 3.
// An empty list returns `current`.
int OfflineChoices::ColorFromToggles(const std::vector<engine::Toggle*>& toggles, int current) {
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (toggles[i]->IsOn()) {
            current = static_cast<int>(i);
        }
    }
    return current;
}

}  // namespace core
