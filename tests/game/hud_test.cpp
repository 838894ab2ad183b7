// The fighters' floating displays in a running match.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "match/player_ui.hpp"
#include "match/target_indicator.hpp"
#include "match/ui_text.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "render/camera.hpp"
#include "ui/canvas_group.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/slider.hpp"
#include "ui/text.hpp"

namespace game_testing {
namespace {

// Checks how fighters are shown on the screen of a running match: the floating display over each
// one and the marker at the screen's edge for those out of view. The marker's placement and arrow
// angle are first checked as pure functions on tables. Live tests then move a bot in and out of
// view and run a few frames after each move, so that the markers, displays and ragdolls can follow
// before they are read.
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
    // The display hangs above the feet by its own characterControllerHeight; the screen offset is
    // added after projection, so it is in pixels.
    const glm::vec3 head =
        bot->transform().position() + glm::vec3(0, hud->characterControllerHeight, 0);
    const glm::vec3 expected = camera->worldToScreenPoint(head) + hud->screenOffset;
    const glm::vec2 at = hud->getComponent<ui::RectTransform>()->position();
    EXPECT_NEAR(at.x, expected.x, 1.0f);
    EXPECT_NEAR(at.y, expected.y, 1.0f);

    bot->Health = bot->maxHealth / 4.0f;
    bot->minionCount = 4;
    lab.frame();
    // The minion count also drives maxHealth, so the share is taken from the values after the
    // frame, not assumed to be a quarter.
    EXPECT_NEAR(hud->healthSlider->getComponent<ui::Slider>()->value(),
                bot->Health / bot->maxHealth, 1e-4f);
    EXPECT_LT(hud->healthSlider->getComponent<ui::Slider>()->value(), 0.3f);
    // The label counts the fighter with its minions: 4 + 1.
    EXPECT_EQ(labelOf(hud->countText.get()), "5");

    // One's own display has no health bar.
    PlayerUI* own = displayOf(*solo.ownHuman());
    ASSERT_NE(own, nullptr);
    EXPECT_FALSE(own->bar->activeSelf());

    engine::GameObject& hudObject = hud->gameObject();
    // Watched through a Ref because the display pointer must not be used once the object is
    // destroyed.
    const engine::Ref<engine::GameObject> watched(&hudObject);
    // Only the fighter is destroyed. The display is a child of the canvas, not of the fighter, so
    // it does not go through the hierarchy and gets two frames to follow.
    solo.device.destroy(bot->gameObject());
    lab.frames(2);
    EXPECT_TRUE(watched.isGone());
}

TEST(EdgeMarker, OffScreenIsJudgedBeforeMirroringAndTheMarkerKeepsItsBufferFromTheBorders) {
    const glm::vec2 screen{1280.0f, 720.0f};
    constexpr float kBuffer = 40.0f;
    // Viewport coordinates run from 0 to 1 across the screen, and a negative z is behind the
    // camera. Row two lies inside that range, so it is not off screen. Its place is still mirrored
    // to (0.7, 0.4) and divided by the larger, giving (1, 0.571): x is held at 1240 and y is about
    // 411. Row three mirrors to (-0.5, 0.5), scales to (-1, 1) and is held at (40, 680).
    const struct {
        glm::vec3 viewport;
        bool offScreen;
        glm::vec2 at;
    } cases[] = {
        {{0.5f, 0.5f, 5.0f}, false, {640.0f, 360.0f}},
        {{0.3f, 0.6f, -2.0f}, false, {1280.0f - kBuffer, 720.0f * 0.4f / 0.7f}},  // hidden
        {{1.5f, 0.5f, -2.0f}, true, {kBuffer, 720.0f - kBuffer}},  // behind: top-left corner
        {{1.4f, 0.5f, 5.0f}, true, {1280.0f - kBuffer, 360.0f}},
        {{-0.2f, -3.0f, 5.0f}, true, {kBuffer, kBuffer}},
        {{1.5f, 1.5f, -2.0f}, true, {kBuffer, kBuffer}},  // nothing positive to scale by
    };
    for (const auto& c : cases) {
        const EdgeMarkerPlace place = edgeMarkerPlace(c.viewport, screen, kBuffer);
        EXPECT_EQ(place.offScreen, c.offScreen) << c.viewport.x << ", " << c.viewport.y;
        EXPECT_NEAR(place.screen.x, c.at.x, 1e-3f) << c.viewport.x << ", " << c.viewport.y;
        EXPECT_NEAR(place.screen.y, c.at.y, 1e-3f) << c.viewport.x << ", " << c.viewport.y;
    }
}

TEST(EdgeMarker, TheArrowRollsByMinusNinetyMinusTheBearing) {
    // The bearing is measured clockwise from up using x and y alone. (1, 0) bears 90, giving -180,
    // and (1, 1) bears 45, giving -135 even with z behind the camera.
    const struct {
        glm::vec3 cameraLocal;
        float roll;
    } cases[] = {
        {{0, 1, 3}, -90.0f}, {{1, 0, 3}, -180.0f}, {{-1, 0, 3}, 0.0f}, {{1, 1, -3}, -135.0f}};
    for (const auto& c : cases)
        EXPECT_NEAR(edgeArrowRoll(c.cameraLocal), c.roll, 1e-3f)
            << c.cameraLocal.x << ", " << c.cameraLocal.y;
}

// A one-player match with its bots held still, for moving a fighter in and out of view. The device
// belongs to the lab, so the pointer is good only as long as this object. Tests must check started
// before they use a bot or a marker.
struct MarkerMatch {
    MatchLab lab;
    GameDevice* solo = nullptr;
    bool started = false;

