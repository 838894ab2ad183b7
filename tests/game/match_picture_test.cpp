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
#include "picture_lab.hpp"
#include "render/camera.hpp"

namespace game_testing {
namespace {

const glm::vec3 kOverview{0.0f, 11.0f, -9.0f};

TEST(MatchPicture, ShowsTheArenaAndTheSevenFightersInTheirColours) {
    if (!displayShown()) GTEST_SKIP() << "no display";
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));

    desktop::Client client;
    ASSERT_TRUE(openHiddenWindow(client, solo.device, solo.log.logger));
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
