// A pop as the player sees it: the word on its badge above the fighter, drawn off screen
// through the desktop client (Xvfb and Mesa in CI), and gone once the pop has played.
#include <vector>

#include <gtest/gtest.h>

#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "fight_lab.hpp"
#include "frontend/quality_levels.hpp"
#include "picture_lab.hpp"
#include "render/draw_quality.hpp"
#include "system_start_up.hpp"
#include "ui/rect_transform.hpp"

namespace game_testing {
namespace {

struct ScreenBox {
    glm::vec2 min{0.0f}, max{0.0f};
};

// An element's rectangle on screen, in pixels from the lower left.
ScreenBox boxOf(engine::GameObject& element) {
    auto* rect = element.getComponent<ui::RectTransform>();
    const glm::mat4 toScreen = rect->localToScreen();
    const ui::Rect r = rect->rect();
    const glm::vec2 a(toScreen * glm::vec4(r.min, 0.0f, 1.0f));
    const glm::vec2 b(toScreen * glm::vec4(r.max(), 0.0f, 1.0f));
    return {glm::min(a, b), glm::max(a, b)};
}

// Pixels inside the box: the word's white letters, their dark outline, the badge's colour.
struct Inked {
    int letters = 0, outline = 0, badge = 0;
};

Inked inkIn(const std::vector<std::uint8_t>& rgba, glm::ivec2 size, const ScreenBox& box) {
    Inked ink;
    for (int y = std::max(0, int(box.min.y)); y < std::min(size.y, int(box.max.y)); ++y)
        for (int x = std::max(0, int(box.min.x)); x < std::min(size.x, int(box.max.x)); ++x) {
            const std::uint8_t* p = &rgba[static_cast<std::size_t>((y * size.x + x) * 4)];
            if (p[0] > 235 && p[1] > 235 && p[2] > 235) ++ink.letters;
            if (p[0] < 50 && p[1] < 40 && p[2] < 60) ++ink.outline;
            if (p[0] > 220 && p[1] > 110 && p[1] < 190 && p[2] < 80) ++ink.badge;  // orange
        }
    return ink;
}

TEST(PopPicture, TheWordShowsOnItsBadgeAboveTheFighterAndIsGoneAfter) {
    if (!displayShown()) GTEST_SKIP() << "no display";
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    // The menu rated this test device low; the pop is judged as the full picture draws it.
    render::setQualityLevel(solo.device, static_cast<int>(qualityLevelTable().size()) - 1, true);
    PlayerManager& sam = *solo.ownHuman();
    engine::GameObject* hud = sam.ui.get();
    ASSERT_NE(hud, nullptr);
    engine::GameObject& badge = hud->transform().find("PopCombo")->gameObject();
    engine::GameObject& name = hud->transform().find("Top/Name")->gameObject();

    DevicePicture picture{solo.device};
    ASSERT_TRUE(picture.open(solo.log.logger));
    const std::vector<std::uint8_t>& rgba = picture.rgba;
    const glm::ivec2& size = picture.size;
    const auto draw = [&](int frames) { ASSERT_TRUE(picture.draw(lab, frames)); };
    draw(2);
    const ScreenBox where = boxOf(badge);  // where the badge will stand, at its full size
    const Inked before = inkIn(rgba, size, where);

    sam.textPop("COMBO");
    draw(24);  // 0.4 s: scaled in, not yet fading
    const ScreenBox shown = boxOf(badge);
    const Inked during = inkIn(rgba, size, shown);
    EXPECT_GT(during.letters, 40);
    EXPECT_GT(during.outline, 40);
    EXPECT_GT(during.badge, 200);
    EXPECT_GT(during.badge, before.badge + 200);
    // Above the fighter and clear of its own name.
    EXPECT_GT(shown.min.y, boxOf(name).max.y);

    draw(60);  // the pop has played out
    const Inked after = inkIn(rgba, size, where);
    EXPECT_LT(after.badge, 20);
    EXPECT_LT(after.letters, during.letters / 4 + 1);
    EXPECT_FALSE(badge.activeSelf());
}

}  // namespace
}  // namespace game_testing
