/*
 * Runs a state machine and turns its playback into a skeleton pose on demand. The constructor
 * resolves state clip names to indices, so stateClips_ runs parallel to the controller's states.
 * update advances the machine and clears posed_; evaluate samples the current state, blends in the
 * one being left, computes the model-space pose, applies the hand goals and sets posed_ again.
 */
#include "anim/animation_player.hpp"

#include <cassert>
#include <cmath>

#include "anim/playback_timing.hpp"

namespace anim {

AnimationPlayer::AnimationPlayer(std::shared_ptr<const ControllerDef> controller,
                                 std::shared_ptr<const Skeleton> skeleton,
                                 std::shared_ptr<const ClipSet> clips)
    : skeleton_(std::move(skeleton)), clips_(std::move(clips)), machine_(std::move(controller)) {
    assert(skeleton_ && clips_);
    for (const StateDef& state : machine_.controller().states) {
        const int clip = state.clip.empty() ? -1 : clips_->find(state.clip);
        // An unknown clip name is not fatal: it is noted here, and sampleState shows the rest pose
        // for index -1, as it does for a state without a clip.
        if (clip < 0 && !state.clip.empty()) unboundClips_.push_back(state.clip);
        stateClips_.push_back(clip);
    }
    arms_ = {findArmChain(*skeleton_, Hand::Left), findArmChain(*skeleton_, Hand::Right)};
    pose_.setToRest(*skeleton_);
    fadeSource_.setToRest(*skeleton_);
    evaluatePose();
}

const std::vector<FiredEvent>& AnimationPlayer::update(float dt) {
    if (!enabled_) return noEvents_;
    // A pose is built from the machine and the goals alone, so one never read is never built.
    const std::vector<FiredEvent>& fired = machine_.update(dt);
    posed_ = false;
    return fired;
}

void AnimationPlayer::sampleState(int state, double normalizedTime, Pose& out) const {
    const int clip = stateClips_[static_cast<size_t>(state)];
    if (clip < 0) {
        out.setToRest(*skeleton_);
        return;
    }
    const bool looping = machine_.controller().states[static_cast<size_t>(state)].loop;
    clips_->clip(clip).sample(*skeleton_, phaseOf(normalizedTime, looping), out);
}

namespace {

// A goal the arm does not reach for leaves the pose as the clip has it.
bool inert(const HandGoal& goal) {
    // Adding the coordinates lets one test cover all three, since a NaN or infinity in any of them
    // makes the sum non-finite.
    return !(std::isfinite(goal.weight) && goal.weight > 0.0f &&
             std::isfinite(goal.position.x + goal.position.y + goal.position.z));
}

}  // namespace

// The animator hands its goals over before every update, mostly unchanged or out of reach.
void AnimationPlayer::setHandGoal(Hand hand, const HandGoal& goal) {
    HandGoal& held = goals_[index(hand)];
    const bool same = goal.position == held.position && goal.weight == held.weight;
    // Has to come before the goal is overwritten, so that settle still finds the old one in
    // goals_. Two inert goals count as equal because neither affects the pose.
    if (!same && !(inert(goal) && inert(held))) settle();
    held = goal;
}

void AnimationPlayer::evaluatePose() {
    evaluate();
}

void AnimationPlayer::evaluate() const {
    sampleState(machine_.currentState(), machine_.normalizedTime(), pose_);
    if (const std::optional<Fade>& fade = machine_.fade()) {
        sampleState(fade->fromState, fade->fromTime, fadeSource_);
        // The result goes back into pose_, so the current state must be sampled first; at weight
        // 0.25 the fade is a quarter of the way toward it.
        blendPoses(fadeSource_, pose_, fade->weight(), pose_);
    }
    computeModelPose(*skeleton_, pose_, model_);
    for (const Hand hand : {Hand::Left, Hand::Right}) {
        const std::optional<ArmChain>& arm = arms_[index(hand)];
        if (arm) applyHandGoal(*skeleton_, *arm, goals_[index(hand)], pose_, model_);
    }
    posed_ = true;
}

}  // namespace anim
