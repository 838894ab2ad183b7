// The splash, the loading bar and the connecting spinner as the desktop client draws them,
// off screen (Xvfb and Mesa in CI).
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/client.hpp"
#include "match/loader_anime.hpp"
#include "match/loading.hpp"
#include "match_lab.hpp"
#include "picture_lab.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"

namespace game_testing {
namespace {

// A hidden window drawing one device.
struct Picture {
    desktop::Client client;
    std::vector<std::uint8_t> rgba;
    glm::ivec2 size{0};

    // Opens the window and draws a first frame, which starts the GL driver's own machinery.
    bool open(GameDevice& d) {
        return openHiddenWindow(client, d.device, d.log.logger) && client.readFrame(rgba, size);
    }
    bool take(GameDevice& d) {
        if (!client.pumpEvents(d.device)) return false;
        client.draw(d.device);
        return client.readFrame(rgba, size);
    }
    int share(glm::vec4 colour) const { return pixelsOfColour(rgba, colour); }
};

glm::vec4 imageColour(GameDevice& d, const std::string& path) {
    return d.device.find(path)->getComponent<ui::Image>()->color;
}

void tick(GameDevice& d, int frames) {
    for (int i = 0; i < frames; ++i) d.device.tick(MatchLab::kFrame);
}

// The centre of the white pixels within `radius` of `centre` (rows counted from the bottom,
// as the frame is read).
std::optional<glm::vec2> whiteCentre(const Picture& p, glm::vec2 centre, float radius) {
    glm::vec2 sum{0.0f};
    int n = 0;
    for (int y = 0; y < p.size.y; ++y)
        for (int x = 0; x < p.size.x; ++x) {
            const std::size_t i = 4 * (static_cast<std::size_t>(y) * p.size.x + x);
            const bool white = p.rgba[i] > 240 && p.rgba[i + 1] > 240 && p.rgba[i + 2] > 240;
            if (white && glm::distance(glm::vec2(x, y), centre) < radius) {
                sum += glm::vec2(x, y);
                ++n;
            }
        }
    if (n == 0) return std::nullopt;
    return sum / static_cast<float>(n);
}

class BootPicture : public testing::Test {
  protected:
    void SetUp() override {
        if (!displayShown()) GTEST_SKIP() << "no display";
        ASSERT_TRUE(picture.open(d));
    }
    MatchLab lab;
    GameDevice& d = lab.add("Ann");
    Picture picture;
};

TEST_F(BootPicture, TheSplashFillsTheScreenAndTheBarDoublesFromHalfToFull) {
    GameDevice& splash = lab.add("Sam");
    splash.device.scenes().loadScene("Splash");
    tick(splash, 1);
    ASSERT_TRUE(picture.take(splash));
    const int all = picture.size.x * picture.size.y;
    EXPECT_GT(picture.share(imageColour(splash, "/SplashCanvas/Backdrop")), all * 3 / 5);

    d.device.scenes().setAsyncReadSeconds(60.0f);  // stay in "Loading" as long as needed
    lab.boot(d);
    Loading& overlay = *Loading::instance(d.device);
    const glm::vec4 bar = imageColour(d, "/LoadingCanvas/Bar");
    while (overlay.f < Loading::kFull / 2.0f) tick(d, 1);
    const float half = overlay.f;
    ASSERT_TRUE(picture.take(d));
    const int halfBar = picture.share(bar);
    while (overlay.f < Loading::kFull) tick(d, 1);
    ASSERT_TRUE(picture.take(d));
    EXPECT_GT(halfBar, 3000);
    EXPECT_NEAR(static_cast<float>(picture.share(bar)) / halfBar, Loading::kFull / half, 0.2f);
}

TEST_F(BootPicture, TheSpinnersDotOrbitsItsCentre) {
    d.device.scenes().setAsyncReadSeconds(60.0f);
    lab.boot(d);
    engine::GameObject* canvas = d.device.find("LoadingCanvas");
    engine::GameObject* spinner = d.device.instantiate("LoaderAnime", glm::vec3(0.0f),
                                                       glm::quat(1, 0, 0, 0), &canvas->transform());
    ASSERT_NE(spinner, nullptr);
    // Below the bar, clear of the white title; in this window a canvas unit is a pixel.
    spinner->getComponent<ui::RectTransform>()->setAnchoredPosition({0.0f, -300.0f});
    spinner->getComponent<LoaderAnime>()->StartLoaderAnimation();
    tick(d, 150);  // the dot has drifted out to its orbit
    std::vector<glm::vec2> seen;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(picture.take(d));
        const glm::vec2 centre(picture.size.x / 2.0f, picture.size.y / 2.0f - 300.0f);
        auto dot = whiteCentre(picture, centre, 60.0f);
        ASSERT_TRUE(dot.has_value());
        EXPECT_NEAR(glm::distance(*dot, centre), 40.0f, 8.0f);
        seen.push_back(*dot);
        tick(d, 30);  // half a second: a quarter turn at 180 degrees a second
    }
    EXPECT_NEAR(glm::distance(seen[0], seen[1]), 40.0f * std::sqrt(2.0f), 10.0f);
}

}  // namespace
}  // namespace game_testing
