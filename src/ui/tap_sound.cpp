/*
 * Plays the "ClickSounds" clip on channel 0 of the engine's audio output.
 */
#include "ui/tap_sound.h"

#include "engine/engine.h"

namespace ui {

void PlayTapSound(engine::Engine& engine) {
    constexpr int kButtonsChannel = 0;
    engine.Audio().Play(kButtonsChannel, "ClickSounds", 1, false);
}

}  // namespace ui
