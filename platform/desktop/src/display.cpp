#include "desktop/display.hpp"

#include <SDL.h>

#include <string_view>

namespace desktop {

bool displayAvailable() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Without a display server SDL falls back to drivers that show nothing; those count as a
    // display only when someone asked for them by name.
    const char* current = SDL_GetCurrentVideoDriver();
    const std::string_view driver = current ? current : "";
    const bool shows = driver != "offscreen" && driver != "dummy" && driver != "evdev";
    const bool chosen = SDL_getenv("SDL_VIDEODRIVER") != nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return shows || chosen;
}

}  // namespace desktop
