// Bots in a solo match on the real data: set-up, the rule list (chase, minion swing, patrol,
// carrying) and removal on every device.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "fight_lab.hpp"
#include "match/ui_text.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace game_testing {
namespace {

bool isPatrolPoint(GameManager& gm, const glm::vec3& position) {
    for (const auto& point : gm.patrolPoints)
        if (point && glm::distance(point->transform().position(), position) < 1e-4f) return true;
    return false;
}

float horizontalDistance(const glm::vec3& a, const glm::vec3& b) {
    return glm::distance(glm::vec2(a.x, a.z), glm::vec2(b.x, b.z));
}

// The bot stands still at its place for the next frame, so the distances a test sets hold
// when its rules run.
void holdStill(PlayerManager& bot) {
    bot.setAgentDestination(bot.transform().position());
}

// Kill notices showing `name`, wherever the device placed them.
int killNoticesFor(GameDevice& d, const std::string& name) {
    int n = 0;
    for (engine::GameObject* root : d.device.rootObjects())
        root->forEachInSubtree([&](engine::GameObject& o) {
            if (o.name() == "KillPop" && !o.isBeingDestroyed() && labelOf(&o) == name) ++n;
        });
    return n;
}

// The text of the notice at the top of the match canvas's kill list ("" when it is empty).
std::string topKillNotice(GameDevice& d) {
    engine::GameObject* list = d.device.find("/Canvas/CanvasPivot/InGameScores/Kills");
    if (!list) return "no kill list";
    for (engine::Transform* child : list->transform().children())
        if (!child->gameObject().isBeingDestroyed()) return labelOf(&child->gameObject());
    return "";
}

struct ModeCase {
    const char* mode;
    float touchRadius;
};

TEST(BotSetUp, EveryBotHasANameAnOutfitItsModesTouchVolumeAndWalksToAPatrolPoint) {
    for (const ModeCase c : {ModeCase{"classic", 7.0f}, ModeCase{"arena", 2.0f}}) {
        SCOPED_TRACE(c.mode);
        SoloMatch m(c.mode);
        ASSERT_TRUE(m.started);
        const auto bots = botsOf(m.device);
        ASSERT_EQ(bots.size(), 6u);
        std::set<std::string> names;
        for (PlayerManager* bot : bots) {
            EXPECT_FALSE(bot->Nickname.empty());
            names.insert(bot->Nickname);
            EXPECT_GE(bot->selectedModelPrefab, 0);
            EXPECT_LT(bot->selectedModelPrefab, Statics::kOutfits);
            auto* volume = bot->gameObject().getComponent<physics::SphereCollider>();
            ASSERT_NE(volume, nullptr);
            EXPECT_FLOAT_EQ(volume->radius(), c.touchRadius);
            EXPECT_TRUE(isPatrolPoint(m.match(), bot->patrolPos));
            EXPECT_EQ(bot->agentDestination(), bot->patrolPos);
        }
        EXPECT_EQ(names.size(), bots.size());
    }
}

// Seated bots walk off on their own; a match is no longer a row of statues.
TEST(BotPatrol, BotsWalkBetweenPatrolPointsAndPickANewOneOnArrival) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    std::vector<glm::vec3> seats;
    for (PlayerManager* bot : botsOf(m.device)) seats.push_back(bot->transform().position());
    std::vector<float> farthest(seats.size(), 0.0f);
    for (int frame = 0; frame < 60 * 3; ++frame) {
        m.lab.frame();
        const auto bots = botsOf(m.device);
        for (std::size_t k = 0; k < bots.size() && k < seats.size(); ++k)
            farthest[k] = std::max(farthest[k],
                                   horizontalDistance(bots[k]->transform().position(), seats[k]));
    }
    for (std::size_t k = 0; k < farthest.size(); ++k) EXPECT_GT(farthest[k], 2.0f) << k;
    for (PlayerManager* bot : botsOf(m.device))
        if (!bot->lockedPlayer && !bot->locked) {
            EXPECT_TRUE(isPatrolPoint(m.match(), bot->patrolPos)) << bot->Nickname;
        }
    PlayerManager& bot = m.bot(0);
    bot.lockedPlayer = nullptr;
    bot.locked = nullptr;
    bot.patrolPos = bot.transform().position() + glm::vec3(2.0f, 0.0f, 0.0f);
    const glm::vec3 reached = bot.patrolPos;
    holdStill(bot);
    m.lab.frame();
    EXPECT_NE(bot.patrolPos, reached);
    EXPECT_TRUE(isPatrolPoint(m.match(), bot.patrolPos));
}

