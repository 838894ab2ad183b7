#pragma once

#include <cstdint>

#include "physics/ids.hpp"

namespace physics {

// Trigger contacts involve at least one trigger; collisions are touches of two solid colliders
// at least one of which drives a dynamic body.
enum class ContactKind : std::uint8_t { Trigger, Collision };

// Begin on the first step two colliders touch, Stay on every later step while they do (triggers
// only), End once when they part, when either is disabled or removed, or when its body is.
enum class ContactPhase : std::uint8_t { Begin, Stay, End };

// One side of a contact, as it was when the contact was seen: the collider may be gone by the
// time the event is read, so readers check the id before using it and rely on userData otherwise.
struct ContactSide {
    ColliderId collider;
    BodyId body;
    std::uint64_t userData = 0;
    bool isTrigger = false;
};

struct ContactEvent {
    ContactKind kind = ContactKind::Trigger;
    ContactPhase phase = ContactPhase::Begin;
    ContactSide a;
    ContactSide b;
};

}  // namespace physics
