#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/registry.hpp"
#include "physics_scene/collider.hpp"

// The concrete collider shapes. Sizes are in the object's space and grow with its scale; a size
// that cannot make a shape (a radius of 0, say) leaves the collider out with a log line.
namespace physics {

// Data field "radius".
class SphereCollider final : public Collider {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    // The largest scale component scales the radius, so the sphere stays round.
    [[nodiscard]] Shape scaledShape(const glm::vec3& scale) const override;

  private:
    float radius_ = 0.5f;
};

// Data field "size": the full edge lengths.
class BoxCollider final : public Collider {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] const glm::vec3& size() const { return size_; }
    void setSize(const glm::vec3& size);
    [[nodiscard]] Shape scaledShape(const glm::vec3& scale) const override;

  private:
    glm::vec3 size_{1.0f};
};

// The axis a capsule runs along, in its object's space.
enum class CapsuleDirection : std::uint8_t { X, Y, Z };

// Data fields "radius", "height" (end to end, caps included) and "direction" ("X", "Y" or "Z").
class CapsuleCollider final : public Collider {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] float radius() const { return radius_; }
    void setRadius(float radius);
    [[nodiscard]] float height() const { return height_; }
    void setHeight(float height);
    [[nodiscard]] CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection direction);
    [[nodiscard]] Shape scaledShape(const glm::vec3& scale) const override;
    [[nodiscard]] glm::quat axisRotation() const override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

// Triangles in the object's space: three vertex indices per triangle.
struct MeshData {
    std::vector<glm::vec3> vertices;
    std::vector<std::uint32_t> triangles;
};

// Data field "mesh": {"vertices": [[x, y, z], ...], "triangles": [i, j, k, ...]}; a file whose
// triangles name missing vertices is refused. A mesh collides and answers queries but never
// drives a dynamic body.
class MeshCollider final : public Collider {
  public:
    static void registerType(engine::Registry& registry);

    [[nodiscard]] const MeshData& mesh() const { return mesh_; }
    void setMesh(MeshData mesh);
    [[nodiscard]] Shape scaledShape(const glm::vec3& scale) const override;

  private:
    MeshData mesh_;
};

}  // namespace physics