// A bot carried off its patrol walk is put back on the floor with an agent that has no
// destination: once free (thrown and up again, or escaped) it walks on rather than standing
// where it was dropped (a throw drops it by the wall).
TEST(BotPatrol, ABotFreedFromACarryWalksOnInsteadOfStandingWhereItWasDropped) {
    for (const bool escapes : {false, true}) {
        SCOPED_TRACE(escapes ? "escaped" : "thrown and up again");
        SoloMatch m("arena");
        ASSERT_TRUE(m.started);
        PlayerManager& carrier = m.bot(0);
        PlayerManager& victim = m.bot(1);
        carrier.transform().setPosition(glm::vec3(0.0f));
        victim.transform().setPosition(glm::vec3(1.0f, 0.0f, 0.0f));
        victim.setPatrolPos(false);
        ASSERT_EQ(victim.agentDestination(), victim.patrolPos);
        ASSERT_GT(horizontalDistance(victim.transform().position(), victim.patrolPos), 6.0f);
        grab(carrier, victim);
        ASSERT_TRUE(m.lab.runUntil([&] { return victim.beingCarried && victim.carriedBy; }, 60));
        m.lab.frames(30);
        if (escapes) victim.escape();
        ASSERT_TRUE(m.lab.runUntil(
            [&] { return !victim.beingCarried && !victim.onAir && victim.agentActiveAndEnabled(); },
            60 * 8));
        const glm::vec3 freedAt = victim.transform().position();
        m.lab.frames(60 * 2);
        EXPECT_GT(horizontalDistance(victim.transform().position(), freedAt), 2.0f);
    }
}

struct ChaseCase {
    float distance;
    bool chases;
};

// The bot's own tick, with no frame in between to move either fighter.
TEST(BotChase, ABotChasesALockedFighterCloserThanSevenAndForgetsOneSevenAway) {
    for (const ChaseCase c : {ChaseCase{6.99f, true}, ChaseCase{7.0f, false}}) {
        SCOPED_TRACE(c.distance);
        SoloMatch m;
        ASSERT_TRUE(m.started);
        PlayerManager& bot = m.bot(0);
        PlayerManager& sam = m.human();
        // From the origin, so that the distance is the one written, to the last bit.
        bot.transform().setPosition(glm::vec3(0.0f));
        sam.transform().setPosition(glm::vec3(c.distance, 0.0f, 0.0f));
        bot.lockedPlayer = engine::Ref<PlayerManager>(sam);
        bot.update();
        EXPECT_EQ(static_cast<bool>(bot.lockedPlayer), c.chases);
        EXPECT_EQ(attacking(bot), c.chases);
        if (c.chases) {
            EXPECT_EQ(bot.agentDestination(), sam.transform().position());
        } else {
            bot.update();  // dropping the lock was this tick's rule; the patrol comes next
            EXPECT_EQ(bot.agentDestination(), bot.patrolPos);
        }
    }
}

TEST(BotChase, ABotLeavesAFighterInTheAirAlone) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    PlayerManager& sam = m.human();
    sam.transform().setPosition(bot.transform().position() + glm::vec3(3, 0, 0));
    sam.onAir = true;
    bot.lockedPlayer = engine::Ref<PlayerManager>(sam);
    holdStill(bot);
    m.lab.frame();
    EXPECT_FALSE(attacking(bot));
    EXPECT_EQ(bot.agentDestination(), bot.patrolPos);
}

TEST(BotMinions, ABotSwingsAtALockedMinionWithinTwoAndPatrolsPastOneFarther) {
    for (const ChaseCase c : {ChaseCase{1.5f, true}, ChaseCase{2.5f, false}}) {
        SCOPED_TRACE(c.distance);
        SoloMatch m;
        ASSERT_TRUE(m.started);
        PlayerManager& bot = m.bot(0);
        MinionScript& wild = minionOf(m.device, 5, nullptr);
        wild.transform().setPosition(bot.transform().position() + glm::vec3(0, 0, c.distance));
        bot.locked = engine::Ref<MinionScript>(wild);
        holdStill(bot);
        m.lab.frame();
        EXPECT_EQ(attacking(bot), c.chases);
        if (c.chases) {
            EXPECT_LT(glm::distance(bot.agentDestination(), wild.transform().position()), 1e-4f);
        } else {
            EXPECT_EQ(bot.agentDestination(), bot.patrolPos);
        }
    }
}

