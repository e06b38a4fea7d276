/*
 * Lets whichever caller stops the last running subsystem shut down SDL, SDL_image and SDL_mixer.
 */
#include "desktop/sdl_library.h"

#include <SDL_image.h>
#include <SDL_mixer.h>

namespace desktop {

void QuitSdlSubsystem(Uint32 flags) {
    SDL_QuitSubSystem(flags);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) {
        IMG_Quit();
        Mix_Quit();
        SDL_Quit();
    }
}

}  // namespace desktop
