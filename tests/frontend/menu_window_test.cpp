// The menu as the desktop client draws it (Xvfb and Mesa in CI): its buttons are on screen,
// and a click on Play reaches the launcher's Connect.
#include <SDL.h>

#include <gtest/gtest.h>

#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "desktop/link_opener.hpp"
#include "match/launcher.hpp"
#include "menu_lab.hpp"
#include "picture_lab.hpp"
#include "system_start_up.hpp"
#include "ui/text.hpp"

namespace {
using game_testing::displayShown;
using menu_testing::MenuDevice;

struct Shown {
    std::string_view button;
    glm::ivec2 at;  // a point of the button clear of its label, in pixels from the bottom left
    glm::vec3 colour;
};

glm::vec3 pixelAt(const std::vector<std::uint8_t>& rgba, glm::ivec2 size, glm::ivec2 at) {
    const auto i = static_cast<std::size_t>((at.y * size.x + at.x) * 4);
    return glm::vec3(rgba[i], rgba[i + 1], rgba[i + 2]) / 255.0f;
}

TEST(MenuWindow, ShowsItsButtonsAndAClickOnPlayReachesConnect) {
    if (!displayShown()) GTEST_SKIP() << "no display";
    MenuDevice d;
    desktop::Client client;
    desktop::WindowSettings window;
    window.hidden = true;
    window.logger = d.log.logger;
    {
        const desktop::SystemStartUp quiet;
        ASSERT_TRUE(client.open(window).ok());
        ASSERT_TRUE(client.pumpEvents(d.device));
        d.open();
        client.draw(d.device);
    }
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size;
    ASSERT_TRUE(client.readFrame(rgba, size));
    ASSERT_EQ(size, glm::ivec2(1280, 720));   // the canvas's reference size: one point a pixel
    const glm::vec3 red{1.0f, 0.42f, 0.28f};  // the theme's accent, worn by Play and the modes
    const glm::vec3 ink{0.15f, 0.12f, 0.1f};
    for (const Shown& s :
         {Shown{"PlayButton", {520, 70}, red}, Shown{"ClassicButton", {50, 470}, red},
          Shown{"LastManButton", {50, 350}, red}, Shown{"ArenaButton", {50, 230}, red},
          Shown{"NextOutfitButton", {640 + 190, 360 + 40 - 25}, ink}}) {
        EXPECT_NEAR(glm::distance(pixelAt(rgba, size, s.at), s.colour), 0.0f, 0.08f) << s.button;
    }

    const Launcher* launcher = Launcher::instance(d.device);
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(launcher->state(), LauncherState::Idle);  // nobody pressed Play yet
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 640;
        e.button.y = 720 - 70;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    ASSERT_TRUE(client.pumpEvents(d.device));
    d.frames(1);
    // Connect ran: its first feedback line (there is no server to reach here).
    const auto* feedback = d.object("FeedbackText")->getComponent<ui::Text>();
    EXPECT_NE(feedback->text.find("Connecting..."), std::string::npos) << feedback->text;
}

TEST(MenuLinks, OnlyPlainWebAddressesAreOpenedAndEachRequestIsTakenOnce) {
    for (const char* good : {"https://example.com/a?b=1&c=2", "http://example.com"})
        EXPECT_TRUE(desktop::isOpenableLink(good)) << good;
    for (const char* bad :
         {"file:///etc/passwd", "https://x.com/a b", "https://x.com/\"$(id)\"",
          "https://x.com/`id`", "javascript:alert(1)", "-https://x.com", "https://x.com/\n"})
        EXPECT_FALSE(desktop::isOpenableLink(bad)) << bad;
    MenuDevice d;
    d.open();
    d.menu().SisterGameAd();
    d.device.facts().openLink("file:///etc/passwd");
    desktop::openRequestedLinks(d.device, {.useSystemOpener = false});
    EXPECT_TRUE(d.device.facts().openedLinks.empty());
    EXPECT_TRUE(d.log.contains("Link: https://"));
    EXPECT_TRUE(d.log.contains("Link refused: not a plain web address"));
}

}  // namespace
