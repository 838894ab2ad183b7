// The "Reconnecting…" banner as the player sees it: drawn off screen through the desktop
// client (Xvfb and Mesa in CI) over the match while the link is cut, and gone once the seat is
// back.
#include <vector>

#include <gtest/gtest.h>

#include "desktop/client.hpp"
#include "match/ui_theme.hpp"
#include "match_lab.hpp"
#include "picture_lab.hpp"
#include "ui/rect_transform.hpp"

namespace game_testing {
namespace {

using std::chrono::seconds;

// The pixels of the picture inside a screen rectangle, as RGBA rows from the bottom.
std::vector<std::uint8_t> cropped(const std::vector<std::uint8_t>& rgba, glm::ivec2 size,
                                  const ui::Rect& box) {
    std::vector<std::uint8_t> out;
    for (int y = std::max(0, int(box.min.y)); y < std::min(size.y, int(box.max().y)); ++y)
        for (int x = std::max(0, int(box.min.x)); x < std::min(size.x, int(box.max().x)); ++x) {
            const auto at = static_cast<std::size_t>((y * size.x + x) * 4);
            out.insert(out.end(), rgba.begin() + static_cast<std::ptrdiff_t>(at),
                       rgba.begin() + static_cast<std::ptrdiff_t>(at + 4));
        }
    return out;
}

// Pixels near the theme's dark ink, which pixelsOfColour leaves out as too dark.
int inkPixels(const std::vector<std::uint8_t>& rgba) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        count += rgba[i] < 90 && rgba[i + 1] < 80 && rgba[i + 2] < 110 ? 1 : 0;
    return count;
}

TEST(ReconnectPicture, TheBannerShowsOverTheMatchWhileTheLinkIsCut) {
    if (!displayShown()) GTEST_SKIP() << "no display";
    MatchLab lab{net::MemoryNetworkOptions{1, seconds(2)}};
    GameDevice& first = lab.add("First", 2);
    GameDevice& second = lab.add("Second", 2);
    ASSERT_TRUE(lab.startTwoHumans(first, second));

    DevicePicture picture{second.device};
    ASSERT_TRUE(picture.open(second.log.logger));
    const std::vector<std::uint8_t>& rgba = picture.rgba;
    const glm::ivec2& size = picture.size;
    const auto draw = [&](int frames) { ASSERT_TRUE(picture.draw(lab, frames)); };

    lab.network.cut("Second", true);
    ASSERT_TRUE(lab.runUntil([&] { return second.client().isReconnecting(); }, 4 * 60));
    draw(3);
    engine::GameObject* banner = second.device.find("Reconnecting");
    ASSERT_NE(banner, nullptr);
    const ui::Rect box = banner->getComponent<ui::RectTransform>()->screenRect();
    const glm::vec4 paper = *second.device.state<UiTheme>().colour("paper");
    const std::vector<std::uint8_t> during = cropped(rgba, size, box);
    const int boxPixels = static_cast<int>(during.size() / 4);
    EXPECT_GT(boxPixels, 20000);
    // Mostly the theme's paper, with the line's letters in its ink.
    EXPECT_GT(pixelsOfColour(during, paper), boxPixels / 2);
    EXPECT_GT(inkPixels(during), 300);

    lab.network.cut("Second", false);
    ASSERT_TRUE(lab.runUntil([&] { return !second.client().isReconnecting(); }, 3 * 60));
    draw(3);
    EXPECT_EQ(second.device.find("Reconnecting"), nullptr);
    EXPECT_LT(pixelsOfColour(cropped(rgba, size, box), paper), boxPixels / 2);
}

}  // namespace
}  // namespace game_testing
