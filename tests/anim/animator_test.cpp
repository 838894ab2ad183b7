/*
 * Drives animators through real device ticks and checks states, animation events, bones and log
 * lines. The fixture builds a device with animation installed, a ring-buffer log sink and a
 * receiver component that counts event calls. Most tests create an animated object, set controller
 * parameters, run for some seconds and then read the counters or the state. A derived fixture
 * swaps in a temporary data folder to test controllers that cannot be loaded.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "anim/animation_system.hpp"
#include "anim/animator.hpp"
#include "anim/humanoid.hpp"
#include "engine/device.hpp"
#include "engine/math.hpp"
#include "support/frame_time.hpp"

namespace anim {
namespace {

using test_support::kFrame;

// Stands in for the fighter's components: counts the methods the animation events call and
// notes the state the animator was in at each call.
class EventReceiver : public engine::Component {
  public:
    int blows = 0;
    int releases = 0;
    int inits = 0;
    std::string stateAtBlow;
    void hitMinionM() {
        ++blows;
        // Noted during the event, because by the time a test looks, the animator has usually moved
        // on to another state.
        stateAtBlow = std::string(getComponent<Animator>()->currentStateName());
    }
    void release() { ++releases; }
    void init() { ++inits; }
};

class AnimatorTest : public ::testing::Test {
  protected:
    // The ring keeps the latest 64 lines, so log checks see only those. The data folder is a
    // parameter for the derived fixture's sake.
    explicit AnimatorTest(std::filesystem::path data = std::filesystem::path(BRAWL_SOURCE_DIR) /
                                                       "data")
        : sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(64)),
          device(settings("animated", std::move(data), sink)) {
        // Both steps come before any object is made; the method names given here are the ones the
        // controllers' animation events call.
        installAnimation(device);
        device.registry()
            .add<EventReceiver>("EventReceiver")
            .method("hitMinionM", &EventReceiver::hitMinionM)
            .method("release", &EventReceiver::release)
            .method("init", &EventReceiver::init);
    }

    static engine::DeviceSettings settings(
        std::string name, std::filesystem::path data,
        std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink) {
        engine::DeviceSettings s;
        s.name = std::move(name);
        s.dataDir = std::move(data);
        s.seed = 1;
        // Built directly and not entered in spdlog's global registry, so this device's lines go to
        // the test's sink alone.
        s.logger = std::make_shared<spdlog::logger>("animated", sink);
        return s;
    }

    // An object with an animator playing `controllerName` and an event receiver.
    Animator& makeAnimated(const std::string& controllerName, const char* name = "fighter") {
        engine::GameObject& object = device.createObject(name);
        // The object stays inactive until the controller name is set and the receiver added, so it
        // becomes active complete.
        object.setActive(false);
        Animator& animator = object.addComponent<Animator>();
        animator.controller = controllerName;
        object.addComponent<EventReceiver>();
        object.setActive(true);
        return animator;
    }

    void run(float seconds) {
        // Rounded, not truncated: a quotient of 29.999 from float division must give 30 frames,
        // not 29.
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) device.tick(kFrame);
    }

    bool logged(const std::string& text) const {
        for (const std::string& line : sink->last_formatted()) {
            // A substring match, since a formatted line also carries the time and level ahead of
            // the message.
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Declared before the device, because members are initialised in that order and the device's
    // settings take this sink.
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    engine::Device device;
};

// The flag stays true for half a second, yet one blow is expected. The second half second gives
// the fighter time to return to Idle, which is why the state at the blow has to come from the
// receiver.
TEST_F(AnimatorTest, AttackCallsTheBlowOnTheObjectsComponentsOncePerAttack) {
    Animator& animator = makeAnimated("fighter");
    auto* receiver = animator.getComponent<EventReceiver>();
    ASSERT_TRUE(animator.isBound());
    EXPECT_EQ(animator.currentStateName(), "Idle");
    animator.setInteger("attackDir", 1);
    animator.setBool("attack", true);
    run(0.5f);
    animator.setBool("attack", false);
    run(0.5f);
    EXPECT_EQ(receiver->blows, 1);
    EXPECT_EQ(receiver->stateAtBlow, "Attack 0");
    EXPECT_EQ(animator.currentStateName(), "Idle");
}

// Two objects share one controller but get different triggers. The victim's release count of 0
// shows that the carrier's event reached only the carrier's own components.
TEST_F(AnimatorTest, ThrowReleasesAndGettingUpCallsInit) {
    Animator& carrier = makeAnimated("fighter", "carrier");
    Animator& victim = makeAnimated("fighter", "victim");
    carrier.setTrigger("pickup");
    victim.setTrigger("carried");
    run(1.0f);
    EXPECT_TRUE(carrier.isInState("Carry"));
    EXPECT_TRUE(victim.isInState("Carried"));
    carrier.setTrigger("throw");
    victim.setTrigger("thrown");
    run(1.5f);
    EXPECT_EQ(carrier.getComponent<EventReceiver>()->releases, 1);
    EXPECT_EQ(victim.getComponent<EventReceiver>()->inits, 1);
    EXPECT_EQ(victim.getComponent<EventReceiver>()->releases, 0);
}

// The attack flag is set once and stays set through all three stages, so the blow is held back
// first by the disabled animator and then by the stopped time, and arrives only in the last stage.
TEST_F(AnimatorTest, DisabledAnimatorAndZeroTimeScaleHoldPlaybackAndEvents) {
    Animator& animator = makeAnimated("minion", "minion");
    animator.setBool("attack", true);
    animator.setEnabled(false);
    run(2.0f);
    EXPECT_EQ(animator.getComponent<EventReceiver>()->blows, 0);
    // Exact comparison is meant: playback must not have moved at all.
    EXPECT_EQ(animator.normalizedTime(), 0.0);

    animator.setEnabled(true);
    device.time().timeScale = 0.0f;
    run(2.0f);
    EXPECT_EQ(animator.getComponent<EventReceiver>()->blows, 0);
    EXPECT_TRUE(animator.isInState("Attack"));  // transitions are taken, time stands still

    device.time().timeScale = 1.0f;
    run(0.8f);
    EXPECT_EQ(animator.getComponent<EventReceiver>()->blows, 1);
}

TEST_F(AnimatorTest, EventWithoutReceiverIsLoggedAndDropped) {
    // Built by hand because makeAnimated would add the receiver this test has to do without.
    engine::GameObject& object = device.createObject("bare");
    object.setActive(false);
    object.addComponent<Animator>().controller = "minion";
    object.setActive(true);
    object.getComponent<Animator>()->setBool("attack", true);
    run(1.0f);
    EXPECT_TRUE(logged("Animation event 'hitMinionM' on 'bare' has no receiver"));
}

TEST_F(AnimatorTest, UnknownParameterIsWarnedAboutOnceAndIgnored) {
    Animator& animator = makeAnimated("fighter");
    // Three calls with the misspelt name must leave a single warning, or a caller setting it every
    // frame would flood the log.
    for (int i = 0; i < 3; ++i) animator.setFloat("Sped", 1.0f);
    // A name of the wrong type is reported like a missing one, and the float keeps its value of 0.
    animator.setTrigger("Speed");  // a float, not a trigger
    int warnings = 0;
    for (const std::string& line : sink->last_formatted()) {
        warnings += line.find("no such parameter 'Sped'") != std::string::npos;
    }
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(logged("no such parameter 'Speed'"));
    EXPECT_EQ(animator.getFloat("Speed"), 0.0f);
}

TEST_F(AnimatorTest, BonesFollowTheObjectAndHandGoalsAreInWorldSpace) {
    Animator& animator = makeAnimated("fighter");
    engine::Transform& t = animator.transform();
    t.setPosition({3.0f, 0.0f, -2.0f});
    t.setRotation(engine::math::euler({0.0f, 90.0f, 0.0f}));
    run(kFrame);
    const glm::vec3 hips = animator.boneWorldPosition(kHips);
    // The hips are expected one unit above the object's position, (3, 1, -2). They lie near the
    // turning axis, so the rotation hardly moves them.
    EXPECT_NEAR(glm::length(hips - glm::vec3(3.0f, 1.0f, -2.0f)), 0.0f, 0.05f);
    // Turned 90 degrees about Y, the fighter's right (+X in model space) points along -Z.
    EXPECT_LT(animator.boneWorldPosition(kHandR).z, -2.0f);
    // An index that is no bone falls back to the object's own position.
    EXPECT_EQ(animator.boneWorldPosition(-1), t.position());

    // The goal is chosen in the fighter's space and converted: turned by 90 degrees and moved,
    // (0.25, 1.35, 0.3) becomes about (3.3, 1.35, -2.25).
    const glm::vec3 goal = t.transformPoint({0.25f, 1.35f, 0.3f});
    animator.setIKPosition(Hand::Right, goal);
    animator.setIKPositionWeight(Hand::Right, 1.0f);
    // The goal takes effect only when a frame is run, so the hand is measured after one more tick.
    run(kFrame);
    EXPECT_LT(glm::length(animator.boneWorldPosition(kHandR) - goal), 5e-3f);
}

// The minion is destroyed with an attack pending. Running on for a second would reach a dead
// animator if it were still in the animation pass; the reference must not be used after the
// destroy.
TEST_F(AnimatorTest, DestroyedAnimatorsLeaveThePass) {
    Animator& animator = makeAnimated("minion", "minion");
    animator.setBool("attack", true);
    device.destroy(animator.gameObject());
    run(1.0f);
    EXPECT_EQ(device.objectCount(), 0u);
}

TEST_F(AnimatorTest, DevicesSideBySideKeepTheirOwnAnimation) {
    engine::Device other(settings("other", std::filesystem::path(BRAWL_SOURCE_DIR) / "data", sink));
    installAnimation(other);
    Animator& here = makeAnimated("fighter");
    engine::GameObject& object = other.createObject("fighter");
    Animator& there = object.addComponent<Animator>();
    // This object was active before it had a controller name, so the controller is bound by an
    // explicit call.
    there.bindController("fighter");
    here.setFloat("Speed", 1.0f);
    // Both devices advance by about the same time, but only the first has a Speed set. Walk in the
    // second would mean shared state.
    run(0.2f);
    other.tick(0.2f);
    EXPECT_TRUE(here.isInState("Walk"));
    EXPECT_TRUE(there.isInState("Idle"));
}

// A data folder with a broken controller and a good one.
class AnimatorBadDataTest : public AnimatorTest {
  protected:
    // makeData runs before the base class is constructed, so it and dir are static and use no
    // members.
    AnimatorBadDataTest() : AnimatorTest(makeData()) {}
    ~AnimatorBadDataTest() override { std::filesystem::remove_all(dir()); }

    static std::filesystem::path dir() {
        // Recomputed at each call instead of stored; the seed and test name stay the same during a
        // test, so setup and removal agree on the path.
        return std::filesystem::temp_directory_path() /
               ("brawl_anim_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }
    static std::filesystem::path makeData() {
        std::filesystem::create_directories(dir() / "controllers");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // the device can read it. The length of -1 is the defect the test expects to see reported.
        std::ofstream(dir() / "controllers/broken.json")
            << R"({"name": "broken", "default_state": "A", "states": [ { "name": "A", "length": -1 } ]})";
        return dir();
    }
};

TEST_F(AnimatorBadDataTest, BadOrMissingControllerLeavesAnInertAnimatorAndALogLine) {
    // Three ways to fail: a file with invalid content, a file that is absent, and a name that
    // points outside the controllers folder.
    for (const char* name : {"broken", "missing", "../fighter"}) {
        Animator& animator = makeAnimated(name);
        EXPECT_FALSE(animator.isBound()) << name;
        animator.setBool("attack", true);
        EXPECT_EQ(animator.currentStateName(), "");
        // The state name of an unbound animator is empty, yet asking for the empty name must not
        // count as a match.
        EXPECT_FALSE(animator.isInState(""));
    }
    // Ticking with three unbound animators present must also pass without trouble.
    run(0.1f);
    EXPECT_TRUE(logged("broken.json: states[0].length: must be greater than 0"));
    EXPECT_TRUE(logged("missing.json: cannot be read"));
    EXPECT_TRUE(logged("'../fighter' refused"));
}

}  // namespace
}  // namespace anim
