#pragma once

#include <cstdint>

#include <glm/vec3.hpp>

#include "physics/ids.hpp"
#include "physics/layer_matrix.hpp"

namespace physics {

// Which colliders a query may report. Disabled colliders are never reported.
struct QueryFilter {
    LayerMask layers = kAllLayers;
    bool includeTriggers = true;
};

struct Hit {
    ColliderId collider;
    // Null for a static collider.
    BodyId body;
    std::uint64_t userData = 0;
    bool isTrigger = false;
    // Where the query first touched the collider; for a cast that starts inside the collider, a
    // point of the overlap.
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f};
    // Along the query's direction, from its origin; 0 for a collider overlapped at the start.
    float distance = 0.0f;
};

}  // namespace physics
