/*
 * Tests arm IK at two levels. The first tests call solveTwoBoneIk directly, turn its rotations
 * back into joint positions with place(), and check where the joints land. The HandGoals tests go
 * through an AnimationPlayer: update() moves the clip on, setHandGoal() changes the goal, and
 * evaluatePose() runs before the hand position is read again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "anim/animation_player.hpp"
#include "anim/controller_loader.hpp"
#include "anim/humanoid.hpp"
#include "anim/humanoid_clips.hpp"
#include "anim/two_bone_ik.hpp"

namespace anim {
namespace {

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

bool finite(const glm::vec3& v) {
    // One NaN or infinite component makes the sum NaN or infinite, so a single test covers all
    // three.
    return std::isfinite(v.x + v.y + v.z);
}

// Where the chain's joints end up under a solution.
struct Placed {
    glm::vec3 mid, tip;
};
Placed place(const TwoBoneChain& chain, const TwoBoneSolution& s) {
    const glm::vec3 upper = chain.mid - chain.root;
    // Multiplying by the inverse of the old rotation leaves just the turn the solver added. Both
    // results are full rotations in the same space as the chain's, so the middle joint's turn is
    // not combined with the root's.
    const glm::quat rootTurn = s.rootRotation * glm::inverse(chain.rootRotation);
    const glm::quat midTurn = s.midRotation * glm::inverse(chain.midRotation);
    const glm::vec3 mid = chain.root + rootTurn * upper;
    return {mid, mid + midTurn * (chain.tip - chain.mid)};
}

TEST(TwoBoneIk, ReachesTargetsInRangeAndStretchesTowardTheOthers) {
    // Upper bone 1 along -Y, lower bone 1 bent forward: reach 0 < d < 2.
    const TwoBoneChain chain{{0, 0, 0}, {0, -1, 0}, {0, -1, 1}, kIdentity, kIdentity};
    struct Case {
        glm::vec3 target;
        glm::vec3 expectedTip;
    };
    // The fourth target is 5 away while the bones reach 1 + 1 = 2, so the tip must stop at 2 in
    // the same direction.
    for (const Case c : {Case{{0.0f, -1.0f, 1.0f}, {0.0f, -1.0f, 1.0f}},
                         Case{{0.5f, -1.2f, 0.3f}, {0.5f, -1.2f, 0.3f}},
                         Case{{0.0f, 0.0f, 1.9f}, {0.0f, 0.0f, 1.9f}},
                         Case{{0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 2.0f}},
                         Case{{0.0f, -0.3f, 0.0f}, {0.0f, -0.3f, 0.0f}}}) {
        const TwoBoneSolution s = solveTwoBoneIk(chain, c.target, {0, 0, -1});
        const Placed p = place(chain, s);
        ASSERT_TRUE(finite(p.tip));
        EXPECT_LT(glm::length(p.tip - c.expectedTip), 2e-3f)
            << c.target.x << "," << c.target.y << "," << c.target.z;
        // place() rotates bones of length 1, so these lengths hold only if the solver returns unit
        // quaternions.
        EXPECT_NEAR(glm::length(p.mid - chain.root), 1.0f, 1e-4f);
        EXPECT_NEAR(glm::length(p.tip - p.mid), 1.0f, 1e-4f);
    }
}

TEST(TwoBoneIk, StraightLimbBendsTowardTheHint) {
    const TwoBoneChain straight{{0, 0, 0}, {0, -1, 0}, {0, -2, 0}, kIdentity, kIdentity};
    const TwoBoneSolution s = solveTwoBoneIk(straight, {0.0f, -1.0f, 0.0f}, {0, 0, -1});
    const Placed p = place(straight, s);
    EXPECT_LT(p.mid.z, -0.5f);
    EXPECT_LT(glm::length(p.tip - glm::vec3(0, -1, 0)), 2e-3f);
}

// A target on the root gives no direction to normalize, and the zero hint gives none for the bend.
// The result need only be finite.
TEST(TwoBoneIk, DegenerateTargetsLeaveNoNaN) {
    const TwoBoneChain chain{{0, 0, 0}, {0, -1, 0}, {0, -1, 1}, kIdentity, kIdentity};
    for (const glm::vec3 target : {glm::vec3(0.0f), glm::vec3(0, 1e-8f, 0), glm::vec3(0, -1, 0)}) {
        const Placed p = place(chain, solveTwoBoneIk(chain, target, {0, 0, 0}));
        EXPECT_TRUE(finite(p.mid) && finite(p.tip));
    }
}

class HandGoals : public ::testing::Test {
  protected:
    HandGoals()
        : player(idleController(), std::make_shared<const Skeleton>(makeHumanoidSkeleton()),
                 std::make_shared<const ClipSet>(makeHumanoidClips())) {}

    static std::shared_ptr<const ControllerDef> idleController() {
        ControllerLoad load = parseController(
            R"({"name": "idle", "default_state": "Idle",
                "states": [ { "name": "Idle", "clip": "idle", "length": 2, "loop": true } ]})",
            "idle.json");
        EXPECT_TRUE(load) << load.error;
        return load.controller;
    }

    glm::vec3 hand(int bone) { return player.modelPose().positions[static_cast<size_t>(bone)]; }

    AnimationPlayer player;
};

TEST_F(HandGoals, WeightBlendsTheHandFromTheClipOntoTheGoal) {
    player.update(0.5f);
    const glm::vec3 animated = hand(kHandR);
    const glm::vec3 leftBefore = hand(kHandL);
    const glm::vec3 goal{0.3f, 1.3f, 0.35f};

    player.setHandGoal(Hand::Right, HandGoal{goal, 1.0f});
    // evaluatePose() rebuilds the pose without advancing time, so any change comes from the goal.
    player.evaluatePose();
    EXPECT_LT(glm::length(hand(kHandR) - goal), 2e-3f);
    EXPECT_EQ(hand(kHandL), leftBefore);  // the other arm is untouched

    player.setHandGoal(Hand::Right, HandGoal{goal, 0.5f});
    player.evaluatePose();
    const float partway = glm::length(hand(kHandR) - goal);
    EXPECT_GT(partway, 0.02f);
    EXPECT_LT(partway, glm::length(animated - goal));

    // Returning to the animated position shows that each evaluation starts from the clip, not from
    // the last IK result.
    player.setHandGoal(Hand::Right, HandGoal{goal, 0.0f});
    player.evaluatePose();
    EXPECT_LT(glm::length(hand(kHandR) - animated), 1e-5f);
}

TEST_F(HandGoals, BadGoalsAreIgnored) {
    player.update(0.5f);
    const glm::vec3 animated = hand(kHandL);
    // A NaN position, a NaN weight and a negative weight must each leave the hand where the clip
    // puts it.
    for (const HandGoal goal :
         {HandGoal{{NAN, 1.0f, 0.0f}, 1.0f}, HandGoal{{0.0f, 1.0f, 0.3f}, NAN},
          HandGoal{{0.0f, 1.0f, 0.3f}, -2.0f}}) {
        player.setHandGoal(Hand::Left, goal);
        player.evaluatePose();
        EXPECT_LT(glm::length(hand(kHandL) - animated), 1e-5f);
    }
}

}  // namespace
}  // namespace anim
