/*
 * Builds a skeleton of bodies joined child to parent and keeps it on or near a target pose.
 * create() makes its own bodies and bind() takes over existing ones, both after checking the
 * definition. setTargetPose() turns bone poses into body targets; update() then places Kinematic
 * bodies on them, steers Active ones with springs and leaves Disabled ones alone. drive() moves
 * nothing itself but sets velocities for the world's step to act on. The world is used up to the
 * destructor, so it must outlive the ragdoll.
 */
#include "physics/ragdoll.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "finite_checks.hpp"
#include "muscle_drive.hpp"
#include "physics/world.hpp"

namespace physics {
namespace {

// Why the skeleton cannot be built, or empty when it can.
std::string skeletonError(const RagdollDef& def) {
    if (def.bones.empty()) return "a ragdoll needs at least one bone";
    if (!isValidLayer(def.layer)) return "ragdoll layer out of range";
    for (std::size_t i = 0; i < def.bones.size(); ++i) {
        const BoneDef& bone = def.bones[i];
        const bool root = i == 0;
        if (root != (bone.parent == -1)) return "bone 0, and only bone 0, must be the root";
        // With parents listed first, the parent's body already exists when the constructor joins a
        // child to it, and the skeleton cannot contain a loop.
        if (!root && (bone.parent < 0 || static_cast<std::size_t>(bone.parent) >= i)) {
            return "bone " + std::to_string(i) + " must have an earlier bone as parent";
        }
        if (std::holds_alternative<MeshShape>(bone.shape)) return "a mesh cannot be a muscle";
        // The negated comparison also refuses a NaN mass, which `bone.mass <= 0.0f` would let
        // through.
        if (!(bone.mass > 0.0f) || !isFinite(bone.rest) || !isFinite(bone.shapeOffset)) {
            return "bone " + std::to_string(i) + " needs a mass above 0 and finite poses";
        }
    }
    return {};
}

// The collider a muscle is known by: its first solid one, else its first.
ColliderId firstSolidCollider(const World& world, BodyId body) {
    const std::vector<ColliderId>& colliders = world.bodyColliders(body);
    for (ColliderId c : colliders) {
        if (!world.isTrigger(c)) return c;
    }
    return colliders.empty() ? ColliderId{} : colliders.front();
}

float clampWeight(float w) {
    // NaN and infinity become 0, not 1, so a broken weight switches the drive off; 1.5 becomes 1.
    return std::isfinite(w) ? std::clamp(w, 0.0f, 1.0f) : 0.0f;
}

}  // namespace

std::unique_ptr<Ragdoll> Ragdoll::create(World& world, const RagdollDef& def,
                                         const std::shared_ptr<spdlog::logger>& logger) {
    if (std::string why = skeletonError(def); !why.empty()) {
        if (logger) logger->warn("physics: ragdoll not created: {}", why);
        return nullptr;
    }
    std::unique_ptr<Ragdoll> ragdoll(new Ragdoll(world, def, {}));
    const auto incomplete = [](const Muscle& m) { return m.body.isNull() || m.collider.isNull(); };
    // A null id marks a body or collider that could not be made. Returning drops the ragdoll, and
    // its destructor destroys the bodies that were.
    if (std::any_of(ragdoll->muscles_.begin(), ragdoll->muscles_.end(), incomplete)) {
        if (logger) logger->warn("physics: ragdoll not created: a muscle shape is invalid");
        return nullptr;
    }
    return ragdoll;
}

std::unique_ptr<Ragdoll> Ragdoll::bind(World& world, const RagdollDef& def,
                                       std::span<const BodyId> bodies,
                                       const std::shared_ptr<spdlog::logger>& logger) {
    std::string why = skeletonError(def);
    if (why.empty() && bodies.size() != def.bones.size()) why = "one body per bone is needed";
    if (why.empty() &&
        !std::all_of(bodies.begin(), bodies.end(), [&](BodyId b) { return world.isValid(b); })) {
        why = "a muscle body is gone";
    }
    // Sorting brings repeated ids side by side. It works on a copy because the caller's order says
    // which body belongs to which bone.
    std::vector<BodyId> sorted(bodies.begin(), bodies.end());
    std::sort(sorted.begin(), sorted.end());
    if (why.empty() && std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
        why = "two bones share a body";
    }
    if (!why.empty()) {
        if (logger) logger->warn("physics: ragdoll not bound: {}", why);
        return nullptr;
    }
    // The span cannot be empty here, since it matches a non-empty bone list; the constructor would
    // take an empty one as an order to create bodies.
    return std::unique_ptr<Ragdoll>(new Ragdoll(world, def, bodies));
}

Ragdoll::Ragdoll(World& world, const RagdollDef& def, std::span<const BodyId> bound)
    : world_(&world),
      ownsBodies_(bound.empty()),
      mode_(def.mode),
      pinStrength_(def.pinStrength),
      muscleStrength_(def.muscleStrength),
      dampingRatio_(def.dampingRatio) {
    muscles_.reserve(def.bones.size());
    for (std::size_t i = 0; i < def.bones.size(); ++i) {
        const BoneDef& bone = def.bones[i];
        Muscle m;
        m.parent = bone.parent;
        m.shapeOffset = bone.shapeOffset;
        m.mass = bone.mass;
        // A target is the pose of the body, not of the bone: the bone's pose times the shape
        // offset. bonePose() takes the offset off again.
        m.target = bone.rest * bone.shapeOffset;
        m.jointRotation = bone.jointRotation;
        m.swingSpan1 = bone.swingSpan1;
        m.swingSpan2 = bone.swingSpan2;
        m.twistSpan = bone.twistSpan;
        if (ownsBodies_) {
            BodyDef body;
            body.type = mode_ == RagdollMode::Active ? BodyType::Dynamic : BodyType::Kinematic;
            body.enabled = mode_ != RagdollMode::Disabled;
            body.pose = m.target;
            body.mass = bone.mass;
            body.userData = def.userData;
            m.body = world.createBody(body);
            ColliderDef collider;
            collider.shape = bone.shape;
            collider.body = m.body;
            collider.layer = def.layer;
            collider.userData = def.userData;
            m.collider = world.createCollider(collider);
        } else {
            m.body = bound[i];
            // The body's real mass replaces the one in the definition, because drive() shares out
            // reactions by it.
            m.mass = world.mass(m.body);
            m.collider = firstSolidCollider(world, m.body);
            // The body goes to its rest pose before join(), whose frame is computed from that same
            // pose, and it loses the speed it had before.
            world.setBodyPose(m.body, m.target);
            world.setLinearVelocity(m.body, glm::vec3{0.0f});
            world.setAngularVelocity(m.body, glm::vec3{0.0f});
        }
        // Stored before joining: join() looks up the muscle and its parent in muscles_ and writes
        // the joint id there, not into the local copy.
        muscles_.push_back(m);
        if (bone.parent >= 0) join(i, bone.rest);
    }
    // Created bodies already got their type and enabled state from the mode; bound ones arrive in
    // whatever state they had.
    if (!ownsBodies_) applyMode();
}

Ragdoll::~Ragdoll() {
    for (const Muscle& m : muscles_) {
        if (ownsBodies_) {
            world_->destroyBody(m.body);
        } else {
            // Bound bodies outlive the ragdoll and lose only the joints it added.
            world_->destroyJoint(m.joint);
        }
    }
}

Pose Ragdoll::jointFrame(const Muscle& m, const Pose& bone) {
    // The joint sits at the bone's origin, which the shape offset may set apart from the body's
    // own.
    return Pose{bone.position, bone.rotation * m.jointRotation};
}

void Ragdoll::join(std::size_t muscle, const Pose& bone) {
    Muscle& m = muscles_[muscle];
    JointDef joint;
    joint.parent = muscles_[static_cast<std::size_t>(m.parent)].body;
    joint.child = m.body;
    joint.frame = jointFrame(m, bone);
    joint.swingSpan1 = m.swingSpan1;
    joint.swingSpan2 = m.swingSpan2;
    joint.twistSpan = m.twistSpan;
    m.joint = world_->createJoint(joint);
}

void Ragdoll::setMode(RagdollMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    applyMode();
}

void Ragdoll::applyMode() {
    for (const Muscle& m : muscles_) {
        world_->setBodyEnabled(m.body, mode_ != RagdollMode::Disabled);
        // A disabled body keeps its old type; the right one is set when another mode is applied.
        if (mode_ == RagdollMode::Disabled) continue;
        world_->setBodyType(m.body,
                            mode_ == RagdollMode::Active ? BodyType::Dynamic : BodyType::Kinematic);
    }
    // Done at once, so the bodies do not wait for the next update() to reach the target.
    if (mode_ == RagdollMode::Kinematic) placeOnTarget();
}

float Ragdoll::pinWeight(std::size_t muscle) const {
    return muscle < muscles_.size() ? muscles_[muscle].pinWeight : 0.0f;
}

void Ragdoll::setPinWeight(std::size_t muscle, float weight) {
    if (muscle < muscles_.size()) muscles_[muscle].pinWeight = clampWeight(weight);
}

float Ragdoll::muscleWeight(std::size_t muscle) const {
    return muscle < muscles_.size() ? muscles_[muscle].muscleWeight : 0.0f;
}

void Ragdoll::setMuscleWeight(std::size_t muscle, float weight) {
    if (muscle < muscles_.size()) muscles_[muscle].muscleWeight = clampWeight(weight);
}

bool Ragdoll::setTargetPose(std::span<const Pose> bones) {
    if (bones.size() != muscles_.size()) return false;
    // Checked in full before the loop below writes, so a refused pose leaves the old targets
    // whole.
    if (!std::all_of(bones.begin(), bones.end(), [](const Pose& p) { return isFinite(p); }))
        return false;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        muscles_[i].target = bones[i] * muscles_[i].shapeOffset;
    }
    measureTargetVelocity();
    return true;
}

