#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/display.hpp"
#include "system_start_up.hpp"

namespace game_testing {

// Colour without brightness: light and shade scale a surface's colour, not its mix.
inline glm::vec3 chroma(glm::vec3 c) {
    const float sum = c.x + c.y + c.z;
    return sum > 0.0f ? c / sum : glm::vec3(0.0f);
}

// How many pixels of an RGBA picture are of `colour`'s mix, at any brightness but the darkest.
inline int pixelsOfColour(const std::vector<std::uint8_t>& rgba, glm::vec4 colour) {
    const glm::vec3 wanted = chroma(glm::vec3(colour));
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const glm::vec3 pixel(rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f);
        if (pixel.x + pixel.y + pixel.z < 0.45f) continue;
        if (glm::distance(chroma(pixel), wanted) < 0.035f) ++count;
    }
    return count;
}

// Asking for a display starts the system's windowing libraries.
inline bool displayShown() {
    const desktop::SystemStartUp quiet;
    return desktop::displayAvailable();
}

}  // namespace game_testing
