#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "render/camera.hpp"

namespace engine {
class Device;
}

namespace render {

// The built-in shapes, at the sizes engines usually give them, all centred on the origin:
// a unit box; a sphere of diameter 1; a capsule of radius 0.5 and height 2 along Y; a
// cylinder of diameter 1 and height 2 along Y; a 10 x 10 plane in XZ facing +Y; a unit quad in
// XY facing -Z (towards a camera that looks along +Z); a disc of diameter 1 in XZ facing +Y.
enum class MeshShape : std::uint8_t { Box, Sphere, Capsule, Cylinder, Plane, Quad, Disc, Custom };
constexpr int kPrimitiveCount = static_cast<int>(MeshShape::Custom);

// Identifies a mesh for drawing: ids below kPrimitiveCount are the built-in shapes (in
// MeshShape order), the others triangle meshes read from data.
using MeshId = std::uint16_t;
constexpr MeshId primitiveMesh(MeshShape shape) {
    return static_cast<MeshId>(shape);
}

struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
    // -1 on a capsule's lower cap, +1 on its upper cap, 0 elsewhere: the drawing moves cap
    // vertices apart along Y by an item's stretch, so one capsule mesh draws limbs of any
    // length without squashing the ends.
    float capSign = 0.0f;
};

// An indexed triangle list. Each triangle (a, b, c) faces where cross(b - a, c - a) points:
// outwards on closed shapes.
struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
    Bounds bounds;               // local box around the vertices
    std::uint32_t revision = 0;  // grows when a program replaces the mesh under its name
};

// The capsule mesh's cap offset at its natural height of 2.
constexpr float kCapsuleStretch = 0.5f;

MeshData makePrimitive(MeshShape shape);
Bounds primitiveBounds(MeshShape shape);

// Reads a triangle mesh: {"positions": [x, y, z, ...], "indices": [i, ...], optional
// "normals": [x, y, z, ...] and "uvs": [u, v, ...]}. Normals are computed when absent. Returns
// false with `error` set on anything malformed (counts, non-finite numbers, indices out of
// range, too many vertices).
bool parseMesh(const nlohmann::json& json, MeshData& mesh, std::string& error);

// The meshes of one device: the primitives, and triangle meshes from data/meshes/NAME.json,
// each read once and kept. A missing or bad file is logged once and draws as a box.
class MeshLibrary {
  public:
    static constexpr std::size_t kMaxVertices = 1 << 20;

    MeshLibrary();
    explicit MeshLibrary(engine::Device& device);
    ~MeshLibrary();

    // The id of a data mesh, read on first use; the box when it cannot be read.
    MeshId idOf(std::string_view name);
    // Adds or replaces a named mesh made by the program.
    MeshId add(const std::string& name, MeshData mesh);
    // nullptr for an unknown id.
    const MeshData* mesh(MeshId id) const;
    std::size_t size() const { return meshes_.size(); }

  private:
    engine::Device* device_ = nullptr;
    std::vector<std::unique_ptr<MeshData>> meshes_;
    std::unordered_map<std::string, MeshId> ids_;
};

}  // namespace render
