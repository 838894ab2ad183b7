#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "physics/pose.hpp"

namespace physics {

// Kinematic bodies go exactly where they are put (and push dynamic bodies out of the way);
// dynamic bodies are moved by the simulation. Colliders without a body are static.
enum class BodyType : std::uint8_t { Kinematic, Dynamic };

// Everything needed to create a body; the defaults make a kinematic body at the origin.
struct BodyDef {
    BodyType type = BodyType::Kinematic;
    Pose pose;
    glm::vec3 linearVelocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    // Used while the body is dynamic; must be above 0.
    float mass = 1.0f;
    bool useGravity = true;
    float linearDamping = 0.0f;
    float angularDamping = 0.05f;
    // A disabled body takes no part in the simulation and its colliders touch nothing.
    bool enabled = true;
    // Opaque to the world: handed back in contact events and query hits.
    std::uint64_t userData = 0;
};

}  // namespace physics
