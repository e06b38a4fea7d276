#pragma once

#include <SDL.h>

namespace desktop {

// Each desktop object starts the SDL subsystems it needs (video and events, audio, haptics) and
// stops them through here: once none is running, SDL and its image and mixer libraries are shut
// down for good, so nothing they loaded (display and sound libraries) outlives them.
void QuitSdlSubsystem(Uint32 flags);

}  // namespace desktop
