#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <spdlog/logger.h>
#include <glm/vec3.hpp>

#include "nav/nav_build_settings.hpp"
#include "nav/nav_geometry.hpp"
#include "nav/nav_status.hpp"

class dtNavMesh;
class dtNavMeshQuery;

namespace nav {

class NavMesh;

struct NavMeshResult {
    NavStatus status = NavStatus::ok;
    std::shared_ptr<NavMesh> mesh;  // set when status is ok
};

struct NearestPoint {
    NavStatus status = NavStatus::notFound;
    glm::vec3 point{0.0f};      // on the mesh surface, when found
    std::uint64_t polygon = 0;  // Detour's reference of the polygon under `point`
};

struct RaycastHit {
    NavStatus status = NavStatus::notFound;  // notFound when the start is off the mesh
    bool hit = false;                        // true when a mesh border stops the ray before `to`
    glm::vec3 point{0.0f};   // where the ray stops: the border, or `to` projected on the mesh
    float fraction = 1.0f;   // of the way from `from` to `to`
    glm::vec3 normal{0.0f};  // of the border that was hit
};

// A walkable mesh: one Detour tile, with a query object for the lookups below. Built from
// geometry, or loaded from the bytes toBytes() wrote. A crowd holds the mesh it runs on, so
// the mesh lives as long as its last user. Main thread only.
class NavMesh {
  public:
    // Default half size of the box searched around a point for the nearest walkable surface.
    static constexpr glm::vec3 kDefaultSearchExtents{2.0f, 4.0f, 2.0f};

    static NavMeshResult build(const NavInput& input, const NavBuildSettings& settings,
                               spdlog::logger& logger);
    // Bytes from a file or the network: checked before Detour sees them; bad bytes give
    // corruptData and a log line.
    static NavMeshResult fromBytes(std::span<const std::uint8_t> bytes, spdlog::logger& logger);

    ~NavMesh();
    NavMesh(const NavMesh&) = delete;
    NavMesh& operator=(const NavMesh&) = delete;

    std::vector<std::uint8_t> toBytes() const;

    NearestPoint nearestPoint(glm::vec3 point,
                              glm::vec3 searchExtents = kDefaultSearchExtents) const;
    // The same answer, found at little cost when `point` lies over `polygon` (a polygon
    // reference an earlier lookup gave, say for a point that moves a little at a time).
    NearestPoint nearestPointFrom(std::uint64_t polygon, glm::vec3 point,
                                  glm::vec3 searchExtents = kDefaultSearchExtents) const;
    // The nearest surface point no farther than `maxDistance` from `point`.
    NearestPoint samplePosition(glm::vec3 point, float maxDistance) const;
    // Walks a straight line over the surface from `from` towards `to`.
    RaycastHit raycast(glm::vec3 from, glm::vec3 to) const;

    int polygonCount() const;
    glm::vec3 boundsMin() const;
    glm::vec3 boundsMax() const;

    // For the crowd, which steers over this mesh.
    dtNavMesh& detourMesh() { return *mesh_; }
    const dtNavMeshQuery& query() const { return *query_; }

  private:
    struct MeshDeleter {
        void operator()(dtNavMesh* mesh) const;
    };
    struct QueryDeleter {
        void operator()(dtNavMeshQuery* query) const;
    };

    NavMesh(std::unique_ptr<dtNavMesh, MeshDeleter> mesh,
            std::unique_ptr<dtNavMeshQuery, QueryDeleter> query);
    // Takes ownership of `tileData` (allocated with dtAlloc), also when it fails.
    static NavMeshResult adoptTile(unsigned char* tileData, int tileSize, spdlog::logger& logger);

    std::unique_ptr<dtNavMesh, MeshDeleter> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query_;
};

}  // namespace nav
