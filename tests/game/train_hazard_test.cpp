// The train on the real match data: which contacts run a fighter over, who is credited, and a
// train that really runs its track in both kinds of scene.
#include <gtest/gtest.h>

#include "arena/train_script.hpp"
#include "fight_lab.hpp"
#include "fighters/fight_ledger.hpp"
#include "physics_scene/collider.hpp"
#include "support/frame_time.hpp"

namespace game_testing {
namespace {

using test_support::kFramesPerSecond;

trainScript* trainOf(GameDevice& d) {
    engine::GameObject* train = d.device.find("Train");
    return train ? train->getComponent<trainScript>() : nullptr;
}

physics::Collider* colliderNamed(PlayerManager& fighter, const std::string& part) {
    if (part.empty()) return fighter.getComponent<physics::Collider>();
    engine::Transform* t = fighter.transform().find(part);
    return t ? t->gameObject().getComponent<physics::Collider>() : nullptr;
}

std::optional<FightLine> lineOf(GameDevice& d, const std::string& nickname) {
    for (const FightLine& line : FightLedger::of(d.device).lines(d.device))
        if (line.nickname == nickname) return line;
    return std::nullopt;
}

// Each case runs a fresh bot over (or not) by a contact of one of its colliders.
TEST(TrainHazard, HandsCountEverywhereBodiesOnlyInArena) {
    struct Case {
        const char* mode;
        const char* part;  // "" for the fighter's own volume
        bool thrown;       // the bot has a last thrower (the human)
        bool killed;
    } cases[] = {
        {"classic", "Ragdoll/hand.R/RightHand", true, true},
        {"classic", "Ragdoll/hand.L/LeftHand", false, true},
        {"classic", "", true, false},
        {"classic", "Body", false, false},
        {"arena", "", true, true},
        {"arena", "Body", false, true},
        {"arena", "Ragdoll/hand.R/RightHand", false, true},
    };
    for (const char* mode : {"classic", "arena"}) {
        SoloMatch m(mode);
        ASSERT_TRUE(m.started) << mode;
        trainScript* train = trainOf(m.device);
        ASSERT_NE(train, nullptr) << mode;
        PlayerManager& sam = m.human();
        int bot = 0;
        for (const Case& c : cases) {
            if (std::string(c.mode) != mode) continue;
            const std::string what = std::string(mode) + " '" + c.part + "'";
            PlayerManager& victim = m.bot(bot++);
            physics::Collider* contact = colliderNamed(victim, c.part);
            ASSERT_NE(contact, nullptr) << what;
            if (c.thrown) victim.lastThrower = engine::Ref<PlayerManager>(sam);
            const int samKills = sam.kills;
            train->onTriggerEnter(*contact);
            EXPECT_EQ(victim.Health <= 0.0f, c.killed) << what;
            EXPECT_EQ(victim.tally.trainKills, c.killed ? 1 : 0) << what;
            EXPECT_EQ(sam.kills - samKills, c.killed && c.thrown ? 1 : 0) << what;
            m.lab.frame();
        }
    }
}

// A hand touching the train counts only where its fighter is owned; that device's hit reaches
// every copy.
TEST(TrainHazard, AHandContactCountsOnlyOnTheFightersOwnDevice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    const int annId = m.annId();
    PlayerManager& annOnBen = m.annOn(m.ben);
    trainOf(m.ben)->onTriggerEnter(*colliderNamed(annOnBen, "Ragdoll/hand.R/RightHand"));
    m.lab.frames(5);
    EXPECT_GT(annOnBen.Health, 0.0f);
    EXPECT_GT(m.annOn(m.ann).Health, 0.0f);
    PlayerManager& ann = m.annOn(m.ann);
    trainOf(m.ann)->onTriggerEnter(*colliderNamed(ann, "Ragdoll/hand.R/RightHand"));
    EXPECT_LE(ann.Health, 0.0f);
    // Ben's device learns of the hit and sees Ann knocked out.
    EXPECT_TRUE(m.lab.runUntil(
        [&] {
            PlayerManager* copy = copyOn(m.ben, annId);
            return copy && copy->Health <= 0.0f;
        },
        kFramesPerSecond));
}

// The train is running once play has started, in the minion scene and in Arena, and a fighter
// that stands on its track is run over when it comes by.
TEST(TrainHazard, TheTrainRunsItsTrackAndRunsOverAFighterStandingOnIt) {
    for (const char* mode : {"classic", "arena"}) {
        SoloMatch m(mode);
        ASSERT_TRUE(m.started) << mode;
        engine::GameObject* train = m.device.device.find("Train");
        engine::GameObject* track = m.device.device.find("Track");
        ASSERT_TRUE(train && track) << mode;
        EXPECT_TRUE(train->activeInHierarchy()) << mode;
        const glm::vec3 start = train->transform().position();
        m.lab.frame();
        EXPECT_NE(train->transform().position(), start) << mode;
        holdBotsStill(m.device);
        PlayerManager& victim = m.bot(0);
        const std::string name = victim.Nickname;
        const glm::vec3 onTrack = track->transform().position();
        victim.transform().setPosition({onTrack.x, 0.0f, onTrack.z});
        EXPECT_TRUE(m.lab.runUntil(
            [&] {
                const auto line = lineOf(m.device, name);
                return line && line->fight.trainKills == 1;
            },
            10 * kFramesPerSecond))
            << mode;
        const auto line = lineOf(m.device, name);
        ASSERT_TRUE(line) << mode;
        EXPECT_EQ(line->fight.knockOuts, 1) << mode;
    }
}

}  // namespace
}  // namespace game_testing
