// Lock-on, hand strikes, punches and knock-outs in a solo match on the real data.
#include <gtest/gtest.h>

#include "audio/audio_system.hpp"
#include "audio/recording_backend.hpp"
#include "fight_lab.hpp"
#include "match/ui_text.hpp"

namespace game_testing {
namespace {

// Exercises the combat rules by calling the fighters' and hands' trigger callbacks and hit methods
// directly, mostly without waiting for physics or animation. A typical test sets a lock, strikes,
// and reads health, kills and tallies at once; frames are run only where a result comes from a
// later tick, such as the removal of a bot or the combo pop. Because the lock decides who is
// struck, it must be set before a punch. The later tests cover the hands, minion capture, the pop
// badges, and sound and vibration.
void placeBeside(PlayerManager& anchor, PlayerManager& other, float distance) {
    other.transform().setPosition(anchor.transform().position() + glm::vec3(distance, 0, 0));
}

// A punch for sure: a fighter fresh from a grab cannot grab again.
void punch(PlayerManager& attacker) {
    attacker.actionTimer = 0.0f;
    // Despite its name, this strikes the fighter in lockedPlayer, so the caller has to set that
    // lock first. The blow at a locked minion is hitMinionM.
    attacker.hitMinion();
}

TEST(FightLockOn, AHumanLocksOnAFighterItTouchesWithinFiveUnitsAndLetsGoWhenItLeaves) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& near = m.bot(0);
    PlayerManager& far = m.bot(1);
    // The two distances sit on either side of the limit of five: 4.9 may lock and 5.1 may not.
    placeBeside(sam, near, 4.9f);
    placeBeside(sam, far, 5.1f);
    // The far fighter goes first, while there is no lock yet, so an empty lock afterwards means
    // that the contact itself was refused.
    sam.onTriggerEnter(far);
    EXPECT_FALSE(sam.lockedPlayer);
    sam.onTriggerEnter(near);
    EXPECT_EQ(sam.lockedPlayer.get(), &near);
    sam.onTriggerExit(near);
    EXPECT_FALSE(sam.lockedPlayer);
    sam.onTriggerStay(near);  // re-acquired while the contact lasts
    EXPECT_EQ(sam.lockedPlayer.get(), &near);
}

TEST(FightLockOn, AFighterContactTakesPrecedenceOverAMinionLock) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    MinionScript& wild = minionOf(m.device, 3, nullptr);
    MinionScript& own = minionOf(m.device, 4, &sam);
    wild.transform().setPosition(sam.transform().position() + glm::vec3(0, 0, 3));
    // The fighter's own minion stands closer than the wild one, at 2 against 3, so it is passed
    // over for its owner and not for its distance.
    own.transform().setPosition(sam.transform().position() + glm::vec3(0, 0, 2));
    sam.onTriggerEnter(own);  // its own minion locks nothing
    EXPECT_FALSE(sam.locked);
    sam.onTriggerEnter(wild);
    EXPECT_EQ(sam.locked.get(), &wild);
    placeBeside(sam, bot, 2.0f);
    // The contact with the fighter has to do two things: drop the minion lock and set the fighter
    // lock.
    sam.onTriggerEnter(bot);
    EXPECT_FALSE(sam.locked);
    EXPECT_EQ(sam.lockedPlayer.get(), &bot);
}

TEST(FightLockOn, AClassicBotLocksOnlyBetweenFightersOfCeilingEightOrMore) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    PlayerManager& sam = m.human();
    placeBeside(bot, sam, 1.0f);
    // Only the bot's ceiling changes between the two contacts. At one unit the distance is no
    // obstacle, so the refusal at 7 and the lock at 10 come from the ceiling alone.
    bot.maxHealth = 7.0f;
    bot.onTriggerEnter(sam);
    EXPECT_FALSE(bot.lockedPlayer);
    bot.maxHealth = 10.0f;
    bot.onTriggerEnter(sam);
    EXPECT_EQ(bot.lockedPlayer.get(), &sam);
    bot.onTriggerExit(sam);  // bots keep their lock
    EXPECT_EQ(bot.lockedPlayer.get(), &sam);
}