// The pins chase a moving target; without its velocity they trail a walking character by
// the spring's lag. The velocity is measured over the simulated time between target updates
// (frames and physics steps need not match), and a jump faster than any run is a teleport.
void Ragdoll::measureTargetVelocity() {
    constexpr float kFastestRun = 20.0f;
    // The first target only sets a starting point, as there is nothing yet to measure a velocity
    // from.
    if (!targetMeasured_) {
        for (Muscle& m : muscles_) m.measuredFrom = m.target.position;
        targetMeasured_ = true;
        sinceTargetMeasured_ = 0.0f;
        return;
    }
    // With no simulated time since the last measurement, the old velocity and starting point stay.
    // The next one then spans both moves, and nothing is divided by zero.
    if (sinceTargetMeasured_ <= 0.0f) return;
    for (Muscle& m : muscles_) {
        // A move of 0.1 in 0.02 s gives 5 and is kept; a move of 1 in the same time gives 50,
        // above the limit of 20, and counts as standing still.
        const glm::vec3 v = (m.target.position - m.measuredFrom) / sinceTargetMeasured_;
        m.targetVelocity = glm::length(v) > kFastestRun ? glm::vec3(0.0f) : v;
        m.measuredFrom = m.target.position;
    }
    sinceTargetMeasured_ = 0.0f;
}