    explicit MarkerMatch(const std::string& mode) {
        solo = &lab.add("Sam", 1, mode);
        lab.boot(*solo);
        // Kept as a flag for the test to assert, since a fatal gtest assertion cannot be used in a
        // constructor.
        started = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        // A bot walking on its own would leave the spot a test puts it on.
        if (started) holdBotsStill(*solo);
        lab.frames(3);
    }
    // The list must not be empty, which a started match ensures.
    PlayerManager& bot() { return *botsOf(*solo).front(); }
    targetIndicator& markerOf(PlayerManager& f) { return *f.getComponent<targetIndicator>(); }
    // Far behind the camera, which looks ahead (+z) from behind the local fighter.
    void sendAway(PlayerManager& f) {
        f.transform().setPosition(solo->ownHuman()->transform().position() +
                                  glm::vec3(0.0f, 0.0f, -40.0f));
        lab.frames(3);
    }
    // Just beside and slightly ahead of the local fighter, where the camera sees it.
    void bringBack(PlayerManager& f) {
        f.transform().setPosition(solo->ownHuman()->transform().position() +
                                  glm::vec3(1.5f, 0.0f, 1.0f));
        lab.frames(3);
    }
};

TEST(EdgeMarker, AnOffScreenFighterShowsItsMarkerAtTheEdgeWithItsGroupSizeAndItsRagdollRests) {
    MarkerMatch match("lastman");
    ASSERT_TRUE(match.started);
    PlayerManager& bot = match.bot();
    targetIndicator& marker = match.markerOf(bot);
    ASSERT_TRUE(marker.m_icon && marker.m_arrow && marker.m_count_text);
    EXPECT_EQ(marker.m_icon->transform().parent(), &match.solo->device.find("Canvas")->transform());

    bot.minionCount = 6;
    match.sendAway(bot);
    EXPECT_TRUE(marker.m_outOfScreen);
    EXPECT_TRUE(marker.m_icon->activeSelf());
    EXPECT_EQ(marker.m_iconImage->sprite, marker.m_targetIconOffScreen);
    EXPECT_TRUE(marker.m_iconImage->enabled());
    // Six minions and the fighter itself.
    EXPECT_EQ(marker.m_count_text->text, "7");
    const glm::vec2 at = marker.m_icon->getComponent<ui::RectTransform>()->position();
    const auto* camera = render::Camera::main(match.solo->device);
    const float w = static_cast<float>(camera->pixelWidth());
    const float h = static_cast<float>(camera->pixelHeight());
    const float b = marker.m_edgeBuffer;
    // One coordinate on a border's buffer line is enough, as the marker may sit anywhere along
    // that edge. A pixel of slack covers rounding.
    EXPECT_TRUE(std::abs(at.x - b) < 1 || std::abs(at.x - (w - b)) < 1 || std::abs(at.y - b) < 1 ||
                std::abs(at.y - (h - b)) < 1)
        << at.x << ", " << at.y;
    physics::RagdollController& puppet =
        *bot.ragdoll->getComponentInChildren<physics::RagdollController>(true);
    // The two modes differ on purpose: the physics puppet rests while unseen, while the fighter
    // still reports the mode the fight asked for.
    EXPECT_EQ(puppet.mode(), physics::RagdollMode::Kinematic);
    EXPECT_EQ(bot.ragdollMode(), physics::RagdollMode::Active);
    // Its floating display fades with its body.
    EXPECT_FLOAT_EQ(bot.ui->getComponent<ui::CanvasGroup>()->alpha, 0.0f);

    match.bringBack(bot);
    EXPECT_FALSE(marker.m_outOfScreen);
    EXPECT_FALSE(marker.m_icon->activeSelf());
    // Back in view, the puppet takes up the fighter's own mode again.
    EXPECT_EQ(puppet.mode(), physics::RagdollMode::Active);
    EXPECT_FLOAT_EQ(bot.ui->getComponent<ui::CanvasGroup>()->alpha, 1.0f);

    // A carry's kinematic ragdoll is the fight's: coming into view does not wake it, and a
    // release while unseen leaves it resting until it is seen.
    bot.setRagdollMode(physics::RagdollMode::Kinematic);
    match.sendAway(bot);
    match.bringBack(bot);
    EXPECT_EQ(puppet.mode(), physics::RagdollMode::Kinematic);
    match.sendAway(bot);
    bot.setRagdollMode(physics::RagdollMode::Active);
    // The request made out of view is remembered but not applied; the next line brings the bot
    // back, and only then does the puppet wake.
    EXPECT_EQ(puppet.mode(), physics::RagdollMode::Kinematic);
    match.bringBack(bot);
    EXPECT_EQ(puppet.mode(), physics::RagdollMode::Active);

    // The marker stays on the canvas, hidden, when its fighter goes.
    match.sendAway(bot);
    // Copied out first, because the marker is a component of the bot and goes with it.
    const engine::Ref<engine::GameObject> icon = marker.m_icon;
    match.solo->device.destroy(bot.gameObject());
    match.lab.frames(2);
    ASSERT_TRUE(icon);
    EXPECT_FALSE(icon->activeSelf());
}

TEST(EdgeMarker, TheArrowPointsFromTheMarkerTowardTheFighter) {
    MarkerMatch match("arena");
    ASSERT_TRUE(match.started);
    PlayerManager& bot = match.bot();
    targetIndicator& marker = match.markerOf(bot);
    const glm::vec3 me = match.solo->ownHuman()->transform().position();
    // Offsets are on the ground and directions on the screen, with y up. Straight ahead by 40 is
    // also out of view, past the top edge, because the camera looks down.
    const struct {
        glm::vec3 offset;  // from the local fighter (the camera looks down toward +z)
        glm::vec2 pointing;
    } cases[] = {{{30, 0, 0}, {1, 0}},
                 {{-30, 0, 0}, {-1, 0}},
                 {{0, 0, 40}, {0, 1}},
                 {{-10, 0, -3}, {-1, 0}},
                 {{0, 0, -40}, {0, -1}},  // behind the camera: the marker at the bottom
                 {{-12, 0, -40}, {-0.3f, -0.95f}}};
    for (const auto& c : cases) {
        bot.transform().setPosition(me + c.offset);
        match.lab.frames(2);
        // Fatal, because the positions below mean nothing when the bot is in view and its icon is
        // hidden.
        ASSERT_TRUE(marker.m_outOfScreen) << c.offset.x << ", " << c.offset.z;
        const glm::vec2 centre = marker.m_icon->getComponent<ui::RectTransform>()->position();
        // The picture is the arrow's first child and sits away from the icon's centre, so the line
        // from centre to picture shows which way the arrow was swung.
        const auto* head =
            marker.m_arrow->transform().child(0)->gameObject().getComponent<ui::RectTransform>();
        const glm::vec2 at = head->position();
        // A dot product above 0.7 allows about 45 degrees to either side, enough to tell the four
        // directions apart.
        EXPECT_GT(glm::dot(glm::normalize(at - centre), c.pointing), 0.7f)
            << c.offset.x << ", " << c.offset.z << ": head at " << at.x - centre.x << ", "
            << at.y - centre.y;
        // The arrow's picture points along its +x.
        const glm::vec2 tip = glm::vec2(head->localToScreen() * glm::vec4(1, 0, 0, 0));
        // Position alone would miss a picture turned the wrong way. The tip was transformed with w
        // = 0, so it carries rotation and scale but no position.
        EXPECT_GT(glm::dot(glm::normalize(tip), c.pointing), 0.7f)
            << c.offset.x << ", " << c.offset.z << ": tip toward " << tip.x << ", " << tip.y;
    }
}

TEST(EdgeMarker, InArenaAnOffScreenFighterShowsOnlyItsColouredArrow) {
    MarkerMatch match("arena");
    ASSERT_TRUE(match.started);
    PlayerManager& bot = match.bot();
    targetIndicator& marker = match.markerOf(bot);
    match.sendAway(bot);
    ASSERT_TRUE(marker.m_icon && marker.m_arrow && marker.m_count);
    EXPECT_TRUE(marker.m_icon->activeSelf());
    // Only the image is switched off while the icon object stays active; in the lastman match the
    // image is on and the count is shown.
    EXPECT_FALSE(marker.m_iconImage->enabled());
    EXPECT_FALSE(marker.m_count->activeSelf());
    EXPECT_TRUE(marker.m_arrow->activeInHierarchy());
    const auto* head = marker.m_arrow->transform().child(0)->gameObject().getComponent<ui::Image>();
    ASSERT_NE(head, nullptr);
    // Alpha is dropped on both sides, so only red, green and blue must match the bot's skin.
    EXPECT_EQ(glm::vec3(head->color),
              glm::vec3(materialColour(match.solo->device, bot.skinMaterial)));
}

}  // namespace
}  // namespace game_testing
