/*
 * Connects a Rigidbody component to its body in the physics world. The fields hold the settings
 * until PhysicsSystem creates the world body; from then on most getters ask the world, while
 * setters write both the field and the world. The life-cycle methods pass enabling, disabling and
 * destruction on to the system, and without a system the component only stores values. Forces are
 * gathered as a pending velocity change instead of being applied at once.
 */
#include "physics_scene/rigidbody.hpp"

#include <cmath>

#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "placement.hpp"

namespace physics {
namespace {

bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

void Rigidbody::registerType(engine::Registry& registry) {
    registry.add<Rigidbody>("Rigidbody")
        .field("isKinematic", &Rigidbody::isKinematic_)
        .field("useGravity", &Rigidbody::useGravity_)
        .field("mass", &Rigidbody::mass_)
        .field("velocity", &Rigidbody::velocity_)
        .field("angularVelocity", &Rigidbody::angularVelocity_)
        .field("detectCollisions", &Rigidbody::detectCollisions_)
        .field("drag", &Rigidbody::drag_)
        .field("angularDrag", &Rigidbody::angularDrag_);
}

void Rigidbody::awake() {
    // Already set if a collider or a ragdoll asked the system for this body first.
    if (system_ == nullptr) system_ = device().findSystem<PhysicsSystem>();
    if (system_ == nullptr) {
        device().log().error("Rigidbody on '{}' will not move: the device has no physics system",
                             gameObject().name());
    }
}

void Rigidbody::onEnable() {
    if (system_ != nullptr) system_->enable(*this);
}

void Rigidbody::onDisable() {
    if (system_ != nullptr) system_->disable(*this);
}

void Rigidbody::onDestroy() {
    if (system_ != nullptr) system_->remove(*this);
}

bool Rigidbody::isKinematic() const {
    // Before the world body exists, the field is the only answer.
    if (system_ == nullptr || id_.isNull()) return isKinematic_;
    return system_->world().bodyType(id_) == BodyType::Kinematic;
}

void Rigidbody::setIsKinematic(bool kinematic) {
    isKinematic_ = kinematic;
    if (system_ == nullptr || id_.isNull()) return;
    system_->world().setBodyType(id_, kinematic ? BodyType::Kinematic : BodyType::Dynamic);
    // Either way the transform is where the body is now: a kinematic body stays put.
    synced_ = placement::objectPose(transform());
}

bool Rigidbody::useGravity() const {
    if (system_ == nullptr || id_.isNull()) return useGravity_;
    return system_->world().usesGravity(id_);
}

void Rigidbody::setUseGravity(bool useGravity) {
    useGravity_ = useGravity;
    if (system_ != nullptr) system_->world().setUseGravity(id_, useGravity);
}

float Rigidbody::mass() const {
    if (system_ == nullptr || id_.isNull()) return mass_;
    return system_->world().mass(id_);
}

void Rigidbody::setMass(float mass) {
    // The negated test refuses NaN as well as zero and negative values; the old mass stays, so
    // dividing by mass_ in addForce remains possible.
    if (!(mass > 0.0f) || !std::isfinite(mass)) return;
    mass_ = mass;
    if (system_ != nullptr) system_->world().setMass(id_, mass);
}

glm::vec3 Rigidbody::velocity() const {
    if (system_ == nullptr || id_.isNull()) return velocity_;
    return system_->world().linearVelocity(id_);
}

void Rigidbody::setVelocity(const glm::vec3& velocity) {
    // A single NaN or infinite component rejects the whole vector and keeps the old velocity.
    if (!isFinite(velocity)) return;
    velocity_ = velocity;
    if (system_ != nullptr) system_->world().setLinearVelocity(id_, velocity);
}

glm::vec3 Rigidbody::angularVelocity() const {
    if (system_ == nullptr || id_.isNull()) return angularVelocity_;
    return system_->world().angularVelocity(id_);
}

void Rigidbody::setAngularVelocity(const glm::vec3& velocity) {
    if (!isFinite(velocity)) return;
    angularVelocity_ = velocity;
    if (system_ != nullptr) system_->world().setAngularVelocity(id_, velocity);
}

// Turns each mode into a change of velocity and adds it up, so several calls between steps
// combine. Kinematic bodies ignore forces.
void Rigidbody::addForce(const glm::vec3& force, ForceMode mode) {
    if (!isFinite(force) || isKinematic()) return;
    // The length of one step, with 0.02 used when there is no system or its rate is 0.
    const float step =
        system_ != nullptr && system_->stepRate() > 0.0f ? 1.0f / system_->stepRate() : 0.02f;
    switch (mode) {
        case ForceMode::Force:
            // A force of 10 on a mass of 2 over a step of 0.02 adds 10 * 0.02 / 2 = 0.1; as an
            // Impulse the same 10 would add 5.
            pendingVelocity_ += force * (step / mass());
            break;
        case ForceMode::Acceleration:
            pendingVelocity_ += force * step;
            break;
        case ForceMode::Impulse:
            pendingVelocity_ += force / mass();
            break;
        case ForceMode::VelocityChange:
            pendingVelocity_ += force;
            break;
    }
}

void Rigidbody::setDetectCollisions(bool detect) {
    // An unchanged value returns early and spares switching every attached collider and delivering
    // contacts.
    if (detect == detectCollisions_) return;
    detectCollisions_ = detect;
    if (system_ != nullptr) system_->refreshCollisions(*this);
}

Pose Rigidbody::pose() const {
    // Without a valid world body, the transform is the best known placement.
    if (system_ == nullptr || !system_->world().isValid(id_)) {
        return placement::objectPose(transform());
    }
    return system_->world().bodyPose(id_);
}

}  // namespace physics