TEST(FightHits, TheFifthPunchKnocksOutAFreshClassicFighterAndCreditsTheKill) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(2);
    // The id is kept because the bot's object is gone by the end, when the reference to it must no
    // longer be used.
    const int botId = bot.viewId();
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    // Two points a punch take the health from 10 to 8, 6, 4 and 2, so no kill may be counted
    // before the fifth.
    for (int n = 1; n <= 4; ++n) {
        punch(sam);
        EXPECT_FLOAT_EQ(bot.Health, 10.0f - 2.0f * static_cast<float>(n));
    }
    EXPECT_EQ(sam.kills, 0);
    punch(sam);
    EXPECT_FLOAT_EQ(bot.Health, 0.0f);
    EXPECT_EQ(sam.kills, 1);
    EXPECT_EQ(sam.killCount, 1);
    EXPECT_EQ(sam.lastPop, "KILL");
    EXPECT_EQ(m.match().kills["Sam"], 1);
    EXPECT_EQ(sam.tally.punches, 5);
    EXPECT_EQ(bot.tally.knockOuts, 1);
    // The removal is not immediate; a few frames pass before the device's list is searched by id.
    m.lab.frames(3);
    EXPECT_EQ(copyOn(m.device, botId), nullptr);  // the bot is removed
}

TEST(FightHits, APunchPushesTheVictimAwayFromTheAttacker) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    // With the bots held still, the distance measured below comes from the push and not from the
    // bot's own walking.
    holdBotsStill(m.device);
    placeBeside(sam, bot, 1.5f);
    const glm::vec3 before = bot.transform().position();
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    punch(sam);
    // The bot stands on the +x side of the attacker, so a push away from him has a positive x.
    EXPECT_NEAR(bot.spineVelocity().x, 25.0f, 1e-3f);
    m.lab.frames(20);
    const float pushed = bot.transform().position().x - before.x;
    // 2 units a second for 0.15 s, the first frame included.
    EXPECT_NEAR(pushed, 0.3f, 2.0f / 60.0f + 1e-3f);
}

TEST(FightHits, EachMinionRaisesTheCeilingSoItTakesOneMorePoint) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    minionOf(m.device, 20, &bot);
    minionOf(m.device, 21, &bot);
    // Two minions raise the ceiling from 10 to 12. The health is filled by hand to match, and the
    // frame lets the fighter work out its new ceiling.
    bot.Health = 12.0f;
    m.lab.frame();
    EXPECT_FLOAT_EQ(bot.maxHealth, 12.0f);
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    // Five punches take 10 of the 12 points and leave 2, so the sixth is the one that knocks out.
    for (int n = 0; n < 5; ++n) punch(sam);
    EXPECT_FLOAT_EQ(bot.Health, 2.0f);
    punch(sam);
    EXPECT_EQ(sam.kills, 1);
    // The knocked-out fighter's minions now belong to the attacker.
    EXPECT_EQ(m.device.statics().minionMasters[20], sam.viewId());
    EXPECT_EQ(m.device.statics().minionMasters[21], sam.viewId());
}

TEST(FightHits, ALethalHitWithoutAttackerHandsTheMinionsToNobody) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    minionOf(m.device, 7, &bot);
    // An attacker id of 0 stands for nobody. The 500 points far exceed the health of 10, so the
    // hit is lethal whatever the exact remainder, which is why the check below accepts zero or
    // less.
    bot.hitPlayer(500, 0);
    EXPECT_LE(bot.Health, 0.0f);
    EXPECT_EQ(m.device.statics().minionMasters[7], 0);
    // With no attacker, nobody may be credited with a kill.
    for (PlayerManager* f : m.device.fighters()) EXPECT_EQ(f->kills, 0);
}

TEST(FightHits, AnAttackerWithNoLiveFighterStopsTheHitAfterItsEffect) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    // Counted beforehand, so that only the effect added by this hit matters.
    const int effects = countNamed(m.device, "HitEffect");
    // No fighter has this id. The effect still appears, but the hit ends before any damage or
    // push, as the health and the spine velocity show.
    bot.hitPlayer(2, 987654);
    EXPECT_EQ(countNamed(m.device, "HitEffect"), effects + 1);
    EXPECT_FLOAT_EQ(bot.Health, 10.0f);
    EXPECT_EQ(bot.spineVelocity(), glm::vec3(0.0f));
}

TEST(FightHits, OnlyTheFirstLethalHitKnocksOut) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& bot = m.bot(0);
    // Two points are exactly one punch, so the first blow is already lethal.
    bot.Health = 2.0f;
    sam.lockedPlayer = engine::Ref<PlayerManager>(bot);
    punch(sam);
    punch(sam);  // the same frame: the bot is down but not yet removed
    EXPECT_EQ(sam.kills, 1);
    EXPECT_EQ(bot.tally.knockOuts, 1);
}

