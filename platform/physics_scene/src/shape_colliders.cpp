/*
 * Turns the stored dimensions of sphere, box, capsule and mesh colliders into shapes with a scale
 * applied, and reads mesh data from JSON. The setters store a value and then call shapeChanged(),
 * while scaledShape() works from the stored fields on every call and caches nothing. Sphere, box
 * and capsule drop the sign of the scale; the mesh keeps it. The codec's check() has to accept the
 * JSON before apply() reads it, because apply() tests nothing itself.
 */
#include "physics_scene/shape_colliders.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "field_codecs.hpp"

namespace physics {
namespace {

glm::vec3 magnitude(const glm::vec3& scale) {
    return glm::abs(scale);
}

float largest(const glm::vec3& v) {
    return std::max({v.x, v.y, v.z});
}

}  // namespace

// --- sphere ---

void SphereCollider::registerType(engine::Registry& registry) {
    auto type = registry.add<SphereCollider>("SphereCollider");
    addCommonFields<SphereCollider>(type);
    type.field("radius", &SphereCollider::radius_);
}

void SphereCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

// A sphere cannot stretch unevenly, so the axis with the largest absolute scale sets the radius:
// 0.5 under (1, -3, 2) gives 1.5.
Shape SphereCollider::scaledShape(const glm::vec3& scale) const {
    return SphereShape{radius_ * largest(magnitude(scale))};
}

// --- box ---

void BoxCollider::registerType(engine::Registry& registry) {
    auto type = registry.add<BoxCollider>("BoxCollider");
    addCommonFields<BoxCollider>(type);
    type.field("size", &BoxCollider::size_);
}

void BoxCollider::setSize(const glm::vec3& size) {
    size_ = size;
    shapeChanged();
}

// The shape takes half extents, size_ is the full edge length: (2, 4, 6) under scale (1, -2, 1)
// gives (1, 4, 3).
Shape BoxCollider::scaledShape(const glm::vec3& scale) const {
    return BoxShape{0.5f * size_ * magnitude(scale)};
}

// --- capsule ---

void CapsuleCollider::registerType(engine::Registry& registry) {
    auto type = registry.add<CapsuleCollider>("CapsuleCollider");
    addCommonFields<CapsuleCollider>(type);
    type.field("radius", &CapsuleCollider::radius_)
        .field("height", &CapsuleCollider::height_)
        .field("direction", &CapsuleCollider::direction_);
}

void CapsuleCollider::setRadius(float radius) {
    radius_ = radius;
    shapeChanged();
}

void CapsuleCollider::setHeight(float height) {
    height_ = height;
    shapeChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection direction) {
    direction_ = direction;
    shapeChanged();
}

// Height follows the scale along the capsule's own axis and radius the larger of the other two,
// which keeps the cross-section round. Along X, radius 0.5 and height 2 under (3, 1, 2) give
// radius 1 and height 6.
Shape CapsuleCollider::scaledShape(const glm::vec3& scale) const {
    const glm::vec3 s = magnitude(scale);
    switch (direction_) {
        case CapsuleDirection::X:
            return CapsuleShape{radius_ * std::max(s.y, s.z), height_ * s.x};
        case CapsuleDirection::Z:
            return CapsuleShape{radius_ * std::max(s.x, s.y), height_ * s.z};
        case CapsuleDirection::Y:
            break;
    }
    return CapsuleShape{radius_ * std::max(s.x, s.z), height_ * s.y};
}

// scaledShape() returns no direction, so this rotation has to carry it; both switches must treat
// an axis alike.
glm::quat CapsuleCollider::axisRotation() const {
    // The world's capsules stand along Y.
    switch (direction_) {
        // -90 degrees about Z takes +Y to +X; in the Z case, +90 degrees about X takes +Y to +Z.
        case CapsuleDirection::X:
            return glm::angleAxis(-glm::half_pi<float>(), glm::vec3{0.0f, 0.0f, 1.0f});
        case CapsuleDirection::Z:
            return glm::angleAxis(glm::half_pi<float>(), glm::vec3{1.0f, 0.0f, 0.0f});
        case CapsuleDirection::Y:
            break;
    }
    return glm::quat{1.0f, 0.0f, 0.0f, 0.0f};
}

// --- mesh ---

void MeshCollider::registerType(engine::Registry& registry) {
    auto type = registry.add<MeshCollider>("MeshCollider");
    addCommonFields<MeshCollider>(type);
    type.field("mesh", &MeshCollider::mesh_);
}

void MeshCollider::setMesh(MeshData mesh) {
    mesh_ = std::move(mesh);
    shapeChanged();
}

// The signed scale mirrors the mesh on a negative axis. Vertices keep their order, so the indices
// stay valid as copied.
Shape MeshCollider::scaledShape(const glm::vec3& scale) const {
    MeshShape shape;
    shape.vertices.reserve(mesh_.vertices.size());
    for (const glm::vec3& v : mesh_.vertices) shape.vertices.push_back(v * scale);
    shape.indices = mesh_.triangles;
    return shape;
}

}  // namespace physics

namespace engine {

// Returns a phrase naming what was expected, or an empty string when the JSON is accepted.
std::string FieldCodec<physics::MeshData>::check(const nlohmann::json& j, const LoadContext&) {
    // With both keys present, a size of 2 rules out extra keys.
    if (!j.is_object() || !j.contains("vertices") || !j.contains("triangles") || j.size() != 2) {
        return "an object with \"vertices\" and \"triangles\"";
    }
    const nlohmann::json& vertices = j["vertices"];
    const nlohmann::json& triangles = j["triangles"];
    if (!vertices.is_array()) return "\"vertices\" as an array of [x, y, z]";
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        if (!detail::checkFloats(vertices[i], 3, "").empty()) {
            return "vertex " + std::to_string(i) + " as [x, y, z]";
        }
    }
    if (!triangles.is_array() || triangles.size() % 3 != 0) {
        return "\"triangles\" as an array of vertex indices, three per triangle";
    }
    for (const nlohmann::json& index : triangles) {
        // With 4 vertices index 3 passes and 4 fails; with no vertices every index fails.
        if (!index.is_number_integer() || index.get<long long>() < 0 ||
            index.get<long long>() >= static_cast<long long>(vertices.size())) {
            return "triangle indices naming vertices 0.." + std::to_string(vertices.size()) +
                   " (exclusive)";
        }
    }
    return {};
}

void FieldCodec<physics::MeshData>::apply(physics::MeshData& f, const nlohmann::json& j,
                                          const LoadContext&) {
    f.vertices.clear();
    for (const nlohmann::json& v : j["vertices"]) {
        f.vertices.emplace_back(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
    }
    f.triangles.clear();
    for (const nlohmann::json& index : j["triangles"]) {
        f.triangles.push_back(index.get<std::uint32_t>());
    }
}

}  // namespace engine
