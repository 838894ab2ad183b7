#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/system.hpp"
#include "physics/contact_event.hpp"
#include "physics/layer_matrix.hpp"
#include "physics/pair_index.hpp"
#include "physics/world.hpp"

namespace engine {
class Device;
class GameObject;
}  // namespace engine

namespace physics {

class Collider;
class RagdollController;
class Rigidbody;

// Whether a query reports triggers.
enum class QueryTriggers : std::uint8_t { Collide, Ignore };

// One collider found by a query. The pointers stay valid until the end of the frame (objects
// are destroyed only then); hold an engine::Ref to keep one longer.
struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;            // null for a static collider
    engine::GameObject* gameObject = nullptr;  // the collider's object
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    // Along the query's direction from its origin; 0 for a collider a cast starts inside.
    float distance = 0.0f;
};

// The physics layer of one device: a World, the collider, Rigidbody and ragdoll components on
// the device's objects, and their contacts. At every fixed step of the device it places kinematic
// bodies and static colliders where their transforms are, drives the ragdolls, steps the world,
// writes dynamic poses back to the transforms and then delivers the step's contacts.
//
// Queries see the placements of the last physics step.
class PhysicsSystem final : public engine::System {
  public:
    static constexpr float kUnlimited = std::numeric_limits<float>::infinity();

    explicit PhysicsSystem(engine::Device& device);
    ~PhysicsSystem() override;
    PhysicsSystem(const PhysicsSystem&) = delete;
    PhysicsSystem& operator=(const PhysicsSystem&) = delete;

    [[nodiscard]] World& world() { return world_; }
    [[nodiscard]] const World& world() const { return world_; }

    // Physics steps per second of scaled time (50 at first); the device's fixed step.
    [[nodiscard]] float stepRate() const;
    // Ignored, with a log line, unless above 0 and finite.
    void setStepRate(float stepsPerSecond);

    // Whether colliders on layers a and b touch; a layer with itself too. Returns false,
    // changing nothing, for a layer out of range.
    bool setLayerCollision(int a, int b, bool collide);
    [[nodiscard]] bool layersCollide(int a, int b) const;

    // --- queries ---
    [[nodiscard]] std::optional<RaycastHit> raycast(
        const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kUnlimited,
        LayerMask layers = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide) const;
    // Every collider along the ray, nearest first.
    [[nodiscard]] std::vector<RaycastHit> raycastAll(
        const glm::vec3& origin, const glm::vec3& direction, float maxDistance = kUnlimited,
        LayerMask layers = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide) const;
    // Every collider a sphere meets when swept from `origin` along `direction` without end,
    // those it overlaps where it starts included (distance 0), nearest first.
    [[nodiscard]] std::vector<RaycastHit> sphereCastAll(
        const glm::vec3& origin, float radius, const glm::vec3& direction,
        LayerMask layers = kAllLayers, QueryTriggers triggers = QueryTriggers::Collide) const;
    // Every collider touching the sphere, in no particular order.
    [[nodiscard]] std::vector<Collider*> overlapSphere(
        const glm::vec3& center, float radius, LayerMask layers = kAllLayers,
        QueryTriggers triggers = QueryTriggers::Collide) const;

    // The component of a world collider; null for one no component stands for.
    [[nodiscard]] Collider* colliderOf(ColliderId id) const;

    void fixedStep(float dt) override;

    // --- used by the components ---
    void enable(Collider& collider);
    void disable(Collider& collider);
    void remove(Collider& collider);
    // Makes the world collider anew (a collider that turned trigger or solid).
    void rebuild(Collider& collider);
    void enable(Rigidbody& body);
    void disable(Rigidbody& body);
    void remove(Rigidbody& body);
    // Makes the body's world body if it has none yet.
    BodyId ensureBody(Rigidbody& body);
    void add(RagdollController& ragdoll);
    void remove(RagdollController& ragdoll);
    // Brings the world colliders of the body in line with its detectCollisions.
    void refreshCollisions(Rigidbody& body);
    // Delivers the contacts queued since the last delivery: those of a step, or those that
    // ended when a collider or body was switched off. A call made while contacts are being
    // delivered leaves the new ones to the delivery under way.
    void deliverContacts();

  private:
    // `skip`: a Rigidbody on its way out, not to be attached to.
    void createWorldCollider(Collider& collider, const Rigidbody* skip = nullptr);
    void destroyWorldCollider(Collider& collider);
    [[nodiscard]] Pose placementOf(const Collider& collider, const glm::vec3& scale) const;
    [[nodiscard]] bool wantsContacts(const Collider& collider) const;
    void retire(Collider& collider);
    void rehomeColliders(Rigidbody& body);

    // Before the step (body_sync.cpp).
    void placeBodies();
    void placeColliders();
    void placeCollider(Collider& collider);
    // Keeps the world collider's only partner the world collider of the component named.
    void tellOnlyPartner(Collider& collider);
    // After the step.
    void writeBackBodies();

    // Contacts (contact_delivery.cpp).
    void deliver(const ContactEvent& event);
    void notify(ContactKind kind, ContactPhase phase, Collider& self, Collider& other);
    [[nodiscard]] bool canTouch(const Collider& collider) const;
    // Whether a component on the collider's object or its body's hears trigger stays; the world
    // leaves out the stays of pairs where neither side does.
    [[nodiscard]] static bool staysHeard(const Collider& collider);
    void reportStaysIfHeard(Collider& collider);

    std::vector<RaycastHit> toHits(const std::vector<Hit>& hits) const;

    engine::Device& device_;
    World world_;
    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;
    std::vector<RagdollController*> ragdolls_;
    // By world collider slot: the component, and the id it holds there.
    std::vector<std::pair<ColliderId, Collider*>> byId_;
    // World colliders removed during a delivery, still to be named by their queued ends.
    std::vector<std::pair<ColliderId, Collider*>> retired_;
    // Pairs whose enter was delivered and whose exit is still due (the value is unused); a set
    // that allocates nothing once it has grown to the match's contacts.
    PairIndex touching_;
    std::vector<ContactEvent> delivery_;  // the batch being delivered, kept between steps
    bool delivering_ = false;
};

// Registers the physics component types (SphereCollider, BoxCollider, CapsuleCollider,
// MeshCollider, Rigidbody, RagdollController) and adds the device's PhysicsSystem. Call once at
// device set-up; a second call changes nothing.
PhysicsSystem& installPhysics(engine::Device& device);

// The device's PhysicsSystem, installed on first use (with a log line) if set-up forgot it.
PhysicsSystem& physicsOf(engine::Device& device);

}  // namespace physics