TEST(FightRpcs, BadHitCarryAndEscapeArgumentsAreRefusedWithALogLine) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& bot = m.bot(0);
    // These calls go through the network view, as a message from another device would. A negative
    // damage is refused, and so is a fighter named as its own attacker.
    bot.view()->rpc("hitPlayerRPC", {-4, 0});
    bot.view()->rpc("hitPlayerRPC", {2, bot.viewId()});
    EXPECT_FLOAT_EQ(bot.Health, 10.0f);
    EXPECT_TRUE(m.device.log.contains("hitPlayerRPC refused"));
    // A carrier must be an existing fighter other than the victim: the first id belongs to nobody
    // and the second is the bot itself.
    bot.view()->rpc("carried", {555555});
    bot.view()->rpc("carried", {bot.viewId()});
    EXPECT_FALSE(bot.beingCarried);
    EXPECT_TRUE(m.device.log.contains("carried refused"));
    bot.view()->rpc("escaped", {});  // not carried: nothing to escape from
    EXPECT_FALSE(bot.saved);
    EXPECT_EQ(bot.tally.escapes, 0);
}

// ---- the hands

struct HandFixture {
    SoloMatch m;
    PlayerManager* sam = nullptr;
    PlayerManager* bot = nullptr;
    handScript* right = nullptr;
    handScript* left = nullptr;

    // Has to succeed before anything else in the fixture is used, since the pointers stay null
    // until then. It cannot assert by itself, so it reports a match that did not start through its
    // result and leaves the assertion to the test.
    bool setUp() {
        if (!m.started) return false;
        sam = &m.human();
        bot = &m.bot(0);
        right = handOf(*sam, true);
        left = handOf(*sam, false);
        sam->lockedPlayer = engine::Ref<PlayerManager>(*bot);
        sam->actionTimer = 0.0f;  // punches only
        // Above the one-second cooldown, so that both hands are ready for their first strike.
        right->hitTimer = left->hitTimer = 1.5f;
        return right && left;
    }
    // The attack animation of one hand under way.
    void swing(bool rightHand) {
        // A hand needs both the animation state of its own side and the attack flag; with either
        // one missing, its contact does no damage.
        sam->animator()->play(rightHand ? "Attack" : "Attack 0");
        sam->animator()->setBool("attack", true);
    }
};

// No frame runs between the two strikes, so the count of 2 can be read before the fighter's tick
// turns it into the COMBO pop and sets it back to zero.
TEST(FightHands, RightThenLeftIsACombo) {
    HandFixture f;
    ASSERT_TRUE(f.setUp());
    f.swing(true);
    f.right->onTriggerEnter(*f.bot);
    EXPECT_FLOAT_EQ(f.bot->Health, 8.0f);
    f.swing(false);
    f.left->onTriggerEnter(*f.bot);
    EXPECT_FLOAT_EQ(f.bot->Health, 6.0f);
    EXPECT_EQ(f.sam->comboCount, 2);
    f.m.lab.frame();
    EXPECT_EQ(f.sam->lastPop, "COMBO");
    EXPECT_EQ(f.sam->comboCount, 0);
}

TEST(FightHands, AHandStrikesOncePerSecondAndOnlyInItsOwnAttack) {
    HandFixture f;
    ASSERT_TRUE(f.setUp());
    f.swing(true);
    f.left->onTriggerEnter(*f.bot);  // the right-hand attack: the left hand does not strike
    EXPECT_FLOAT_EQ(f.bot->Health, 10.0f);
    f.right->onTriggerEnter(*f.bot);
    f.right->onTriggerEnter(*f.bot);  // within its cooldown
    EXPECT_FLOAT_EQ(f.bot->Health, 8.0f);
    // Just over one second since the last strike, so the same hand may hit again and the health
    // goes from 8 to 6.
    f.right->hitTimer = 1.01f;
    f.right->onTriggerEnter(*f.bot);
    EXPECT_FLOAT_EQ(f.bot->Health, 6.0f);
    f.sam->animator()->setBool("attack", false);
    // The cooldown is long over here, which leaves the cleared attack flag as the only reason for
    // no damage.
    f.right->hitTimer = 2.0f;
    f.right->onTriggerEnter(*f.bot);  // no attack under way
    EXPECT_FLOAT_EQ(f.bot->Health, 6.0f);
}

TEST(FightHands, HandsDoNotStrikeWhileTheirFighterCarriesOrIsCarried) {
    HandFixture f;
    ASSERT_TRUE(f.setUp());
    // Only the carrier's side of a grab is set, which is what the hand looks at; the frame then
    // lets it switch its collider off.
    f.sam->holdingPlayer = f.m.bot(1).viewId();
    f.m.lab.frame();
    EXPECT_FALSE(f.right->colliderEnabled());
    f.right->hitTimer = 2.0f;
    f.swing(true);
    // Calling the callback directly bypasses the disabled collider and shows that the strike
    // itself is refused as well.
    f.right->onTriggerEnter(*f.bot);
    EXPECT_FLOAT_EQ(f.bot->Health, 10.0f);
    f.sam->holdingPlayer = 0;
    f.m.lab.frame();
    EXPECT_TRUE(f.right->colliderEnabled());
}

