#pragma once

#include <string>
#include <vector>

#include "engine/node.h"

namespace engine {
class Button;
class Engine;
class Image;
}  // namespace engine

namespace ui {

// A carousel of cards, one centred at a time, with previous and next buttons and page dots.
// The cards and the three anchors share one parent.
class SwipeMenu {
  public:
    static constexpr double kSlideSeconds = 0.5;

    explicit SwipeMenu(engine::Engine& engine) : engine_(engine) {}

    // Enables the buttons and lights the dots for the current card.
    void Start();
    void Action_Next();
    void Action_Prv();

    std::vector<engine::Node*> Cards;
    int currentIndex1 = 0;
    engine::Node* PosLeft = nullptr;
    engine::Node* PosCenter = nullptr;
    engine::Node* PosRight = nullptr;
    engine::Button* NextButton = nullptr;
    engine::Button* PrvButton = nullptr;
    std::string spriteEnable;
    std::string spriteDisable;
    std::vector<engine::Image*> Dots;
    std::string SpriteActiveDots;
    std::string SpriteDeactiveDots;

    // The picture a button shows (its child "Sprite", made on first use).
    static engine::Image& ButtonSprite(engine::Button& button);

  private:
    void UpdateButtons();
    void Slide(int from, int to, engine::Node* exitAnchor, engine::Node* entryAnchor);

    engine::Engine& engine_;
};

}  // namespace ui
