/*
 * Builds a ragdoll on an animated character and feeds it the animated pose before each physics
 * step. On awake, build lays out the muscles from the skeleton's rest pose, finds or creates an
 * object with a body and collider for each, and binds the bodies into one Ragdoll. From then on
 * PhysicsSystem calls prepareStep, which reads the target pose, rejoins the joints after a scale
 * change and updates the drives. Muscles, targets and ragdoll bones share one index order, that of
 * the layout. Until the ragdoll is bound, its weight setters do nothing and its getters return 0.
 */
#include "physics_scene/ragdoll_controller.hpp"

#include <cmath>

#include "anim/animator.hpp"
#include "anim/humanoid.hpp"
#include "engine/device.hpp"
#include "field_codecs.hpp"
#include "muscle_layout.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

namespace physics {
namespace {

// A bone's world pose from its model-space pose and the animated object's placement.
Pose bonePose(const anim::ModelPose& model, int bone, const glm::mat4& objectMatrix,
              const glm::quat& objectRotation) {
    // The position goes through the whole matrix, so the object's scale moves the bones apart. The
    // rotation uses only the object's rotation and is normalized to remove rounding from the
    // product.
    const auto at = static_cast<std::size_t>(bone);
    return {glm::vec3(objectMatrix * glm::vec4(model.positions[at], 1.0f)),
            glm::normalize(objectRotation * model.rotations[at])};
}

// A growth of a thousandth rebuilds the joints; smaller drifts are rounding.
bool scaleChanged(float built, float now) {
    // The limit is relative: built at 1.0, a scale of 1.002 counts as changed and 1.0005 does not.
    // The floor of 1e-6 keeps the limit above zero when the built scale is 0.
    return std::abs(now - built) > 1e-3f * std::max(std::abs(built), 1e-6f);
}

}  // namespace

void RagdollController::registerType(engine::Registry& registry) {
    registry.add<RagdollController>("RagdollController")
        .field("mode", &RagdollController::mode_)
        .field("pinWeight", &RagdollController::pinWeight_)
        .field("muscleWeight", &RagdollController::muscleWeight_)
        .field("muscles", &RagdollController::muscleNames_)
        .field("mass", &RagdollController::mass_)
        .field("animator", &RagdollController::animator_);
}

void RagdollController::awake() {
    system_ = device().findSystem<PhysicsSystem>();
    if (system_ == nullptr) {
        device().log().error("RagdollController on '{}' has no muscles: the device has no physics",
                             gameObject().name());
        return;
    }
    // An animator set in the field wins; otherwise the search goes from this object to its parents
    // and then to its children.
    if (!animator_) animator_ = getComponent<anim::Animator>();
    if (!animator_) animator_ = gameObject().getComponentInParent<anim::Animator>();
    if (!animator_) animator_ = getComponentInChildren<anim::Animator>(true);
    // Only a ragdoll that was bound joins the step.
    if (build()) system_->add(*this);
}

const engine::Transform& RagdollController::poseSource() const {
    return animator_ ? animator_->transform() : transform();
}

// Reuses a child already named after the bone, so a muscle can be set up by hand beforehand.
// `made` tells build whether it must assemble the object itself.
engine::GameObject& RagdollController::muscleObject(const std::string& boneName, bool& made) {
    made = false;
    if (engine::Transform* child = transform().find(boneName)) return child->gameObject();
    made = true;
    engine::GameObject& object = device().createObject(boneName, &transform());
    object.setLayer(gameObject().layer());
    object.setTag(gameObject().tag());
    return object;
}

bool RagdollController::build() {
    const anim::Skeleton* animated = animator_ ? animator_->skeleton() : nullptr;
    // The controller keeps its own copy of the skeleton, falling back to a humanoid one. Once this
    // is filled, setMuscleBones refuses changes, even if the build fails further down.
    skeleton_.emplace(animated != nullptr ? *animated : anim::makeHumanoidSkeleton());
    anim::Pose rest;
    rest.setToRest(*skeleton_);
    anim::computeModelPose(*skeleton_, rest, restModel_);
    std::string error;
    const std::vector<MuscleLayout> layout =
        layoutMuscles(*skeleton_, restModel_, muscleNames_, error);
    if (layout.empty()) {
        device().log().error("RagdollController on '{}' has no muscles: {}", gameObject().name(),
                             error);
        return false;
    }
    float volume = 0.0f;
    // The total mass is shared out by volume: with mass_ 70, a muscle of 0.02 in a total of 0.1
    // weighs 70 * 0.02 / 0.1 = 14.
    for (const MuscleLayout& m : layout) volume += m.volume;

    const engine::Transform& source = poseSource();
    const glm::mat4 matrix = source.localToWorldMatrix();
    const glm::quat rotation = source.rotation();
    RagdollDef def;
    def.mode = mode_;
    std::vector<BodyId> bodies;
    for (const MuscleLayout& m : layout) {
        const Pose bone = bonePose(restModel_, m.bone, matrix, rotation);
        bool made = false;
        engine::GameObject& object = muscleObject(m.name, made);
        // A new muscle is assembled inactive, so its parts start with their final settings.
        if (made) object.setActive(false);
        // Placed before ensureBody, which takes a new world body's starting pose from this
        // transform.
        object.transform().setPositionAndRotation(bone.position, bone.rotation);
        Rigidbody* body = object.getComponent<Rigidbody>();
        // A Rigidbody that is already there keeps its own mass and kinematic setting; only one
        // added here gets a share of the mass.
        if (body == nullptr) {
            body = &object.addComponent<Rigidbody>();
            body->setIsKinematic(mode_ != RagdollMode::Active);
            body->setMass(mass_ * m.volume / volume);
        }
        body->driven_ = true;
        Collider* collider = object.getComponent<Collider>();
        if (collider == nullptr) {
            auto& capsule = object.addComponent<CapsuleCollider>();
            capsule.setRadius(m.radius);
            capsule.setHeight(m.height);
            capsule.setDirection(m.direction);
            capsule.setCenter(m.center);
            collider = &capsule;
        }
        if (made) object.setActive(true);
        // Works whether or not activating the object has already created the world body.
        bodies.push_back(system_->ensureBody(*body));
        // Pushed in layout order together with the body and the bone definition, so index i means
        // the same muscle in all three lists and parent indices stay valid.
        muscles_.push_back(Slot{&object, body, collider, m.bone, m.parent});
        BoneDef boneDef;
        boneDef.parent = m.parent;
        boneDef.rest = bone;
        boneDef.jointRotation = m.jointRotation;
        def.bones.push_back(boneDef);
    }
    ragdoll_ = Ragdoll::bind(system_->world(), def, bodies, device().logger());
    if (!ragdoll_) {
        device().log().error("RagdollController on '{}': its muscles could not be joined",
                             gameObject().name());
        return false;
    }
    // Must follow the binding, because the per-muscle setters ignore calls while there is no
    // ragdoll.
    setPinWeightAll(pinWeight_);
    setMuscleWeightAll(muscleWeight_);
    builtScale_ = source.lossyScale().x;
    // readTarget writes by index and does not grow the list, so it is sized first.
    target_.resize(muscles_.size());
    readTarget();
    system_->deliverContacts();
    return true;
}

void RagdollController::onEnable() {
    // Back from an inactive spell: the character may be anywhere by now.
    if (!ragdoll_ || mode_ == RagdollMode::Disabled) return;
    // The target is refreshed before the snap, which would otherwise use the pose from before the
    // inactive spell.
    readTarget();
    ragdoll_->setTargetPose(target_);
    ragdoll_->snapToTarget();
}

void RagdollController::onDestroy() {
    // Leaves the step's list before the ragdoll is freed.
    if (system_ != nullptr) system_->remove(*this);
    ragdoll_.reset();
}

void RagdollController::setMode(RagdollMode mode) {
    if (mode == mode_) return;
    const bool wasOut = mode_ == RagdollMode::Disabled;
    mode_ = mode;
    // Before the build only the field changes; build passes it on in the definition.
    if (!ragdoll_) return;
    // No targets are read while Disabled, so the stored one may be old. It is renewed before the
    // mode changes, and the bodies snap to it once the new mode is in force.
    if (wasOut) {
        readTarget();
        ragdoll_->setTargetPose(target_);
    }
    ragdoll_->setMode(mode);
    if (wasOut) ragdoll_->snapToTarget();
    if (system_ != nullptr) system_->deliverContacts();
}

void RagdollController::setMuscleBones(std::vector<std::string> boneNames) {
    if (skeleton_) {
        device().log().warn("RagdollController on '{}': muscles are set before it wakes",
                            gameObject().name());
        return;
    }
    muscleNames_ = std::move(boneNames);
}

// Fills target_ with the world pose of each muscle's bone, from the animator if it has a pose and
// from the rest pose otherwise.
void RagdollController::readTarget() {
    const engine::Transform& source = poseSource();
    const anim::ModelPose* model = &restModel_;
    if (animator_) {
        const anim::ModelPose* animated = animator_->modelPose();
        // Muscles hold bone indices into this skeleton, so a pose with a different bone count is
        // passed over rather than indexed out of range.
        if (animated != nullptr && animated->positions.size() == restModel_.positions.size() &&
            animated->rotations.size() == restModel_.rotations.size()) {
            model = animated;
        }
    }
    const glm::mat4 matrix = source.localToWorldMatrix();
    const glm::quat rotation = source.rotation();
    for (std::size_t i = 0; i < muscles_.size(); ++i) {
        target_[i] = bonePose(*model, muscles_[i].bone, matrix, rotation);
    }
}

void RagdollController::prepareStep(float dt) {
    if (!ragdoll_ || mode_ == RagdollMode::Disabled) return;
    readTarget();
    ragdoll_->setTargetPose(target_);
    const float scale = poseSource().lossyScale().x;
    // Done after the new target is set, since the joints are rebuilt from that target. Only the x
    // scale is compared.
    if (scaleChanged(builtScale_, scale)) {
        ragdoll_->rejoinAtTarget();
        builtScale_ = scale;
    }
    ragdoll_->update(dt);
}

Muscle RagdollController::muscle(std::size_t index) const {
    if (index >= muscles_.size()) return {};
    const Slot& slot = muscles_[index];
    return Muscle{slot.object.get(), slot.rigidbody.get(), slot.collider.get(), slot.bone,
                  slot.parent};
}

// Returns -1 both for a name the skeleton does not know and for a bone that carries no muscle.
int RagdollController::muscleIndex(std::string_view boneName) const {
    if (!skeleton_) return -1;
    const int bone = skeleton_->findBone(boneName);
    for (std::size_t i = 0; i < muscles_.size(); ++i) {
        if (bone >= 0 && muscles_[i].bone == bone) return static_cast<int>(i);
    }
    return -1;
}

MusclePose RagdollController::musclePose(std::size_t index) const {
    if (index >= muscles_.size() || !ragdoll_) return {};
    MusclePose pose;
    pose.bone = ragdoll_->bonePose(index);
    const Collider* collider = muscles_[index].collider.get();
    // Without a collider, the bone's pose stands in for the shape's.
    pose.shape = collider != nullptr ? collider->worldPose() : pose.bone;
    return pose;
}

// True only for an Active ragdoll that is not pinned; fixedStep uses it to choose the number of
// solver passes.
bool RagdollController::limp() const {
    return ragdoll_ && ragdoll_->mode() == RagdollMode::Active && !ragdoll_->pinned();
}

float RagdollController::pinWeight(std::size_t muscle) const {
    return ragdoll_ ? ragdoll_->pinWeight(muscle) : 0.0f;
}

void RagdollController::setPinWeight(std::size_t muscle, float weight) {
    if (ragdoll_) ragdoll_->setPinWeight(muscle, weight);
}

float RagdollController::muscleWeight(std::size_t muscle) const {
    return ragdoll_ ? ragdoll_->muscleWeight(muscle) : 0.0f;
}

void RagdollController::setMuscleWeight(std::size_t muscle, float weight) {
    if (ragdoll_) ragdoll_->setMuscleWeight(muscle, weight);
}

// Changes the bound ragdoll only; the pinWeight_ field keeps its value.
void RagdollController::setPinWeightAll(float weight) {
    for (std::size_t i = 0; i < muscles_.size(); ++i) setPinWeight(i, weight);
}

void RagdollController::setMuscleWeightAll(float weight) {
    for (std::size_t i = 0; i < muscles_.size(); ++i) setMuscleWeight(i, weight);
}

}  // namespace physics