void Ragdoll::update(float dt) {
    // Only driven muscles use the target's velocity; measure it afresh once driving resumes.
    if (mode_ != RagdollMode::Active) targetMeasured_ = false;
    if (mode_ == RagdollMode::Kinematic) placeOnTarget();
    if (mode_ == RagdollMode::Active && dt > 0.0f) drive(dt);
}

void Ragdoll::placeOnTarget() {
    for (const Muscle& m : muscles_) world_->setBodyPose(m.body, m.target);
}

// Unlike placeOnTarget(), this also clears the velocities, so no speed from before the jump
// carries on.
void Ragdoll::snapToTarget() {
    for (const Muscle& m : muscles_) {
        world_->setBodyPose(m.body, m.target);
        world_->setLinearVelocity(m.body, glm::vec3{0.0f});
        world_->setAngularVelocity(m.body, glm::vec3{0.0f});
    }
}

// The joints are moved, not remade: remaking one re-enters both bodies into the broadphase, and
// a growing character rejoins often.
void Ragdoll::rejoinAtTarget() {
    // The bodies must stand on their targets first, because the joint frames below are worked out
    // from those poses.
    snapToTarget();
    for (std::size_t i = 0; i < muscles_.size(); ++i) {
        const Muscle& m = muscles_[i];
        if (m.parent < 0) continue;
        // Undoes the shape offset that setTargetPose() multiplied in, giving the bone's pose back.
        const Pose bone = m.target * m.shapeOffset.inverse();
        if (world_->isValid(m.joint)) {
            world_->setJointFrame(m.joint, jointFrame(m, bone));
        } else {
            // The joint is no longer valid, so a new one is made.
            join(i, bone);
        }
    }
}

