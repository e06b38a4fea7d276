/*
 * Slides cards between three anchor positions and keeps the buttons and dots in step with the
 * current index. Both actions check the index range, then share one slide routine that differs
 * only in which anchor a card leaves to and which it enters from. The index changes at once while
 * the cards take their time, so another press works from the new card even in mid-slide.
 */
#include "ui/swipe_menu.h"

#include "engine/engine.h"
#include "engine/tween.h"
#include "engine/widgets.h"
#include "sound/sound_manager.h"

namespace ui {

engine::Image& SwipeMenu::ButtonSprite(engine::Button& button) {
    // A child named "Sprite" that is not an image fails the cast, and an image is added beside it.
    if (auto* sprite = dynamic_cast<engine::Image*>(button.FindExact("Sprite"))) {
        return *sprite;
    }
    auto* sprite = button.Add<engine::Image>("Sprite");
    sprite->SetSize(button.Size());
    return *sprite;
}

void SwipeMenu::Start() {
    UpdateButtons();
}

void SwipeMenu::UpdateButtons() {
    // Signed, so an empty list gives -1 and, at index 0, both buttons are disabled.
    int last = static_cast<int>(Cards.size()) - 1;
    auto set = [this](engine::Button* button, bool enabled) {
        if (button == nullptr) {
            return;
        }
        button->SetInteractable(enabled);
        ButtonSprite(*button).sprite = enabled ? spriteEnable : spriteDisable;
    };
    set(PrvButton, currentIndex1 > 0);
    set(NextButton, currentIndex1 < last);
    for (size_t i = 0; i < Dots.size(); ++i) {
        if (Dots[i] != nullptr) {
            Dots[i]->sprite =
                static_cast<int>(i) == currentIndex1 ? SpriteActiveDots : SpriteDeactiveDots;
        }
    }
}

// Both indices must be within `Cards`; the callers check this. A missing card or anchor skips that
// card's movement, but the index still advances.
void SwipeMenu::Slide(int from, int to, engine::Node* exitAnchor, engine::Node* entryAnchor) {
    engine::Node* leaving = Cards[from];
    engine::Node* entering = Cards[to];
    if (leaving != nullptr && exitAnchor != nullptr) {
        engine::Tween::Move(*leaving, exitAnchor->Position(), kSlideSeconds);
    }
    currentIndex1 = to;
    if (entering != nullptr && entryAnchor != nullptr && PosCenter != nullptr) {
        // The entering card may still be sliding out after a quick change of direction; that tween
        // would fight the new one.
        entering->KillTweens();
        entering->SetPosition(entryAnchor->Position());
        engine::Tween::Move(*entering, PosCenter->Position(), kSlideSeconds);
    }
    // Must follow the index change, since the buttons and dots are set from `currentIndex1`.
    UpdateButtons();
    sound::SoundManager::PlayTapSound(engine_);
}

void SwipeMenu::Action_Next() {
    // The button is disabled on the last card; a call anyway must not run off the list.
    if (currentIndex1 + 1 >= static_cast<int>(Cards.size())) {
        return;
    }
    Slide(currentIndex1, currentIndex1 + 1, PosLeft, PosRight);
}

void SwipeMenu::Action_Prv() {
    // The upper bound guards against an index left past the end when `Cards` has shrunk.
    if (currentIndex1 <= 0 || currentIndex1 >= static_cast<int>(Cards.size())) {
        return;
    }
    // From card 2 to card 1: card 2 leaves to the right while card 1 comes in from the left.
    Slide(currentIndex1, currentIndex1 - 1, PosRight, PosLeft);
}

}  // namespace ui
