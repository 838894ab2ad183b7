#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include <glm/vec3.hpp>

namespace physics {

struct SphereShape {
    float radius = 0.5f;
};

struct BoxShape {
    glm::vec3 halfExtents{0.5f};
};

// Upright along the local Y axis; `height` runs from the bottom of the lower cap to the top of
// the upper one, so a height below twice the radius makes a sphere.
struct CapsuleShape {
    float radius = 0.5f;
    float height = 2.0f;
};

// A static triangle soup (three indices per triangle). It collides and answers queries but never
// drives a dynamic body: on a dynamic body it follows the body like a kinematic attachment.
struct MeshShape {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;
};

using Shape = std::variant<SphereShape, BoxShape, CapsuleShape, MeshShape>;

}  // namespace physics