void Ragdoll::drive(float dt) {
    // Counts only time that was driven; measureTargetVelocity() divides by it and resets it.
    sinceTargetMeasured_ += dt;
    const std::size_t n = muscles_.size();
    // Kept between steps: a step allocates nothing.
    std::vector<Pose>& pose = scratchPose_;
    std::vector<glm::vec3>& linear = scratchLinear_;
    std::vector<glm::vec3>& angular = scratchAngular_;
    pose.resize(n);
    linear.resize(n);
    angular.resize(n);
    // Velocities are read once, changed in the arrays and written back at the end, because a
    // muscle's own result is changed again by the reactions of its children.
    for (std::size_t i = 0; i < n; ++i) {
        pose[i] = world_->bodyPose(muscles_[i].body);
        linear[i] = world_->linearVelocity(muscles_[i].body);
        angular[i] = world_->angularVelocity(muscles_[i].body);
    }
    const glm::vec3 gravity = world_->gravity();
    for (std::size_t i = 0; i < n; ++i) {
        const Muscle& m = muscles_[i];
        const float pin = pinStrength_ * m.pinWeight;
        if (pin > 0.0f) {
            // Gravity is cancelled in proportion to the pin, so a fully pinned muscle holds its
            // place instead of sagging below it.
            const glm::vec3 carried = m.targetVelocity * m.pinWeight;
            // The spring works relative to the carried velocity, which is taken off before and
            // added back after. A muscle already on its target and moving with it at 3, fully
            // pinned, shows the spring 0 and keeps its 3; without this the damping would slow it.
            linear[i] =
                drive::springVelocity(linear[i] - carried, m.target.position - pose[i].position,
                                      pin, dampingRatio_, dt) +
                carried - gravity * (dt * m.pinWeight);
            angular[i] = drive::springVelocity(
                angular[i], drive::rotationError(m.target.rotation, pose[i].rotation), pin,
                dampingRatio_, dt);
        }
        const float strength = muscleStrength_ * m.muscleWeight;
        if (m.parent < 0 || strength <= 0.0f) continue;
        const auto p = static_cast<std::size_t>(m.parent);
        // The joint is driven toward the target's rotation relative to the parent; the parent
        // takes the reaction, shared out by mass.
        const glm::quat local = glm::inverse(muscles_[p].target.rotation) * m.target.rotation;
        // Measured from where the parent is now, not from its target, so a limb keeps its bend
        // even when the body it hangs on has fallen over.
        const glm::vec3 error = drive::rotationError(pose[p].rotation * local, pose[i].rotation);
        // Both velocities already include what earlier muscles did in this loop, so the order of
        // the muscles affects the result.
        const glm::vec3 relative = angular[i] - angular[p];
        const glm::vec3 change =
            drive::springVelocity(relative, error, strength, dampingRatio_, dt) - relative;
        // With a child of mass 1 and a parent of mass 3, the child takes 3/4 of the change and the
        // parent 1/4 the other way. Their relative velocity changes by the full amount, while the
        // mass-weighted sum stays the same: 1 * 0.75 - 3 * 0.25 = 0.
        const float total = m.mass + muscles_[p].mass;
        angular[i] += change * (muscles_[p].mass / total);
        angular[p] -= change * (m.mass / total);
    }
    for (std::size_t i = 0; i < n; ++i) {
        world_->setLinearVelocity(muscles_[i].body, linear[i]);
        world_->setAngularVelocity(muscles_[i].body, angular[i]);
    }
}

Pose Ragdoll::bonePose(std::size_t muscle) const {
    // An index out of range gives a default pose, just as the id getters below give a null id.
    if (muscle >= muscles_.size()) return Pose{};
    return world_->bodyPose(muscles_[muscle].body) * muscles_[muscle].shapeOffset.inverse();
}

BodyId Ragdoll::muscleBody(std::size_t muscle) const {
    return muscle < muscles_.size() ? muscles_[muscle].body : BodyId{};
}

ColliderId Ragdoll::muscleCollider(std::size_t muscle) const {
    return muscle < muscles_.size() ? muscles_[muscle].collider : ColliderId{};
}

}  // namespace physics