// In Arena a carrying bot is on its way to a throw point and skips the patrol until it has
// thrown; in the minion modes it keeps refreshing its patrol walk while it carries.
TEST(BotCarry, OnlyInArenaDoesACarryingBotStopPatrollingUntilItThrows) {
    for (const ModeCase c : {ModeCase{"classic", 0.0f}, ModeCase{"arena", 0.0f}}) {
        SCOPED_TRACE(c.mode);
        const bool arena = std::string(c.mode) == "arena";
        SoloMatch m(c.mode);
        ASSERT_TRUE(m.started);
        PlayerManager& bot = m.bot(0);
        PlayerManager& victim = m.bot(1);
        victim.transform().setPosition(bot.transform().position() + glm::vec3(1, 0, 0));
        grab(bot, victim);
        // The catch stays the bot's lock, so a body touching it during the carry starts no
        // lock roll: a refused roll walks on to the patrol target by its own rule, not this one.
        bot.lockedPlayer = engine::Ref<PlayerManager>(victim);
        const glm::vec3 elsewhere = bot.transform().position() + glm::vec3(0, 0, 1);
        bot.setAgentDestination(elsewhere);
        int carryingFrames = 0;
        bool patrolled = false;
        for (int frame = 0; frame < 60 * 6 && bot.holdingPlayer != 0; ++frame) {
            m.lab.frame();
            if (bot.holdingPlayer == 0) break;  // the throw's own walk is not the patrol
            ++carryingFrames;
            patrolled = patrolled || bot.agentDestination() != elsewhere;
        }
        EXPECT_EQ(bot.holdingPlayer, 0) << "the throw came";
        EXPECT_GT(carryingFrames, 60 * 2);
        EXPECT_EQ(patrolled, !arena);
    }
}

// After an Arena grab the bot carries its catch to the nearest throw point; from the middle of
// the arena the two inner points of the row beside the train track are equally near and the
// first of them is taken. The early release frees the
// victim, resets both fighters' grab timers and sends the victim back on patrol.
TEST(BotCarry, AnArenaGrabWalksToTheNearestThrowPointAndTheEarlyReleaseFreesTheVictim) {
    SoloMatch m("arena");
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    PlayerManager& victim = m.bot(1);
    const auto& throwPoints = m.match().throwPoints;
    ASSERT_EQ(throwPoints.size(), 4u);
    bot.transform().setPosition(glm::vec3(0.0f));
    victim.transform().setPosition(glm::vec3(1.0f, 0.0f, 0.0f));
    bot.lockedPlayer = engine::Ref<PlayerManager>(victim);
    for (int strike = 0; strike < 200 && bot.holdingPlayer == 0; ++strike) {
        bot.actionTimer = victim.actionTimer = 10.0f;
        victim.Health = victim.maxHealth;
        bot.hitMinion();
    }
    ASSERT_EQ(bot.holdingPlayer, victim.viewId());
    const glm::vec3 inner = throwPoints[1]->transform().position();
    ASSERT_FLOAT_EQ(glm::length(inner), glm::length(throwPoints[2]->transform().position()));
    EXPECT_EQ(bot.agentDestination(), inner);
    EXPECT_FALSE(bot.agentStopped());

    m.lab.frames(30);  // the victim hangs in the hand
    ASSERT_TRUE(victim.beingCarried);
    bot.botReleaseDelay();
    EXPECT_FALSE(victim.beingCarried);
    EXPECT_FALSE(victim.carriedBy);
    EXPECT_EQ(bot.holdingPlayer, 0);
    EXPECT_FLOAT_EQ(bot.actionTimer, 0.0f);
    EXPECT_FLOAT_EQ(victim.actionTimer, 0.0f);
    EXPECT_TRUE(victim.agentActiveAndEnabled());
    EXPECT_EQ(victim.agentDestination(), victim.patrolPos);
    m.lab.frames(60 * 4);
    EXPECT_FALSE(victim.onAir) << "a released fighter is never thrown after";
    EXPECT_EQ(bot.tally.throws, 0);
}

