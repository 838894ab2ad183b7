#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ads/mediation_settings.hpp"
#include "ads/stand_in_ads.hpp"
#include "arena/ad_pickuop.hpp"
#include "fight_lab.hpp"
#include "physics_scene/shape_colliders.hpp"
#include "services/korvel_mediation.hpp"
#include "services/mediation_log.hpp"

namespace game_testing {
namespace {

using Korvel::Mediation::KorvelMediation;
namespace mediation_log = Korvel::Mediation::mediation_log;

// The steps add up to 110, so a wait of 130 leaves 20 frames of slack.
constexpr int kFramesToFill = 130;  // 10 growth steps and 100 fill steps, one a frame
const glm::vec3 kAway{0.0f, 0.0f, -100.0f};

ads::StandInAds& adsOf(GameDevice& d) {
    return *dynamic_cast<ads::StandInAds*>(ads::find(d.device));
}

// The device's ad network initialised as a build with a settings record does, videos that
// load at once and close themselves shortly after their end.
void withVideos(GameDevice& d, ads::VideoFill fill = ads::VideoFill::Ready) {
    // A reference into the network itself, so the settings below take effect there. They are
    // written before Initilize runs, so that whatever it starts already sees them.
    ads::StandInOptions& options = adsOf(d).options();
    options.fill = fill;
    options.loadSeconds = 0.05f;
    options.closeAfterEnd = 0.1f;
    ads::installSettingsRecord(d.device, ads::SettingsRecord{"test-key", false});
    KorvelMediation::Initilize(d.device);
}

AdPickuop& pickupOf(GameDevice& d) {
    return *d.device.findObjectOfType<AdPickuop>();
}

// The physics layer finds the touch in the next step.
void putPickupUnder(MatchLab& lab, GameDevice& d, PlayerManager& fighter) {
    // The pickup goes to the fighter, so the fighter's own position stays as it was.
    pickupOf(d).transform().setPosition(fighter.transform().position());
    lab.frame();
}

std::vector<int> freeMinionIds(GameDevice& d) {
    std::vector<int> ids;
    // The id is the index into both lists. An empty slot is skipped, master 0 marks a minion as
    // free, and the ids come out ascending, which the reward test relies on when it expects the
    // first ten to be taken.
    for (std::size_t id = 0; id < d.statics().minions.size(); ++id)
        if (d.statics().minions[id] && d.statics().minionMasters[id] == 0)
            ids.push_back(static_cast<int>(id));
    return ids;
}

int masterOf(GameDevice& d, int minionId) {
    return d.statics().minionMasters[static_cast<std::size_t>(minionId)];
}

float scaleOf(AdPickuop& pickup) {
    return pickup.transform().localScale().x;
}

TEST(AdPickup, TheRewardHandsTenFreeMinionsToThePlayerEvenAfterWalkingOff) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.device);
    withVideos(m.device);
    m.lab.frames(5);
    putPickupUnder(m.lab, m.device, m.human());
    EXPECT_TRUE(m.human().onReward);
    // A time scale of 0 is the sign that the video has begun.
    ASSERT_TRUE(m.lab.runUntil([&] { return m.device.device.time().timeScale == 0.0f; },
                               kFramesToFill + 20));
    // Kept as a reference, because the later checks still need the pickup after it has become
    // inactive.
    AdPickuop& pickup = pickupOf(m.device);
    EXPECT_EQ(scaleOf(pickup), AdPickuop::kGrownScale);
    EXPECT_EQ(pickup.fillAmount(), 1.0f);
    EXPECT_EQ(m.device.log.count(std::string(mediation_log::kShowClicked)), 1u);

    // The player's touch ends before the reward comes.
    pickup.onTriggerExit(*m.human().getComponent<physics::SphereCollider>());
    // Calling the exit handler directly ends the touch without moving anything or stepping
    // physics.
    EXPECT_FALSE(m.human().onReward);
    std::vector<int> free;
    std::vector<glm::vec3> places;
    // Up to seven seconds at 60 frames a second. Ids and places are taken before each frame, so
    // after the loop they describe the moment just before the frame that brought the reward.
    for (int i = 0; i < 60 * 7 && !m.device.log.contains("REWARD"); ++i) {
        free = freeMinionIds(m.device);
        places.clear();
        for (int id : free)
            places.push_back(
                m.device.statics().minions[static_cast<std::size_t>(id)]->transform().position());
        m.lab.frame();
    }
    ASSERT_TRUE(m.device.log.contains("REWARD"));
    // Guards the reads of free[10] below.
    ASSERT_GT(free.size(), 11u);
    EXPECT_EQ(m.device.device.time().timeScale, 1.0f);
    EXPECT_FALSE(pickup.gameObject().activeSelf());
    const glm::vec3 player = m.human().transform().position();
    for (std::size_t k = 0; k < AdPickuop::kRewardMinions; ++k) {
        EXPECT_EQ(masterOf(m.device, free[k]), m.human().viewId()) << k;
        const glm::vec3 at =
            m.device.statics().minions[static_cast<std::size_t>(free[k])]->transform().position();
        EXPECT_LT(glm::distance(glm::vec2(at.x, at.z), glm::vec2(player.x, player.z)), 4.0f) << k;
    }
    // The eleventh is left to its own walk.
    EXPECT_EQ(masterOf(m.device, free[10]), 0);
    // Half a unit leaves room for the one frame walked since its place was recorded.
    EXPECT_LT(
        glm::distance(
            m.device.statics().minions[static_cast<std::size_t>(free[10])]->transform().position(),
            places[10]),
        0.5f);
    m.lab.frames(3);
    EXPECT_EQ(m.human().minionCount, AdPickuop::kRewardMinions);

