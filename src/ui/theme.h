#pragma once

#include <string>

#include "engine/geometry.h"

namespace engine {
class Button;
class Node;
class Text;
}  // namespace engine

namespace ui {

// The look shared by the app-wide overlays (loader, popup, connectivity panels), so they read as
// one family: a dimmed backdrop, a rounded dark card, light type and one accent colour.
namespace theme {
inline constexpr engine::Color kBackdrop{8, 10, 18, 170};
inline constexpr engine::Color kCard{32, 36, 52, 245};
inline constexpr engine::Color kCardOutline{255, 255, 255, 40};
inline constexpr engine::Color kTitle{255, 255, 255, 255};
inline constexpr engine::Color kBody{214, 220, 235, 255};
inline constexpr engine::Color kAccent{255, 196, 0, 255};
inline constexpr engine::Color kTrack{255, 255, 255, 46};
inline constexpr engine::Color kPrimary{46, 160, 90, 255};
inline constexpr engine::Color kPrimaryPressed{30, 120, 64, 255};
inline constexpr float kCardRadius = 36;
inline constexpr float kTitleSize = 52;
inline constexpr float kBodySize = 38;
}  // namespace theme

// A full-screen modal backdrop (it swallows presses) holding a centred card of the given size.
// Returns the card; the backdrop is its parent.
engine::Node& AddModalCard(engine::Node& parent, const std::string& backdropName,
                           engine::Vec2 cardSize);
// A line or block of text laid across the card at height y.
engine::Text& AddCardText(engine::Node& card, const std::string& name, const std::string& text,
                          float y, float height, float fontSize, bool bold);
// The card's main button, centred at height y.
engine::Button& AddCardButton(engine::Node& card, const std::string& name, const std::string& label,
                              const std::string& action, float y);

// A round close button in the card's top-right corner.
engine::Button& AddCardCloseButton(engine::Node& card, const std::string& name,
                                   const std::string& action);

}  // namespace ui
