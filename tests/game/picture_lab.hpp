#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "engine/device.hpp"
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

// Opens a hidden window for the device's pictures and draws a first frame, which starts the
// GL driver's own machinery (quietly: the driver's start-up is not the test's business).
inline bool openHiddenWindow(desktop::Client& client, engine::Device& device,
                             std::shared_ptr<spdlog::logger> logger) {
    desktop::WindowSettings window;
    window.hidden = true;
    window.logger = std::move(logger);
    const desktop::SystemStartUp quiet;
    if (!client.open(window).ok().isOk() || !client.pumpEvents(device)) return false;
    client.draw(device);
    return true;
}

// A hidden window showing one device, and the last picture read back from it (RGBA rows,
// bottom row first).
struct DevicePicture {
    engine::Device& device;
    desktop::Client client{};
    std::vector<std::uint8_t> rgba{};
    glm::ivec2 size{0};

    bool open(std::shared_ptr<spdlog::logger> logger) {
        return openHiddenWindow(client, device, std::move(logger));
    }
    // Runs `frames` frames of the lab, drawing after each, and reads the last picture back;
    // false when the window closed or no picture could be read.
    template <class Lab>
    bool draw(Lab& lab, int frames) {
        for (int i = 0; i < frames; ++i) {
            lab.frame();
            if (!client.pumpEvents(device)) return false;
            client.draw(device);
        }
        return client.readFrame(rgba, size);
    }
};

}  // namespace game_testing
