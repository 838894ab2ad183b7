#pragma once

#include <cstdint>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

namespace nav {

// An indexed triangle list in world units, y up; three indices per triangle.
struct TriangleGeometry {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> indices;

    bool empty() const { return indices.empty(); }
};

// What a walkable mesh is built from: the surfaces agents may walk on (steep faces are left
// out by the slope limit), and obstacle geometry whose footprint, grown by the agent radius,
// is cut out of them.
struct NavInput {
    TriangleGeometry walkable;
    TriangleGeometry obstacles;
};

// Appends a horizontal rectangle at height y, facing up.
void appendFloor(TriangleGeometry& geometry, glm::vec3 min, glm::vec3 max);
// Appends a closed axis-aligned box.
void appendBox(TriangleGeometry& geometry, glm::vec3 min, glm::vec3 max);
// Appends `local` moved by `toWorld`. A mirroring matrix turns faces inside out, so their
// winding is reversed to keep upward faces up. Every index of `local` must name one of its
// vertices.
void appendTransformed(TriangleGeometry& geometry, const TriangleGeometry& local,
                       const glm::mat4& toWorld);

}  // namespace nav
