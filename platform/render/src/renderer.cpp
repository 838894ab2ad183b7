/*
 * Base behaviour for things that cameras draw. awake registers the component with the device's
 * CameraSystem, and worldBounds turns the local box into an axis-aligned box in world space.
 */
#include "render/renderer.hpp"

#include <cmath>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "render/camera_system.hpp"

namespace render {

void Renderer::awake() {
    if (auto* system = device().findSystem<CameraSystem>()) {
        system->add(*this);
    } else {
        device().log().error("Renderer on '{}' will never be seen: the device has no camera system",
                             gameObject().name());
    }
}

Bounds Renderer::worldBounds() const {
    return worldBounds(transform().localToWorldMatrix());
}

Bounds Renderer::worldBounds(const glm::mat4& toWorld) const {
    const glm::vec3 center = glm::vec3(toWorld * glm::vec4(boundsCenter, 1.0f));
    // Each world axis gathers the absolute contributions of the three rotated, scaled half-sizes.
    const glm::vec3 half = 0.5f * glm::abs(boundsSize);
    glm::vec3 extents(0.0f);
    for (int axis = 0; axis < 3; ++axis) {
        // toWorld[axis] is a matrix column. Half-sizes (1, 2, 3) turned 90 degrees about z become
        // (2, 1, 3).
        extents += glm::abs(glm::vec3(toWorld[axis])) * half[axis];
    }
    return Bounds{center, extents};
}

}  // namespace render