    // The count must stay at ten rather than reach twenty.
    pickup.Reward();  // a repeated reward event
    m.lab.frames(2);
    EXPECT_EQ(m.human().minionCount, AdPickuop::kRewardMinions);
}

TEST(AdPickup, EnteringAndLeavingAtOnceShrinksItBackToRest) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.device);
    withVideos(m.device);
    putPickupUnder(m.lab, m.device, m.human());
    // Together with the frame inside putPickupUnder this is about four of the ten growth steps, so
    // the pickup leaves part grown and before filling starts.
    m.lab.frames(3);
    AdPickuop& pickup = pickupOf(m.device);
    pickup.transform().setPosition(kAway);
    m.lab.frame();
    EXPECT_GT(scaleOf(pickup), 1.0f);
    EXPECT_LT(scaleOf(pickup), AdPickuop::kGrownScale);
    EXPECT_EQ(pickup.fillAmount(), 0.0f);
    // More frames than there are growth steps to undo; the scale must come back to exactly 1.
    m.lab.frames(20);
    EXPECT_EQ(scaleOf(pickup), 1.0f);
    EXPECT_EQ(pickup.fillAmount(), 0.0f);
    EXPECT_FALSE(m.human().onReward);
    EXPECT_EQ(m.device.log.count(std::string(mediation_log::kShowClicked)), 0u);
}

TEST(AdPickup, WithoutAVideoItStaysFullAndAsksAgainOnTheNextVisit) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.device);
    withVideos(m.device, ads::VideoFill::None);
    putPickupUnder(m.lab, m.device, m.human());
    m.lab.frames(kFramesToFill);
    AdPickuop& pickup = pickupOf(m.device);
    // The pickup stays full under the player for the remaining frames, yet it asks once.
    EXPECT_EQ(m.device.log.count(std::string(mediation_log::kNoVideo)), 1u);
    EXPECT_EQ(pickup.fillAmount(), 1.0f);
    EXPECT_EQ(m.device.device.time().timeScale, 1.0f);
    pickup.transform().setPosition(kAway);
    m.lab.frames(20);
    putPickupUnder(m.lab, m.device, m.human());
    m.lab.frames(kFramesToFill);
    // A click is logged on both visits, although neither had a video to show.
    EXPECT_EQ(m.device.log.count(std::string(mediation_log::kShowClicked)), 2u);
    EXPECT_TRUE(pickup.gameObject().activeSelf());
}

// Bots and the other human walk onto each device's pickup in vain; the player who earns the
// reward gets its minions on the master's device too.
TEST(AdPickup, OnlyTheLocalPlayerUsesItAndItsMinionsReachTheOtherDevice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    holdBotsStill(m.ann);
    withVideos(m.ann);
    withVideos(m.ben);
    // On Ann's device neither a bot nor Ben's figure is the local player, so the pickup must not
    // even start growing.
    for (PlayerManager* other : {botsOf(m.ann).at(0), &m.benOn(m.ann)}) {
        putPickupUnder(m.lab, m.ann, *other);
        m.lab.frames(kFramesToFill);
        EXPECT_EQ(scaleOf(pickupOf(m.ann)), 1.0f);
        EXPECT_EQ(pickupOf(m.ann).fillAmount(), 0.0f);
    }
    putPickupUnder(m.lab, m.ben, m.annOn(m.ben));
    m.lab.frames(kFramesToFill);
    EXPECT_EQ(pickupOf(m.ben).fillAmount(), 0.0f);
    EXPECT_EQ(m.ann.log.count(std::string(mediation_log::kShowClicked)), 0u);
    EXPECT_EQ(m.ben.log.count(std::string(mediation_log::kShowClicked)), 0u);

    putPickupUnder(m.lab, m.ben, *m.ben.ownHuman());
    ASSERT_TRUE(m.lab.runUntil([&] { return m.ben.log.contains("REWARD"); }, 60 * 9));
    // Time for the handover to reach Ann's device, where the masters are then counted by Ben's id.
    m.lab.frames(10);
    EXPECT_EQ(std::count(m.ann.statics().minionMasters.begin(), m.ann.statics().minionMasters.end(),
                         m.benId()),
              AdPickuop::kRewardMinions);
    EXPECT_EQ(m.ben.ownHuman()->minionCount, AdPickuop::kRewardMinions);
    EXPECT_EQ(m.ann.device.time().timeScale, 1.0f);  // the video stood still on Ben's device only
}

}  // namespace
}  // namespace game_testing
