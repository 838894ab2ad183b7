// The match as a player sees it: drawn off screen through the desktop client (Xvfb and Mesa
// in CI), the arena and the seven fighters in their palette colours.
#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "match/ui_text.hpp"
#include "match_lab.hpp"
#include "render/camera.hpp"
#include "system_start_up.hpp"

namespace game_testing {
namespace {

// Colour without brightness: light and shade scale a surface's colour, not its mix.
glm::vec3 chroma(glm::vec3 c) {
    const float sum = c.x + c.y + c.z;
    return sum > 0.0f ? c / sum : glm::vec3(0.0f);
}

int pixelsOfColour(const std::vector<std::uint8_t>& rgba, glm::vec4 colour) {
    const glm::vec3 wanted = chroma(glm::vec3(colour));
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4) {
        const glm::vec3 pixel(rgba[i] / 255.0f, rgba[i + 1] / 255.0f, rgba[i + 2] / 255.0f);
        if (pixel.x + pixel.y + pixel.z < 0.45f) continue;
        if (glm::distance(chroma(pixel), wanted) < 0.035f) ++count;
    }
    return count;
}

const glm::vec3 kOverview{0.0f, 11.0f, -9.0f};

// Asking for a display starts the system's windowing libraries.
bool displayShown() {
    const desktop::SystemStartUp quiet;
    return desktop::displayAvailable();
}

TEST(MatchPicture, ShowsTheArenaAndTheSevenFightersInTheirColours) {
    if (!displayShown()) GTEST_SKIP() << "no display";
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));

    desktop::Client client;
    desktop::WindowSettings window;
    window.hidden = true;
    window.logger = solo.log.logger;
    {
        const desktop::SystemStartUp quiet;
        ASSERT_TRUE(client.open(window).ok());
        ASSERT_TRUE(client.pumpEvents(solo.device));
        client.draw(solo.device);
    }
    // The follow camera stays with the local fighter; the picture is taken from the scene's
    // overview point, where every seat is in view.
    render::Camera* camera = render::Camera::main(solo.device);
    ASSERT_NE(camera, nullptr);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(client.pumpEvents(solo.device));
        lab.frame();
        camera->transform().setPosition(kOverview);
        client.draw(solo.device);
    }
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};
    ASSERT_TRUE(client.readFrame(rgba, size));
    ASSERT_EQ(rgba.size(), static_cast<std::size_t>(size.x * size.y * 4));

    EXPECT_GT(pixelsOfColour(rgba, materialColour(solo.device, "Ground")), size.x * size.y / 5);
    for (const std::string& material : solo.match()->materials)
        EXPECT_GT(pixelsOfColour(rgba, materialColour(solo.device, material)), 400) << material;
}

}  // namespace
}  // namespace game_testing
