/*
 * Loads triangle meshes from JSON and hands out ids for them next to the built-in primitives.
 * MeshLibrary's constructor fills the first slots with primitives, and idOf loads any other name
 * on first use through parseMesh, then stores it with add. parseMesh checks counts and ranges
 * before it builds vertices, derives normals when none are given, and computes the bounds. A mesh
 * that cannot be loaded is drawn as a box.
 */
#include <cmath>
#include <limits>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/field_codec.hpp"
#include "render/mesh.hpp"

namespace render {

namespace {

bool readNumbers(const nlohmann::json& json, const char* field, std::size_t groupSize,
                 std::vector<float>& out, std::string& error) {
    // An empty array passes here, since 0 is a multiple of any group size. parseMesh decides what
    // empty means for each field.
    if (!json.is_array() || json.size() % groupSize != 0) {
        error =
            std::string(field) + ": expected groups of " + std::to_string(groupSize) + " numbers";
        return false;
    }
    out.reserve(json.size());
    for (const auto& value : json) {
        if (!engine::isSaneNumber(value)) {
            error = std::string(field) + ": expected " + engine::saneNumbers("numbers");
            return false;
        }
        out.push_back(value.get<float>());
    }
    return true;
}

bool readIndices(const nlohmann::json& json, std::size_t vertexCount,
                 std::vector<std::uint32_t>& out, std::string& error) {
    if (!json.is_array() || json.empty() || json.size() % 3 != 0) {
        error = "indices: expected a non-empty list of triangles (three indices each)";
        return false;
    }
    out.reserve(json.size());
    for (const auto& value : json) {
        // The unsigned test turns away negative and fractional numbers, and the comparison is made
        // in 64 bits, so a huge value is rejected before the cast below could wrap it into range.
        if (!value.is_number_unsigned() || value.get<std::uint64_t>() >= vertexCount) {
            error = "indices: " + value.dump() + " is not a vertex index below " +
                    std::to_string(vertexCount);
            return false;
        }
        out.push_back(static_cast<std::uint32_t>(value.get<std::uint64_t>()));
    }
    return true;
}

// Smooth normals: each vertex gathers the area-weighted normals of its triangles.
void computeNormals(MeshData& mesh) {
    for (Vertex& v : mesh.vertices) v.normal = glm::vec3(0.0f);
    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        Vertex& a = mesh.vertices[mesh.indices[i]];
        Vertex& b = mesh.vertices[mesh.indices[i + 1]];
        Vertex& c = mesh.vertices[mesh.indices[i + 2]];
        // The cross product is left unnormalised because its length is twice the triangle's area,
        // which gives the weighting. Its direction follows the winding: (0,0,0), (1,0,0), (0,1,0)
        // gives (0,0,1), and the reverse order gives (0,0,-1).
        const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
        a.normal += n;
        b.normal += n;
        c.normal += n;
    }
    for (Vertex& v : mesh.vertices) {
        const float length = glm::length(v.normal);
        // A vertex that no triangle uses, or whose contributions cancel out, has no direction to
        // normalise and gets straight up.
        v.normal = length > 1e-12f ? v.normal / length : glm::vec3(0, 1, 0);
    }
}

// Returns the centre and half-sizes: y from 0 to 2 gives centre 1 and extent 1. Needs at least one
// vertex, or the starting limits would leak into the result; parseMesh makes sure of that.
Bounds boundsOf(const std::vector<Vertex>& vertices) {
    glm::vec3 low(std::numeric_limits<float>::max());
    glm::vec3 high(std::numeric_limits<float>::lowest());
    for (const Vertex& v : vertices) {
        low = glm::min(low, v.position);
        high = glm::max(high, v.position);
    }
    return {(low + high) * 0.5f, (high - low) * 0.5f};
}

}  // namespace

