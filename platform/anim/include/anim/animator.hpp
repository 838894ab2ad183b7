#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/animation_player.hpp"
#include "anim/hand_ik.hpp"
#include "engine/component.hpp"

namespace anim {

// The animator of a scene object: plays the controller named in its scene data on the humanoid
// skeleton, once per frame between the frame ticks and the late ticks (AnimationSystem), and
// calls each animation event's method on the object's components once all animators of the
// frame have advanced. A disabled animator holds its pose and fires nothing.
//
// Parameter setters and getters quietly ignore names the controller lacks (after one warning
// per name); without a usable controller the animator is inert and its state name is empty.
class Animator : public engine::Component {
  public:
    // Scene data: the controller's file name in data/controllers, without ".json".
    std::string controller;

    void awake() override;
    // Switches to another controller at run time; parameters start from their defaults.
    void bindController(std::string_view name);
    bool isBound() const { return player_.has_value(); }

    void setFloat(std::string_view name, float value);
    void setBool(std::string_view name, bool value);
    void setInteger(std::string_view name, int value);
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    float getFloat(std::string_view name) const;
    bool getBool(std::string_view name) const;
    int getInteger(std::string_view name) const;

    // Layer 0 playback.
    std::string_view currentStateName() const;
    bool isInState(std::string_view name) const { return isBound() && currentStateName() == name; }
    double normalizedTime() const;
    void play(std::string_view stateName);

    // Hand goals in world space, applied after the clip on every evaluation; weight 0 (the
    // default) leaves the animated arm as it is.
    void setIKPosition(Hand hand, const glm::vec3& world) { ikPosition_[side(hand)] = world; }
    void setIKPositionWeight(Hand hand, float weight) { ikWeight_[side(hand)] = weight; }
    const glm::vec3& ikPosition(Hand hand) const { return ikPosition_[side(hand)]; }
    float ikPositionWeight(Hand hand) const { return ikWeight_[side(hand)]; }

    // The evaluated pose, for the ragdoll and the renderer. Bone world values follow the
    // object's current transform; an unknown bone reads as the object's own placement.
    const Skeleton* skeleton() const;
    const ModelPose* modelPose() const;
    int findBone(std::string_view name) const;
    glm::mat4 boneWorldMatrix(int bone) const;
    glm::vec3 boneWorldPosition(int bone) const;
    glm::quat boneWorldRotation(int bone) const;

    // Called by AnimationSystem: advances playback by dt and returns the events met.
    const std::vector<FiredEvent>& advance(float dt);
    const AnimationPlayer* player() const { return player_ ? &*player_ : nullptr; }

  private:
    static size_t side(Hand hand) { return hand == Hand::Left ? 0 : 1; }
    bool known(bool found, std::string_view name) const;
    void applyHandGoals();

    std::optional<AnimationPlayer> player_;
    std::array<glm::vec3, 2> ikPosition_{glm::vec3(0.0f), glm::vec3(0.0f)};
    std::array<float, 2> ikWeight_{0.0f, 0.0f};
    mutable std::vector<std::string> warnedNames_;
    std::vector<FiredEvent> noEvents_;
};

}  // namespace anim
