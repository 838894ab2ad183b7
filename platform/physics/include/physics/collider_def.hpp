#pragma once

#include <cstdint>

#include "physics/ids.hpp"
#include "physics/pose.hpp"
#include "physics/shape.hpp"

namespace physics {

// Contact groups refine the layers: a collider belongs to the groups whose bits are in `member`
// and never touches a collider that belongs to one of the groups in `ignores`, whichever side
// ignores the other. Both empty by default, which refines nothing.
struct ContactGroups {
    std::uint32_t member = 0;
    std::uint32_t ignores = 0;

    [[nodiscard]] bool allow(const ContactGroups& other) const {
        return (member & other.ignores) == 0 && (other.member & ignores) == 0;
    }
    friend bool operator==(const ContactGroups&, const ContactGroups&) = default;
};

// Everything needed to create a collider. The shape and the trigger flag are fixed for the
// collider's life; the rest can change later.
struct ColliderDef {
    Shape shape = SphereShape{};
    // Null for a static collider.
    BodyId body;
    // Relative to the body, or the world pose of a static collider.
    Pose pose;
    int layer = 0;
    ContactGroups groups;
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