// mesh is written only on success; on failure it is untouched and error says why.
bool parseMesh(const nlohmann::json& json, MeshData& mesh, std::string& error) {
    if (!json.is_object() || !json.contains("positions") || !json.contains("indices")) {
        error = "expected an object with \"positions\" and \"indices\"";
        return false;
    }
    std::vector<float> positions;
    if (!readNumbers(json["positions"], "positions", 3, positions, error)) return false;
    const std::size_t count = positions.size() / 3;
    if (count == 0 || count > MeshLibrary::kMaxVertices) {
        error = "positions: " + std::to_string(count) + " vertices (1 to " +
                std::to_string(MeshLibrary::kMaxVertices) + " allowed)";
        return false;
    }
    std::vector<float> normals;
    std::vector<float> uvs;
    if (json.contains("normals") && !readNumbers(json["normals"], "normals", 3, normals, error))
        return false;
    if (json.contains("uvs") && !readNumbers(json["uvs"], "uvs", 2, uvs, error)) return false;
    // Normals given as an empty array count as absent, as do empty uvs. Normals are then computed
    // from the triangles.
    if (!normals.empty() && normals.size() != positions.size()) {
        error = "normals: one per vertex expected";
        return false;
    }
    if (!uvs.empty() && uvs.size() / 2 != count) {
        error = "uvs: one per vertex expected";
        return false;
    }
    MeshData made;
    if (!readIndices(json["indices"], count, made.indices, error)) return false;
    made.vertices.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Vertex& v = made.vertices[i];
        v.position = {positions[i * 3], positions[i * 3 + 1], positions[i * 3 + 2]};
        if (!uvs.empty()) v.uv = {uvs[i * 2], uvs[i * 2 + 1]};
        if (!normals.empty()) {
            const glm::vec3 n(normals[i * 3], normals[i * 3 + 1], normals[i * 3 + 2]);
            // File normals need not have unit length. One that is practically zero becomes
            // straight up, since normalising it would divide by zero.
            v.normal = glm::length(n) > 1e-12f ? glm::normalize(n) : glm::vec3(0, 1, 0);
        }
    }
    // Must wait until all positions and indices are in place.
    if (normals.empty()) computeNormals(made);
    made.bounds = boundsOf(made.vertices);
    mesh = std::move(made);
    return true;
}

MeshLibrary::MeshLibrary() {
    // Slot i holds the primitive whose enum value is i, so this order has to match the enum.
    for (int i = 0; i < kPrimitiveCount; ++i)
        meshes_.push_back(std::make_unique<MeshData>(makePrimitive(static_cast<MeshShape>(i))));
}

// Delegates first so that the primitives occupy the lowest ids here too.
MeshLibrary::MeshLibrary(engine::Device& device) : MeshLibrary() {
    device_ = &device;
}

MeshLibrary::~MeshLibrary() = default;

// Each name that loads or fails is remembered in ids_, so its file is read and any warning logged
// just once.
MeshId MeshLibrary::idOf(std::string_view name) {
    if (auto it = ids_.find(std::string(name)); it != ids_.end()) return it->second;
    const MeshId box = primitiveMesh(MeshShape::Box);
    std::string error;
    std::optional<nlohmann::json> json;
    if (device_)
        json = device_->data().json("meshes/" + std::string(name), error);
    else
        error = "no data folder";
    MeshData mesh;
    // Clearing json lets a file that fails to parse take the same fallback path as one that could
    // not be read.
    if (json && !parseMesh(*json, mesh, error)) json.reset();
    if (!json) {
        if (device_) device_->log().warn("Mesh '{}' drawn as a box: {}", name, error);
        ids_.emplace(std::string(name), box);
        return box;
    }
    return add(std::string(name), std::move(mesh));
}

MeshId MeshLibrary::add(const std::string& name, MeshData mesh) {
    // A name that fell back to the box maps to a primitive id. The range test keeps a later add
    // from overwriting the shared box, and the name gets a new slot instead.
    if (auto it = ids_.find(name); it != ids_.end() && it->second >= kPrimitiveCount) {
        // Carries the count on from the replaced mesh, so anyone comparing revisions sees that the
        // data under this id changed.
        mesh.revision = meshes_[it->second]->revision + 1;
        *meshes_[it->second] = std::move(mesh);
        return it->second;
    }
    if (meshes_.size() >= std::numeric_limits<MeshId>::max()) return primitiveMesh(MeshShape::Box);
    const auto id = static_cast<MeshId>(meshes_.size());
    // Each mesh is allocated separately, so pointers returned by mesh() survive growth of the
    // list.
    meshes_.push_back(std::make_unique<MeshData>(std::move(mesh)));
    // Assigns rather than emplaces, because the name may already map to the box fallback and must
    // now point to the new mesh.
    ids_[name] = id;
    return id;
}

const MeshData* MeshLibrary::mesh(MeshId id) const {
    return id < meshes_.size() ? meshes_[id].get() : nullptr;
}

}  // namespace render
