#pragma once

#include <vector>

#include <cstdint>

#include <glm/vec3.hpp>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "physics/collider_def.hpp"
#include "physics/ids.hpp"
#include "physics/pose.hpp"
#include "physics/shape.hpp"

namespace physics {

class PhysicsSystem;
class Rigidbody;

// Base of the collider components. A collider belongs to the nearest Rigidbody on its own
// object or above it, and moves with that body; without one it is static, though it still
// follows its transform when something moves it. Its layer is its object's layer, its size
// follows the object's scale.
//
// Contacts go to the components of the collider's object and, when the body sits higher up,
// of the body's object too: trigger enter / stay (every physics step) / exit, and collision
// enter for touches that involve a dynamic body. Every enter is matched by one exit, also when
// a collider is disabled, deactivated or destroyed while touching: the exit comes at once (for
// destruction, at the end of the frame) and reaches both sides, the one going away included.
// Components receive contacts whether or not they are enabled. Handlers run between physics
// steps and may change, disable or destroy anything.
//
// Data fields: "isTrigger", "center" (in the object's space), "enabled".
class Collider : public engine::Component {
  public:
    [[nodiscard]] bool isTrigger() const { return isTrigger_; }
    // Rebuilds the collider: its contacts end and begin again as the new kind.
    void setIsTrigger(bool isTrigger);
    [[nodiscard]] const glm::vec3& center() const { return center_; }
    void setCenter(const glm::vec3& center);

    // The body this collider moves with; null for a static collider or before it is enabled.
    [[nodiscard]] Rigidbody* attachedRigidbody() const { return attached_; }
    // The world collider; null while the component has never been enabled.
    [[nodiscard]] ColliderId id() const { return id_; }
    // Where the shape sits in the world (a capsule's axis along the pose's Y), as of the last
    // physics step or placement.
    [[nodiscard]] Pose worldPose() const;
    // The contact groups that refine the layers (see ContactGroups). A change takes effect at
    // the next physics step: contacts it forbids end, those it allows begin.
    [[nodiscard]] const ContactGroups& contactGroups() const { return groups_; }
    void setContactGroups(const ContactGroups& groups);
    // A trigger that ignores solids touches other triggers only; like a group, from the next
    // physics step on.
    [[nodiscard]] bool ignoresSolids() const { return ignoresSolids_; }
    void setIgnoresSolids(bool ignores);

    // From the next physics step on, touches `partner` alone, and nothing while `partner` is
    // null, gone or switched off: a sensor meant for one collider (a walker's own waypoint, say)
    // is never tested against the crowd around it. Lasts whatever becomes of either world
    // collider.
    void setOnlyPartner(const Collider* partner);

    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    // The shape at the given scale of the object, and the rotation of its axis in the object's
    // space. The world refuses, with a log line, shapes that cannot be built.
    [[nodiscard]] virtual Shape scaledShape(const glm::vec3& scale) const = 0;
    [[nodiscard]] virtual glm::quat axisRotation() const;

    // One transform's local placement, as the PhysicsSystem last placed the collider under it.
    struct PlacedLink {
        const engine::Transform* transform = nullptr;
        glm::vec3 position{0.0f};
        glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
        glm::vec3 scale{1.0f};
    };

  protected:
    // Called by the shape setters: the world collider is reshaped at the next physics step.
    void shapeChanged() { shapeDirty_ = true; }

    // The fields every collider type shares, for the type registrations.
    template <class T, class B>
    static void addCommonFields(B& builder) {
        builder.template field<bool>("isTrigger", &T::isTrigger_)
            .template field<glm::vec3>("center", &T::center_)
            .template field<bool>("enabled", &T::enabledInData_);
    }

  private:
    friend class PhysicsSystem;

    bool isTrigger_ = false;
    glm::vec3 center_{0.0f};
    bool enabledInData_ = true;
    ContactGroups groups_;
    bool ignoresSolids_ = false;
    bool exclusive_ = false;
    engine::Ref<const Collider> onlyPartner_;

    // Kept by the PhysicsSystem.
    PhysicsSystem* system_ = nullptr;
    ColliderId id_;
    Rigidbody* attached_ = nullptr;
    bool registered_ = false;
    bool shapeDirty_ = false;
    bool staysReported_ = true;  // as the world collider was told; a new one reports them
    bool partnerTold_ = false;   // whether the world collider has been told onlyPartner_
    ColliderId toldPartner_;
    int layer_ = 0;
    glm::vec3 scale_{1.0f};
    Pose placement_;  // relative to the body, or the world pose of a static collider
    // The local placements from the collider's object up to its root as they were when it was
    // last placed: while they are all the same, so are its place and size.
    std::vector<PlacedLink> placedChain_;
};

}  // namespace physics
