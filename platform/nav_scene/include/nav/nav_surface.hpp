#pragma once

#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.hpp"
#include "nav/checked_field.hpp"

namespace nav {

// Marks ground that agents walk on. When its scene loads, the navigation system gathers every
// surface of the scene into the walkable mesh. The surface is a box centred on `center` in the
// object's own space (so the object's position, rotation and scale place it), of which the
// faces that point up, and are not too steep, become walkable; a box with no height is a flat
// floor. With `vertices` and `indices` set, that triangle list (object space, three indices per
// triangle, counter-clockwise seen from above for an upward face) is used instead.
// Only the surfaces present at load time count: the mesh is not rebuilt later.
class NavSurface : public engine::Component {
  public:
    glm::vec3 center{0.0f};
    Checked<glm::vec3, SurfaceSize> size{{10.0f, 0.0f, 10.0f}};
    std::vector<glm::vec3> vertices;
    Checked<std::vector<int>, TriangleIndices> indices;
};

// Marks a solid box that agents walk around: its footprint, grown by the agent radius of the
// mesh build, is cut out of the walkable surfaces below it. Placed like NavSurface's box.
class NavObstacle : public engine::Component {
  public:
    glm::vec3 center{0.0f};
    Checked<glm::vec3, BoxSize> size{{1.0f, 1.0f, 1.0f}};
};

}  // namespace nav
