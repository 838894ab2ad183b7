#pragma once

#include <cstdint>

#include "physics/ids.hpp"
#include "physics/pose.hpp"
#include "physics/shape.hpp"

namespace physics {

// Everything needed to create a collider. The shape and the trigger flag are fixed for the
// collider's life; the rest can change later.
struct ColliderDef {
    Shape shape = SphereShape{};
    // Null for a static collider.
    BodyId body;
    // Relative to the body, or the world pose of a static collider.
    Pose pose;
    int layer = 0;
    // Colliders of one non-zero group never touch each other, whatever their layers (a crowd of
    // followers of one leader, say); 0 is no group.
    std::uint32_t group = 0;
    // A trigger reports contacts and answers queries but pushes nothing.
    bool isTrigger = false;
    // A trigger that ignores solids touches other triggers only: a sensor for sensors, which a
    // crowd of bodies around it costs nothing.
    bool ignoresSolids = false;
    bool enabled = true;
    float friction = 0.5f;
    float restitution = 0.0f;
    // Opaque to the world: handed back in contact events and query hits.
    std::uint64_t userData = 0;
};

}  // namespace physics
