/*
 * Turns a shape description into a Bullet collision shape, or into an error text when the
 * description cannot make one. buildShape dispatches on the alternative held, and the build
 * overload for that type checks its input before it allocates anything. Spheres, boxes and
 * capsules stand on their own, while a mesh also hands back the storage that its shape keeps
 * pointing into.
 */
#include "shape_builder.hpp"

#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>

#include "bullet_convert.hpp"
#include "finite_checks.hpp"

namespace physics {
namespace {

// The finite check is there for infinity, which would pass the comparison alone; NaN fails either
// way.
bool isPositive(float v) {
    return std::isfinite(v) && v > 0.0f;
}

ShapeResult failure(std::string why) {
    return {BuiltShape{}, std::move(why)};
}

ShapeResult build(const SphereShape& s) {
    if (!isPositive(s.radius)) return failure("sphere radius must be above 0");
    return {BuiltShape{nullptr, std::make_unique<btSphereShape>(s.radius)}, {}};
}

ShapeResult build(const BoxShape& b) {
    const glm::vec3& h = b.halfExtents;
    if (!isPositive(h.x) || !isPositive(h.y) || !isPositive(h.z)) {
        return failure("box half extents must be above 0");
    }
    auto box = std::make_unique<btBoxShape>(bt::toBt(h));
    // Bullet rounds box corners by the margin, taken from inside the box: keep it well below the
    // smallest half extent so thin boxes keep their size.
    box->setMargin(std::min(box->getMargin(), 0.1f * std::min({h.x, h.y, h.z})));
    return {BuiltShape{nullptr, std::move(box)}, {}};
}

ShapeResult build(const CapsuleShape& c) {
    if (!isPositive(c.radius) || !isPositive(c.height)) {
        return failure("capsule radius and height must be above 0");
    }
    // The height runs from tip to tip, but Bullet wants the distance between the cap centres:
    // radius 0.4 and height 1.8 give 1.0. At height 0.8 or below no straight part is left, so a
    // sphere of the same radius stands in.
    if (c.height <= 2.0f * c.radius) {
        return {BuiltShape{nullptr, std::make_unique<btSphereShape>(c.radius)}, {}};
    }
    return {
        BuiltShape{nullptr, std::make_unique<btCapsuleShape>(c.radius, c.height - 2 * c.radius)},
        {}};
}

// Returns an empty string for a usable mesh. The cheap size checks come before the passes over all
// vertices and indices.
std::string meshError(const MeshShape& m) {
    if (m.vertices.empty() || m.indices.empty()) return "mesh has no triangles";
    if (m.indices.size() % 3 != 0) return "mesh index count is not a multiple of 3";
    if (!std::all_of(m.vertices.begin(), m.vertices.end(),
                     [](const glm::vec3& v) { return isFinite(v); })) {
        return "mesh has a vertex that is not finite";
    }
    const auto outOfRange = [&](std::uint32_t i) { return i >= m.vertices.size(); };
    if (std::any_of(m.indices.begin(), m.indices.end(), outOfRange)) {
        return "mesh index out of range";
    }
    // With every index already below the vertex count, this limit also lets build narrow the
    // indices to int without overflow.
    if (m.vertices.size() > static_cast<std::size_t>(INT32_MAX)) return "mesh is too large";
    return {};
}

ShapeResult build(const MeshShape& m) {
    if (std::string why = meshError(m); !why.empty()) return failure(std::move(why));
    // Bullet keeps raw pointers into this copy, so the vectors must not grow or shrink once their
    // data() is taken. Moving the owning pointer into the result leaves those addresses unchanged.
    auto storage = std::make_unique<MeshStorage>();
    storage->vertices = m.vertices;
    storage->indices.assign(m.indices.begin(), m.indices.end());
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(storage->indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(storage->indices.data());
    // Strides are in bytes: one step here passes a whole triangle, three ints.
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(storage->vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(storage->vertices.data());
    part.m_vertexStride = sizeof(glm::vec3);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    storage->array = std::make_unique<btTriangleIndexVertexArray>();
    storage->array->addIndexedMesh(part, PHY_INTEGER);
    // The constructor builds its tree from the triangles at once, so the storage has to be
    // complete by now.
    auto shape = std::make_unique<btBvhTriangleMeshShape>(storage->array.get(), true);
    return {BuiltShape{std::move(storage), std::move(shape), false}, {}};
}

}  // namespace

// A new alternative in Shape needs its own build overload, or this visit does not compile.
ShapeResult buildShape(const Shape& shape) {
    return std::visit([](const auto& s) { return build(s); }, shape);
}

}  // namespace physics
