#pragma once

namespace desktop {

// Whether a window can be shown here: SDL's video layer starts on a real display (X11,
// Wayland, a console's DRM), or on whatever driver SDL_VIDEODRIVER names. SDL's off-screen
// fallback does not count. Cheap enough to ask once at start-up; leaves nothing running.
bool displayAvailable();

}  // namespace desktop
