/*
 * Connects a game object to its animation player: awake registers with the animation system and
 * binds the named controller, after which the system calls advance once per frame. player_ is
 * empty while no controller is bound; setters then do nothing and getters return neutral values
 * such as 0, false or an empty name. Bone queries combine the object's transform with the player's
 * model-space pose, and hand goals travel the other way, from world into model space.
 */
#include "anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "anim/animation_assets.hpp"
#include "anim/animation_system.hpp"
#include "engine/device.hpp"
#include "engine/game_object.hpp"

namespace anim {

void Animator::awake() {
    if (auto* system = device().findSystem<AnimationSystem>()) {
        system->add(*this);
    } else {
        device().log().error("Animator on '{}' will not play: the device has no animation system",
                             gameObject().name());
    }
    bindController(controller);
}

void Animator::bindController(std::string_view name) {
    // awake passes a view of this same string, so a separate copy is made before the member is
    // replaced.
    controller = std::string(name);
    // The old player goes first, so an empty name or a failed load leaves the animator unbound
    // instead of playing the previous controller.
    player_.reset();
    if (controller.empty()) {
        device().log().error("Animator on '{}' names no controller", gameObject().name());
        return;
    }
    AnimationAssets& assets = device().state<AnimationAssets>();
    std::shared_ptr<const ControllerDef> def = assets.controller(controller);
    if (!def) return;  // the assets logged why
    player_.emplace(std::move(def), assets.skeleton(), assets.clips());
}

// Passes on whether a setter found its parameter, and warns on a miss. A name already in
// warnedNames_ is not logged again, which keeps a setter called every frame from flooding the log.
bool Animator::known(bool found, std::string_view name) const {
    if (found || !isBound()) return found;
    const bool warned =
        std::find(warnedNames_.begin(), warnedNames_.end(), name) != warnedNames_.end();
    if (!warned) {
        warnedNames_.emplace_back(name);
        device().log().warn("Animator on '{}': controller '{}' has no such parameter '{}'",
                            gameObject().name(), controller, name);
    }
    return false;
}

void Animator::setFloat(std::string_view name, float value) {
    if (player_) known(player_->machine().setFloat(name, value), name);
}

void Animator::setBool(std::string_view name, bool value) {
    if (player_) known(player_->machine().setBool(name, value), name);
}

void Animator::setInteger(std::string_view name, int value) {
    if (player_) known(player_->machine().setInteger(name, value), name);
}

void Animator::setTrigger(std::string_view name) {
    if (player_) known(player_->machine().setTrigger(name), name);
}

void Animator::resetTrigger(std::string_view name) {
    if (player_) known(player_->machine().resetTrigger(name), name);
}

float Animator::getFloat(std::string_view name) const {
    return player_ ? player_->machine().getFloat(name) : 0.0f;
}

bool Animator::getBool(std::string_view name) const {
    return player_ ? player_->machine().getBool(name) : false;
}

int Animator::getInteger(std::string_view name) const {
    return player_ ? player_->machine().getInteger(name) : 0;
}

std::string_view Animator::currentStateName() const {
    return player_ ? std::string_view(player_->machine().currentStateName()) : std::string_view();
}

double Animator::normalizedTime() const {
    return player_ ? player_->machine().normalizedTime() : 0.0;
}

void Animator::play(std::string_view stateName) {
    if (!player_) return;
    if (!player_->machine().play(stateName)) {
        device().log().warn("Animator on '{}': controller '{}' has no state '{}'",
                            gameObject().name(), controller, stateName);
        return;
    }
    // The pose is rebuilt at once with up-to-date hand goals, so bone queries right after play see
    // the new state without waiting for the next advance.
    applyHandGoals();
    player_->evaluatePose();
}

const Skeleton* Animator::skeleton() const {
    return player_ ? &player_->skeleton() : nullptr;
}

const ModelPose* Animator::modelPose() const {
    return player_ ? &player_->modelPose() : nullptr;
}

int Animator::findBone(std::string_view name) const {
    return player_ ? player_->skeleton().findBone(name) : -1;
}

glm::mat4 Animator::boneWorldMatrix(int bone) const {
    const glm::mat4 object = transform().localToWorldMatrix();
    // A bad index, including the -1 findBone gives for an unknown name, falls back to the object's
    // own matrix, so something attached to a missing bone sits at the object's origin.
    if (!player_ || bone < 0 || bone >= player_->skeleton().boneCount()) return object;
    return object * player_->modelPose().boneMatrix(bone);
}

glm::vec3 Animator::boneWorldPosition(int bone) const {
    // Column 3 of the matrix holds its translation.
    return glm::vec3(boneWorldMatrix(bone)[3]);
}

glm::quat Animator::boneWorldRotation(int bone) const {
    if (!player_ || bone < 0 || bone >= player_->skeleton().boneCount()) {
        return transform().rotation();
    }
    // Composed from the rotations directly, because the matrix may also carry scale. The object's
    // rotation stands on the left, as the bone's is relative to it.
    return transform().rotation() * player_->modelPose().rotations[static_cast<size_t>(bone)];
}

// A hand that reaches for nothing (weight 0, the usual case) needs no goal in model space: the
// player ignores the position of such a goal.
void Animator::applyHandGoals() {
    for (const Hand hand : {Hand::Left, Hand::Right}) {
        const size_t i = side(hand);
        const bool reaches = std::isfinite(ikWeight_[i]) && ikWeight_[i] > 0.0f;
        // The goal is converted again before each update, so a hand stays on its world point while
        // the object moves or turns.
        const glm::vec3 model =
            reaches ? transform().inverseTransformPoint(ikPosition_[i]) : glm::vec3(0.0f);
        // A non-finite weight is handed on unchanged; the player treats such a goal as inert.
        player_->setHandGoal(hand, HandGoal{model, ikWeight_[i]});
    }
}

const std::vector<FiredEvent>& Animator::advance(float dt) {
    // While disabled or unbound, time stands still and no events come out, and playback later
    // resumes from the same point.
    if (!player_ || !isActiveAndEnabled()) return noEvents_;
    applyHandGoals();
    return player_->update(dt);
}

}  // namespace anim
