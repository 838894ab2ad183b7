#pragma once

#include <memory>
#include <string>
#include <vector>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "physics/shape.hpp"

namespace physics {

// Triangle data that a mesh shape points into; it must outlive the shape.
struct MeshStorage {
    std::vector<glm::vec3> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
};

// A Bullet shape with whatever it points into. Members are destroyed bottom-up: shape first.
struct BuiltShape {
    std::unique_ptr<MeshStorage> mesh;
    std::unique_ptr<btCollisionShape> shape;
    // Meshes cannot be simulated as moving solids.
    bool canDriveBody = true;
};

// Either a shape or the reason the description cannot make one.
struct ShapeResult {
    BuiltShape built;
    std::string error;
};

[[nodiscard]] ShapeResult buildShape(const Shape& shape);

}  // namespace physics
