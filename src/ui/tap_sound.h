#pragma once

namespace engine {
class Engine;
}

namespace ui {

// The tap sound of the buttons this layer builds. The sound service sits in a layer above this
// one, so the tap goes straight to the same channel and clip the service uses for it; the master
// switch is the audio output's volume and governs it alike.
void PlayTapSound(engine::Engine& engine);

}  // namespace ui
