/*
 * Appends shapes and transformed meshes to a triangle list. New vertices go at the end and their
 * indices are shifted by the vertex count from before the append, so geometry already in the list
 * stays valid.
 */
#include "nav/nav_geometry.hpp"

#include <array>

#include <glm/mat3x3.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

namespace nav {

namespace {

// Splits the quad along the diagonal from corner 0 to corner 2, keeping its winding. With 8
// vertices already present, the triangles are 8, 9, 10 and 8, 10, 11.
void appendQuad(TriangleGeometry& geometry, const std::array<glm::vec3, 4>& corners) {
    const auto base = static_cast<std::uint32_t>(geometry.vertices.size());
    geometry.vertices.insert(geometry.vertices.end(), corners.begin(), corners.end());
    for (std::uint32_t offset : {0u, 1u, 2u, 0u, 2u, 3u}) geometry.indices.push_back(base + offset);
}

}  // namespace

// Corners wind counter-clockwise seen from above, so the face points up as Recast expects.
void appendFloor(TriangleGeometry& geometry, glm::vec3 min, glm::vec3 max) {
    const float y = min.y;
    appendQuad(geometry, {glm::vec3(min.x, y, min.z), glm::vec3(min.x, y, max.z),
                          glm::vec3(max.x, y, max.z), glm::vec3(max.x, y, min.z)});
}

void appendBox(TriangleGeometry& geometry, glm::vec3 min, glm::vec3 max) {
    // c[k + 4] lies straight above c[k]. With min below max on each axis, the corner orders below
    // turn the faces outward.
    const glm::vec3 c[8] = {{min.x, min.y, min.z}, {max.x, min.y, min.z}, {max.x, min.y, max.z},
                            {min.x, min.y, max.z}, {min.x, max.y, min.z}, {max.x, max.y, min.z},
                            {max.x, max.y, max.z}, {min.x, max.y, max.z}};
    appendQuad(geometry, {c[4], c[7], c[6], c[5]});  // top
    appendQuad(geometry, {c[0], c[1], c[2], c[3]});  // bottom
    appendQuad(geometry, {c[0], c[4], c[5], c[1]});  // -z
    appendQuad(geometry, {c[2], c[6], c[7], c[3]});  // +z
    appendQuad(geometry, {c[3], c[7], c[4], c[0]});  // -x
    appendQuad(geometry, {c[1], c[5], c[6], c[2]});  // +x
}

void appendTransformed(TriangleGeometry& geometry, const TriangleGeometry& local,
                       const glm::mat4& toWorld) {
    const auto base = static_cast<std::uint32_t>(geometry.vertices.size());
    for (const glm::vec3& v : local.vertices)
        geometry.vertices.emplace_back(toWorld * glm::vec4(v, 1.0f));
    // A mirroring transform, such as a scale of (-1, 1, 1) with determinant -1, reverses the
    // winding; swapping b and c restores it.
    const bool mirrored = glm::determinant(glm::mat3(toWorld)) < 0.0f;
    // Testing i + 2 avoids unsigned wrap-around on an empty list and leaves out an incomplete last
    // triangle.
    for (std::size_t i = 0; i + 2 < local.indices.size(); i += 3) {
        const std::uint32_t a = local.indices[i];
        const std::uint32_t b = local.indices[i + 1];
        const std::uint32_t c = local.indices[i + 2];
        geometry.indices.push_back(base + a);
        geometry.indices.push_back(base + (mirrored ? c : b));
        geometry.indices.push_back(base + (mirrored ? b : c));
    }
}

}  // namespace nav
