// Gift boxes on the real match data: where they stand, the opening's timeline, the heal, the
// blast and the return, on one device and across two.
#include <gtest/gtest.h>

#include "arena/gift_box_script.hpp"
#include "arena/present_fx_player.hpp"
#include "fight_lab.hpp"
#include "netsync/network_view.hpp"
#include "physics_scene/collider.hpp"
#include "render/particles.hpp"
#include "support/frame_time.hpp"

namespace game_testing {
namespace {

using test_support::kFramesPerSecond;

bool giftsPlaced(GameDevice& d) {
    GameManager* gm = d.match();
    return gm && !gm->gifts.empty() && gm->gifts[0];
}

GiftBoxScript& box(GameDevice& d, std::size_t i) {
    return *d.match()->gifts.at(i).get();
}

bool shown(const engine::Ref<engine::GameObject>& part) {
    return part && part->activeSelf();
}

TEST(GiftBoxes, StandAtTheManagersPointsByIndex) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.device); }, 3 * kFramesPerSecond));
    engine::GameObject* manager = m.device.device.find("GiftManager");
    ASSERT_NE(manager, nullptr);
    const auto points = manager->transform().children();
    ASSERT_EQ(m.match().gifts.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_EQ(box(m.device, i).slotIndex, static_cast<int>(i));
        EXPECT_EQ(box(m.device, i).transform().position(), points[i]->position());
        EXPECT_TRUE(box(m.device, i).gameObject().compareTag("Gift"));
    }
}

// The heal lands at receipt on every device; the effect and the pop come 0.9 s later.
TEST(GiftBoxes, AHealRestoresExactlyTheCeilingAtReceiptOnEveryDevice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.ann) && giftsPlaced(m.ben); }));
    for (GameDevice* d : {&m.ann, &m.ben}) {
        m.annOn(*d).Health = 2.5f;
        m.annOn(*d).lastPop.clear();
    }
    m.annOn(m.ann).view()->rpc("openGift", {1, gift_timeline::kHeal});
    EXPECT_FLOAT_EQ(m.annOn(m.ann).Health, m.annOn(m.ann).maxHealth);
    ASSERT_TRUE(m.lab.runUntil([&] { return box(m.ben, 1).openings > 0; }, kFramesPerSecond));
    PlayerManager& annOnBen = m.annOn(m.ben);
    EXPECT_FLOAT_EQ(annOnBen.Health, annOnBen.maxHealth);
    EXPECT_FALSE(shown(box(m.ben, 1).heal));
    EXPECT_EQ(annOnBen.lastPop, "");
    EXPECT_EQ(annOnBen.tally.heals, 1);
    m.lab.frames(kFramesPerSecond);
    EXPECT_TRUE(shown(box(m.ben, 1).heal));
    EXPECT_EQ(annOnBen.lastPop, "HEAL");
    m.lab.frames(3 * kFramesPerSecond);
    EXPECT_FALSE(shown(box(m.ben, 1).heal));
}

// Ben stands on a box Ann opens as a bomb: both devices play the blast, only Ben's own device
// hurts him, so he loses one point once.
TEST(GiftBoxes, ABombHurtsAFighterOnceThroughItsOwnersDevice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.ann) && giftsPlaced(m.ben); }));
    // Fighters standing on a point open its box as it appears: those blasts are over by now.
    m.lab.frames(5 * kFramesPerSecond);
    PlayerManager& ben = *m.ben.ownHuman();
    ben.enableAgent(false);
    holdBotsStill(m.ann);
    // Every box shut, an opening under way included (a fighter standing on a box's point opens
    // it again 20 s later), and box 2 moved beside Ben: only Ann's opening opens a box.
    for (GameDevice* d : {&m.ann, &m.ben}) {
        for (std::size_t i = 0; i < d->match()->gifts.size(); ++i) {
            box(*d, i).cancelInvoke();
            for (auto* c : box(*d, i).gameObject().getComponents<physics::Collider>())
                c->setEnabled(false);
        }
        box(*d, 2).transform().setPosition(m.benOn(*d).transform().position() +
                                           glm::vec3(1.5f, 0.0f, 0.0f));
    }
    const float before = ben.Health;
    m.annOn(m.ann).view()->rpc("openGift", {2, gift_timeline::kBomb});
    m.lab.frames(kFramesPerSecond);
    EXPECT_TRUE(shown(box(m.ben, 2).bomb));
    EXPECT_EQ(m.benOn(m.ben).Health, before);
    m.lab.frames(3 * kFramesPerSecond);  // past 3.5 s
    EXPECT_FALSE(shown(box(m.ben, 2).bomb));
    EXPECT_TRUE(shown(box(m.ben, 2).explosion));
    m.lab.frames(10);  // the streamed health reaches Ann's copy
    EXPECT_FLOAT_EQ(m.benOn(m.ben).Health, before - 1.0f);
    EXPECT_FLOAT_EQ(m.benOn(m.ann).Health, before - 1.0f);
    EXPECT_EQ(m.annOn(m.ann).tally.bombs, 1);
}

