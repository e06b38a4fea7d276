#pragma once

#include <string>

#include "engine/geometry.h"
#include "engine/input_field.h"
#include "engine/text.h"

namespace engine {
class Button;
class Node;
class Toggle;
}  // namespace engine

namespace ui::style {

// The menu's look: one palette, one type scale and one spacing grid for every panel.
inline constexpr float kWidth = 1080;
inline constexpr float kHeight = 1920;
inline constexpr float kMargin = 60;
inline constexpr float kFieldHeight = 110;
inline constexpr float kButtonHeight = 120;
inline constexpr float kGap = 24;
inline constexpr float kContentWidth = kWidth - 2 * kMargin;

inline constexpr float kTitleFont = 56;
inline constexpr float kHeadingFont = 44;
inline constexpr float kBodyFont = 34;
inline constexpr float kInfoFont = 28;
inline constexpr float kButtonFont = 40;
// Panel font sizes are given on a phone canvas half this size.
inline constexpr float kFontScale = 2;

inline constexpr engine::Color kBackground{22, 27, 58, 255};
inline constexpr engine::Color kBackgroundDeep{14, 17, 40, 255};
inline constexpr engine::Color kCard{250, 250, 253, 255};
inline constexpr engine::Color kInk{32, 34, 52, 255};
inline constexpr engine::Color kMutedInk{104, 108, 130, 255};
inline constexpr engine::Color kOnDark{245, 246, 255, 255};
inline constexpr engine::Color kGold{255, 193, 7, 255};
inline constexpr engine::Color kError{211, 47, 47, 255};
// Messages on the dark panels: a lighter red that stays readable there.
inline constexpr engine::Color kErrorOnDark{255, 112, 102, 255};
// Success messages: a light green on the dark panels, a deep green on the white cards.
inline constexpr engine::Color kSuccessOnDark{129, 222, 140, 255};
inline constexpr engine::Color kSuccess{46, 125, 50, 255};
inline constexpr engine::Color kRed{229, 57, 53, 255};
inline constexpr engine::Color kGreen{67, 160, 71, 255};
inline constexpr engine::Color kYellow{253, 216, 53, 255};
inline constexpr engine::Color kBlue{30, 136, 229, 255};
inline constexpr engine::Color kShade{0, 0, 0, 160};

enum class ButtonKind { Primary, Secondary, Quiet, Facebook, Danger, Gold };

// A full-screen panel of the menu with the menu background; presses stop at it.
engine::Node* MakeScreen(engine::Node& parent, const std::string& name);
// A screen's header: a title and, when `backAction` is given, a back button on its left.
engine::Button* MakeHeader(engine::Node& screen, const std::string& title,
                           const std::string& backAction);
// A white rounded card at `y` on a screen.
engine::Node* MakeCard(engine::Node& parent, const std::string& name, float y, float height);
engine::Text* MakeText(engine::Node& parent, const std::string& name, const std::string& text,
                       engine::Rect rect, float fontSize = kBodyFont, engine::Color color = kInk,
                       engine::TextAlign align = engine::TextAlign::Center, bool bold = false);
// An info line for messages under a form.
engine::Text* MakeInfo(engine::Node& parent, const std::string& name, float y, float x = kMargin,
                       float width = kContentWidth);
// Puts a message on an info line in the colour of its outcome, so a success never reads as a
// refusal; `onCard` for an info line on a white card.
void ShowInfo(engine::Text& info, const std::string& message, bool success, bool onCard = false);
engine::InputField* MakeInput(
    engine::Node& parent, const std::string& name, const std::string& placeholder, float y,
    engine::InputField::Content content = engine::InputField::Content::Standard, float x = kMargin,
    float width = kContentWidth);
engine::Button* MakeButton(engine::Node& parent, const std::string& name, const std::string& label,
                           const std::string& action, engine::Rect rect,
                           ButtonKind kind = ButtonKind::Primary);
// Gives a button (laid out already) the menu's look of that kind, with its pressed colour.
void ApplyButtonKind(engine::Button& button, ButtonKind kind);
// A terms toggle with its label.
engine::Toggle* MakeTermsToggle(engine::Node& parent, const std::string& name,
                                const std::string& label, float y, float x = kMargin);
// A dimmed modal layer with a card in the middle.
engine::Node* MakeModal(engine::Node& parent, const std::string& name, float cardHeight,
                        engine::Node** card);

}  // namespace ui::style
