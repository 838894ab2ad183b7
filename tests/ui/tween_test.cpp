#include <gtest/gtest.h>

#include "ui/canvas_group.hpp"
#include "ui/tween.hpp"
#include "ui_test_support.hpp"

namespace ui::testing {
namespace {

TEST(TweenKeys, AreInterpolatedBetweenAndHeldOutside) {
    const std::vector<glm::vec2> keys{{0.0f, 0.2f}, {0.5f, 1.2f}, {1.0f, 1.0f}};
    struct Case {
        float seconds, value;
    };
    for (const Case c : {Case{-1.0f, 0.2f}, Case{0.0f, 0.2f}, Case{0.25f, 0.7f}, Case{0.75f, 1.1f},
                         Case{1.0f, 1.0f}, Case{9.0f, 1.0f}})
        EXPECT_NEAR(Tween::sample(keys, c.seconds), c.value, 1e-5f) << c.seconds;
    EXPECT_EQ(Tween::sample({}, 0.3f), 1.0f);
    // Two keys at one time jump, and keys out of order never read past the track.
    EXPECT_EQ(Tween::sample({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}}, 0.5f), 0.0f);
    EXPECT_EQ(Tween::sample({{0.0f, 0.0f}, {0.5f, 0.0f}, {0.5f, 1.0f}}, 0.6f), 1.0f);
    EXPECT_EQ(Tween::sample({{1.0f, 3.0f}, {0.0f, 5.0f}}, 0.5f), 3.0f);
}

class TweenPlay : public UiTest {};

// Shown, the element scales in and fades out on the frame's time, and showing it again
// replays it from the start.
TEST_F(TweenPlay, PlaysEachTimeTheElementIsShown) {
    engine::GameObject& canvas = makeCanvas();
    engine::GameObject& badge = makeElement(canvas, "Badge", Placement{});
    badge.setActive(false);
    auto& tween = badge.addComponent<Tween>();
    tween.scaleKeys = {{0.0f, 0.2f}, {0.2f, 1.0f}};
    tween.alphaKeys = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 0.0f}};

    badge.setActive(true);
    EXPECT_NEAR(badge.transform().localScale().x, 0.2f, 1e-5f);
    for (int i = 0; i < 12; ++i) frame(0.05f);  // 0.6 s
    EXPECT_NEAR(badge.transform().localScale().x, 1.0f, 1e-5f);
    const CanvasGroup* group = badge.getComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_NEAR(group->alpha, 0.8f, 0.02f);
    EXPECT_FALSE(tween.finished());
    for (int i = 0; i < 10; ++i) frame(0.05f);
    EXPECT_EQ(group->alpha, 0.0f);
    EXPECT_TRUE(tween.finished());

    badge.setActive(false);
    badge.setActive(true);
    EXPECT_EQ(group->alpha, 1.0f);
    EXPECT_NEAR(badge.transform().localScale().x, 0.2f, 1e-5f);
}

}  // namespace
}  // namespace ui::testing