// The blast reaches colliders within 2.4 of the upright line through the box at any height
// above it, and below the box only within 2.4 of the box itself. The fighter's body is an
// upright capsule of radius 0.4 from its feet to 1.8 above them.
TEST(GiftBoxes, TheBlastRegionIsTheLowerHalfBallAndTheCylinderAbove) {
    struct Case {
        const char* what;
        glm::vec3 boxFromFeet;
        bool hit;
    } cases[] = {
        {"far below, under the fighter", {0.0f, -30.0f, 0.0f}, true},
        {"far below, body 2.3 from the line", {2.7f, -30.0f, 0.0f}, true},
        {"far below, body 2.5 from the line", {2.9f, -30.0f, 0.0f}, false},
        {"above the head by 2.2", {0.0f, 4.0f, 0.0f}, true},
        {"above the head by 2.6", {0.0f, 4.4f, 0.0f}, false},
        {"level, body 2.3 away", {2.7f, 0.9f, 0.0f}, true},
        {"level, body 2.5 away", {2.9f, 0.9f, 0.0f}, false},
    };
    SoloMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.device); }, 3 * kFramesPerSecond));
    holdBotsStill(m.device);
    PlayerManager& bot = m.bot(2);
    GiftBoxScript& gift = box(m.device, 0);
    for (const Case& c : cases) {
        bot.Health = 10.0f;
        gift.transform().setPosition(bot.transform().position() + c.boxFromFeet);
        m.lab.frame();  // the physics step places everything
        gift.explode();
        EXPECT_FLOAT_EQ(bot.Health, c.hit ? 9.0f : 10.0f) << c.what;
        m.lab.frame();
    }
}

// A box put under the fighters' feet is opened at once, and again only when it returns at 20 s.
TEST(GiftBoxes, ABoxOpensAgainOnlyWhenItReturnsAfterTwentySeconds) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.device); }, 3 * kFramesPerSecond));
    holdBotsStill(m.device);
    PlayerManager& sam = m.human();
    GiftBoxScript& gift = box(m.device, 0);
    gift.transform().setPosition(sam.transform().position());
    ASSERT_TRUE(m.lab.runUntil([&] { return gift.openings == 1; }, 10));
    EXPECT_TRUE(m.lab.runUntil([&] { return !shown(gift.gift); }, 5 * kFramesPerSecond));  // at 4 s
    m.lab.frames(15 * kFramesPerSecond);                                                   // 19 s
    EXPECT_EQ(gift.openings, 1);
    EXPECT_FALSE(shown(gift.gift));
    ASSERT_TRUE(m.lab.runUntil([&] { return gift.openings == 2; }, 2 * kFramesPerSecond));
}

// An effect list plays a copy of each entry that has a template, at its offset on the model;
// empty lists and entries without a template are skipped.
TEST(GiftBoxes, EffectListsPlayTheirEntriesOnTheModel) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    ASSERT_TRUE(m.lab.runUntil([&] { return giftsPlaced(m.device); }, 3 * kFramesPerSecond));
    engine::GameObject& model = *box(m.device, 0).gift;
    auto* player = model.getComponent<PresentFXPlayer>();
    ASSERT_NE(player, nullptr);
    const int before = model.transform().childCount();
    player->PlayFX({});
    player->PlayFX({FX{}, FX{{"GiftSparkle"}, {0.0f, 1.0f, 0.0f}}, FX{{""}, {}}});
    ASSERT_EQ(model.transform().childCount(), before + 1);
    engine::Transform* played = model.transform().child(before);
    EXPECT_EQ(played->localPosition(), glm::vec3(0.0f, 1.0f, 0.0f));
    auto* emitter = played->gameObject().getComponent<render::ParticleEmitter>();
    ASSERT_NE(emitter, nullptr);
    EXPECT_TRUE(emitter->isPlaying());
}

}  // namespace
}  // namespace game_testing
