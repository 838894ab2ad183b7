// The fighters' floating displays in a running match.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "match/player_ui.hpp"
#include "match/ui_text.hpp"
#include "render/camera.hpp"
#include "ui/rect_transform.hpp"
#include "ui/slider.hpp"

namespace game_testing {
namespace {

PlayerUI* displayOf(PlayerManager& f) {
    engine::GameObject* hud = f.ui.get();
    return hud ? hud->getComponent<PlayerUI>() : nullptr;
}

TEST(FighterDisplay, FollowsItsFighterOnTheCanvasAndGoesWithIt) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam", 1, "arena");
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    lab.frames(3);
    render::Camera* camera = render::Camera::main(solo.device);
    engine::GameObject* canvas = solo.device.find("Canvas");
    ASSERT_TRUE(camera && canvas);

    PlayerManager* bot = botsOf(solo).front();
    PlayerUI* hud = displayOf(*bot);
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->transform().parent(), &canvas->transform());
    EXPECT_EQ(labelOf(hud->nameText.get()), bot->Nickname);
    EXPECT_TRUE(hud->bar->activeSelf());
    const glm::vec3 head =
        bot->transform().position() + glm::vec3(0, hud->characterControllerHeight, 0);
    const glm::vec3 expected = camera->worldToScreenPoint(head) + hud->screenOffset;
    const glm::vec2 at = hud->getComponent<ui::RectTransform>()->position();
    EXPECT_NEAR(at.x, expected.x, 1.0f);
    EXPECT_NEAR(at.y, expected.y, 1.0f);

    bot->Health = bot->maxHealth / 4.0f;
    bot->minionCount = 4;
    lab.frame();
    EXPECT_NEAR(hud->healthSlider->getComponent<ui::Slider>()->value(),
                bot->Health / bot->maxHealth, 1e-4f);
    EXPECT_LT(hud->healthSlider->getComponent<ui::Slider>()->value(), 0.3f);
    EXPECT_EQ(labelOf(hud->countText.get()), "5");

    // One's own display has no health bar.
    PlayerUI* own = displayOf(*solo.ownHuman());
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->bar->activeSelf());

    engine::GameObject& hudObject = hud->gameObject();
    const engine::Ref<engine::GameObject> watched(&hudObject);
    solo.device.destroy(bot->gameObject());
    lab.frames(2);
    EXPECT_TRUE(watched.isGone());
}

}  // namespace
}  // namespace game_testing
