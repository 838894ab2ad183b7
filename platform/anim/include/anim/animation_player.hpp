#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "anim/clip.hpp"
#include "anim/controller.hpp"
#include "anim/hand_ik.hpp"
#include "anim/pose.hpp"
#include "anim/skeleton.hpp"
#include "anim/state_machine.hpp"

namespace anim {

// One animated character: its controller's state machine, the pose that the current state's
// clip (cross-faded during transitions) gives its skeleton, and hand goals laid over that pose.
// The controller, skeleton and clips are shared, immutable, between all characters using them.
class AnimationPlayer {
  public:
    AnimationPlayer(std::shared_ptr<const ControllerDef> controller,
                    std::shared_ptr<const Skeleton> skeleton, std::shared_ptr<const ClipSet> clips);

    // Changing the machine by hand settles the pose of the last update first.
    StateMachine& machine() {
        settle();
        return machine_;
    }
    const StateMachine& machine() const { return machine_; }
    const Skeleton& skeleton() const { return *skeleton_; }

    // A disabled player keeps its parameters, state and pose; updates do nothing.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // Goals are in model space; a skeleton without the named arm ignores them.
    void setHandGoal(Hand hand, const HandGoal& goal);
    const HandGoal& handGoal(Hand hand) const { return goals_[index(hand)]; }

    // Advances the state machine by dt; the pose follows. Returns the events met, valid until
    // the next update.
    const std::vector<FiredEvent>& update(float dt);

    // Rebuilds the pose from the machine's current playback now.
    void evaluatePose();

    // The pose of the last update, built when first asked for: most characters' poses are
    // read only when they are drawn.
    const Pose& pose() const {
        settle();
        return pose_;
    }
    const ModelPose& modelPose() const {
        settle();
        return model_;
    }

    // Clip names of the controller's states that the clip set lacks; those states hold the
    // rest pose.
    const std::vector<std::string>& unboundClips() const { return unboundClips_; }

  private:
    static size_t index(Hand hand) { return hand == Hand::Left ? 0 : 1; }
    void sampleState(int state, double normalizedTime, Pose& out) const;
    void settle() const {
        if (!posed_) evaluate();
    }
    void evaluate() const;

    std::shared_ptr<const Skeleton> skeleton_;
    std::shared_ptr<const ClipSet> clips_;
    StateMachine machine_;
    std::vector<int> stateClips_;  // clip index per state, -1 for the rest pose
    std::vector<std::string> unboundClips_;
    std::array<std::optional<ArmChain>, 2> arms_;
    std::array<HandGoal, 2> goals_;
    bool enabled_ = true;
    // Built from the machine and the goals as they stood at the last update.
    mutable bool posed_ = false;
    mutable Pose pose_;
    mutable Pose fadeSource_;
    mutable ModelPose model_;
    std::vector<FiredEvent> noEvents_;
};

}  // namespace anim