// A bot that throws walks on to the point two ahead of it, on the ground.
TEST(BotCarry, AfterTheThrowABotWalksToTwoAheadOfItself) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    PlayerManager& victim = m.human();
    victim.transform().setPosition(bot.transform().position() + glm::vec3(1, 0, 0));
    grab(bot, victim);
    ASSERT_TRUE(m.lab.runUntil([&] { return victim.onAir; }, 60 * 5));
    glm::vec3 ahead = bot.transform().position() + 2.0f * bot.transform().forward();
    ahead.y = 0.0f;
    EXPECT_LT(glm::distance(bot.targetMovePos, ahead), 0.2f);
    EXPECT_EQ(bot.agentDestination(), bot.targetMovePos);
}

// Left to themselves, Arena bots meet on their patrols, lock on by chance and trade blows.
TEST(BotFights, ArenaBotsFindAndPunchEachOtherOnTheirOwn) {
    SoloMatch m("arena");
    ASSERT_TRUE(m.started);
    const auto botPunches = [&] {
        int punches = 0;
        for (PlayerManager* bot : botsOf(m.device)) punches += bot->tally.punches;
        return punches;
    };
    EXPECT_TRUE(m.lab.runUntil([&] { return botPunches() >= 3; }, 60 * 40));
}

// A bot knocked out while being lifted or in the hand (the train takes it there) leaves its
// carrier, bot or human, holding nobody and out of the carry pose, free to strike again.
TEST(BotDeath, ABotKnockedOutWhileCarriedLeavesItsCarrierFreeToFightOn) {
    for (const bool humanCarrier : {true, false})
        for (const int framesCarried : {5, 40}) {
            SCOPED_TRACE(std::string(humanCarrier ? "human" : "bot") + " carrier, after " +
                         std::to_string(framesCarried) + " frames");
            SoloMatch m("arena");
            ASSERT_TRUE(m.started);
            PlayerManager& carrier = humanCarrier ? m.human() : m.bot(0);
            PlayerManager& victim = m.bot(1);
            victim.transform().setPosition(carrier.transform().position() + glm::vec3(1, 0, 0));
            grab(carrier, victim);
            m.lab.frames(framesCarried);
            ASSERT_TRUE(victim.beingCarried);
            const int id = victim.viewId();
            victim.Health = 0.0f;
            ASSERT_TRUE(m.lab.runUntil([&] { return !copyOn(m.device, id); }, 60));
            m.lab.frames(60);
            EXPECT_EQ(carrier.holdingPlayer, 0);
            const anim::Animator* a = carrier.animator();
            ASSERT_NE(a, nullptr);
            EXPECT_NE(a->currentStateName(), "Carry");
            EXPECT_NE(a->currentStateName(), "Pickup");
        }
}

// A knocked-out bot leaves every device, and each shows its name at the top of the kill list.
TEST(BotDeath, AKnockedOutBotIsRemovedOnEveryDeviceWithAKillNotice) {
    DuoMatch m;
    ASSERT_TRUE(m.started);
    const auto bots = botsOf(m.ann);
    ASSERT_FALSE(bots.empty());
    PlayerManager& bot = *bots.front();
    const int id = bot.viewId();
    // Each device names its copy itself.
    std::map<GameDevice*, std::string> names;
    for (GameDevice* d : {&m.ann, &m.ben})
        if (PlayerManager* copy = copyOn(*d, id)) names[d] = copy->Nickname;
    ASSERT_EQ(names.size(), 2u);
    bot.Health = 0.0f;
    ASSERT_TRUE(m.lab.runUntil([&] { return !copyOn(m.ann, id) && !copyOn(m.ben, id); }, 60));
    for (GameDevice* d : {&m.ann, &m.ben}) {
        EXPECT_EQ(d->bots(), 4);
        EXPECT_EQ(killNoticesFor(*d, names[d]), 1) << d->device.name();
        EXPECT_EQ(topKillNotice(*d), names[d]) << d->device.name();
    }
    // A second knock-out goes to the top of the list, above the first.
    PlayerManager& next = *botsOf(m.ann).front();
    const int nextId = next.viewId();
    const std::string nextName = next.Nickname;
    next.Health = 0.0f;
    ASSERT_TRUE(m.lab.runUntil([&] { return !copyOn(m.ann, nextId); }, 60));
    EXPECT_EQ(topKillNotice(m.ann), nextName);
    EXPECT_EQ(killNoticesFor(m.ann, names[&m.ann]), 1);
    m.lab.frames(60 * 5);
    for (GameDevice* d : {&m.ann, &m.ben})
        EXPECT_EQ(killNoticesFor(*d, names[d]), 0) << "the notice removes itself";
}

}  // namespace
}  // namespace game_testing
