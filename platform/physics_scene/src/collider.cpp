/*
 * Ties a collider component to the device's physics system. Lifecycle calls are passed on to it,
 * and a changed setting is kept in the component first, then sent to the world directly, through a
 * rebuild, or at a later placement. Without a system these calls still update the component but
 * reach no world.
 */
#include "physics_scene/collider.hpp"

#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "placement.hpp"

namespace physics {

void Collider::awake() {
    if (system_ == nullptr) system_ = device().findSystem<PhysicsSystem>();
    if (system_ == nullptr) {
        device().log().error("Collider on '{}' touches nothing: the device has no physics system",
                             gameObject().name());
    }
    // Comes after the system lookup, so an onDisable set off by this already has the system to
    // talk to.
    if (!enabledInData_) setEnabled(false);
}

void Collider::onEnable() {
    if (system_ != nullptr) system_->enable(*this);
}

void Collider::onDisable() {
    if (system_ != nullptr) system_->disable(*this);
}

void Collider::onDestroy() {
    if (system_ != nullptr) system_->remove(*this);
}

void Collider::setIsTrigger(bool isTrigger) {
    if (isTrigger == isTrigger_) return;
    isTrigger_ = isTrigger;
    if (system_ != nullptr && !id_.isNull()) system_->rebuild(*this);
}

void Collider::setCenter(const glm::vec3& center) {
    center_ = center;
    shapeChanged();
}

void Collider::setContactGroups(const ContactGroups& groups) {
    if (groups == groups_) return;
    groups_ = groups;
    if (system_ != nullptr && !id_.isNull()) system_->world().setContactGroups(id_, groups);
}

void Collider::setIgnoresSolids(bool ignores) {
    if (ignores == ignoresSolids_) return;
    ignoresSolids_ = ignores;
    if (system_ != nullptr && !id_.isNull()) system_->world().setIgnoresSolids(id_, ignores);
}

// Only records the wish: clearing partnerTold_ makes tellOnlyPartner send the id at the next
// placement, even if it equals the last one sent.
void Collider::setOnlyPartner(const Collider* partner) {
    exclusive_ = true;
    onlyPartner_.reset(partner);
    partnerTold_ = false;
}

// Until the world holds the collider, the pose is worked out from the transform, scale and centre
// instead.
Pose Collider::worldPose() const {
    if (system_ != nullptr && system_->world().isValid(id_)) {
        return system_->world().colliderWorldPose(id_);
    }
    return placement::shapeFrame(placement::objectPose(transform()), transform().lossyScale(),
                                 center_, axisRotation());
}

glm::quat Collider::axisRotation() const {
    return glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
}

}  // namespace physics