TEST(FightHits, ABotDropsALockOnACarriedFighterWhileAHumanPunchesItAnyway) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    PlayerManager& hitter = m.bot(0);
    PlayerManager& victim = m.bot(1);
    // The flag is set by hand, with no carrier, because the two attackers' reactions depend only
    // on the victim's state.
    victim.beingCarried = true;
    hitter.lockedPlayer = engine::Ref<PlayerManager>(victim);
    hitter.actionTimer = 0.0f;
    // The bot gives up its lock instead of striking, so the victim is still at full health for the
    // human's punch.
    hitter.hitMinion();
    EXPECT_FALSE(hitter.lockedPlayer);
    EXPECT_FLOAT_EQ(victim.Health, 10.0f);
    sam.lockedPlayer = engine::Ref<PlayerManager>(victim);
    punch(sam);
    EXPECT_FLOAT_EQ(victim.Health, 8.0f);
}

TEST(FightHits, MinionPunchesCaptureTheMinionOnTheSecondBlow) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    MinionScript& wild = minionOf(m.device, 30, nullptr);
    // A blow takes 3 points: 5 becomes 2 and the minion stays wild, then the next blow exceeds
    // what is left and captures it. The capture also releases the lock, as the minion is now the
    // attacker's own.
    wild.hp = 5;
    sam.locked = engine::Ref<MinionScript>(wild);
    sam.hitMinionM();
    EXPECT_EQ(wild.hp, 2);
    EXPECT_EQ(m.device.statics().minionMasters[30], 0);
    sam.hitMinionM();
    EXPECT_EQ(m.device.statics().minionMasters[30], sam.viewId());
    EXPECT_FALSE(sam.locked);
}

TEST(FightPops, EachPopShowsItsBadgeAndAnUnknownTextShowsNone) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    PlayerManager& sam = m.human();
    engine::GameObject* hud = sam.ui.get();
    ASSERT_NE(hud, nullptr);
    auto part = [&](const char* name) { return &hud->transform().find(name)->gameObject(); };
    const char* graphics[] = {"PopBomb", "PopHeal", "PopSize", "PopCombo", "PopKill"};
    const char* texts[] = {"BOMB!", "HEAL", "SIZE", "COMBO", "KILL"};
    for (int i = 0; i < 5; ++i) {
        sam.textPop(texts[i]);
        EXPECT_TRUE(part("Pop")->activeSelf()) << texts[i];
        // The label stays empty because the badge graphic carries the message.
        EXPECT_EQ(labelOf(part("Pop")), "");
        // Checks all five badges after each pop, so one left over from the previous text would be
        // caught.
        for (int g = 0; g < 5; ++g) EXPECT_EQ(part(graphics[g])->activeSelf(), g == i) << texts[i];
    }
    // An unknown text still opens the pop but must switch off the KILL badge left by the loop.
    sam.textPop("WOW");
    EXPECT_TRUE(part("Pop")->activeSelf());
    for (const char* g : graphics) EXPECT_FALSE(part(g)->activeSelf());
    sam.textPop("COMBO");
    sam.disablePop();
    EXPECT_FALSE(part("Pop")->activeSelf());
    EXPECT_FALSE(part("PopCombo")->activeSelf());  // the badge goes with its text
}

TEST(FightHits, APunchedPlayerHearsItAndFeelsIt) {
    SoloMatch m;
    ASSERT_TRUE(m.started);
    // Both settings are turned on explicitly, so the result does not depend on the defaults.
    m.device.statics().sounds = true;
    m.device.statics().vibrations = true;
    auto& recorder = dynamic_cast<audio::RecordingBackend&>(
        m.device.device.findSystem<audio::AudioSystem>()->backend());
    // Sounds from the start of the match are dropped, so that a punch heard afterwards belongs to
    // this hit.
    recorder.clearCalls();
    auto& haptics = dynamic_cast<engine::RecordingHaptics&>(
        *m.device.device.state<engine::HapticsService>().haptics);
    const std::size_t pulses = haptics.pulses.size();
    m.human().hitPlayer(2, m.bot(0).viewId());
    bool punchSound = false;
    // Accepts any started clip whose name begins with "punch", so the test does not depend on
    // which variant is played.
    for (const audio::AudioCall& call : recorder.calls())
        punchSound = punchSound || (call.kind == audio::AudioCall::Kind::Start &&
                                    call.clipName.rfind("punch", 0) == 0);
    EXPECT_TRUE(punchSound);
    // An assertion rather than an expectation, because reading the last pulse of an empty list
    // would be undefined.
    ASSERT_EQ(haptics.pulses.size(), pulses + 1);
    EXPECT_EQ(haptics.pulses.back(), engine::HapticType::MediumImpact);
}

}  // namespace
}  // namespace game_testing
