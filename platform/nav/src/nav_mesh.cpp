#include "nav/nav_mesh.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <cmath>
#include <cstring>

#include <glm/geometric.hpp>

#include "level_polygon.hpp"
#include "mesh_envelope.hpp"
#include "recast_build.hpp"
#include "tile_check.hpp"

namespace nav {

namespace {

// Nodes for path searches of the query object; an arena's paths need a few hundred.
constexpr int kQueryNodes = 2048;
constexpr int kRaycastMaxPolys = 256;

const float* data(const glm::vec3& v) {
    return &v.x;
}
float* data(glm::vec3& v) {
    return &v.x;
}

// Detour clamps the search box into the tile's bounds before it looks for polygons, so a point
// far below or above the tile still "finds" the surface; such finds are thrown away here. Only
// the height is checked: across, Detour's coarse polygon bounds already let a find lie a little
// outside the box, and lookups near a border rely on that.
bool withinHeight(glm::vec3 offset, glm::vec3 halfExtents) {
    constexpr float kSlack = 0.5f;  // polygon bounds are coarse in height too
    return std::abs(offset.y) <= halfExtents.y + kSlack;
}

// The nearest point when `point` lies over the level polygon `ref`, less than a step's height
// from it: nothing else can lie nearer.
bool onLevelPolygon(const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref, glm::vec3 point,
                    glm::vec3 searchExtents, NearestPoint& result) {
    glm::vec3 onIt{0.0f};
    if (!detail::overLevelPolygon(tile, poly, point, onIt) ||
        std::abs(point.y - onIt.y) > tile.header->walkableClimb ||
        !withinHeight(onIt - point, searchExtents))
        return false;
    result = {NavStatus::ok, onIt, ref};
    return true;
}

}  // namespace

void NavMesh::MeshDeleter::operator()(dtNavMesh* mesh) const {
    dtFreeNavMesh(mesh);
}
void NavMesh::QueryDeleter::operator()(dtNavMeshQuery* query) const {
    dtFreeNavMeshQuery(query);
}

NavMesh::NavMesh(std::unique_ptr<dtNavMesh, MeshDeleter> mesh,
                 std::unique_ptr<dtNavMeshQuery, QueryDeleter> query)
    : mesh_(std::move(mesh)), query_(std::move(query)) {}

NavMesh::~NavMesh() = default;

NavMeshResult NavMesh::adoptTile(unsigned char* tileData, int tileSize, spdlog::logger& logger) {
    std::unique_ptr<unsigned char, detail::DetourFree> owned(tileData);
    std::unique_ptr<dtNavMesh, MeshDeleter> mesh(dtAllocNavMesh());
    std::unique_ptr<dtNavMeshQuery, QueryDeleter> query(dtAllocNavMeshQuery());
    if (!mesh || !query) return {NavStatus::outOfMemory, nullptr};
    NavStatus status = navStatusFromDetour(mesh->init(owned.get(), tileSize, DT_TILE_FREE_DATA));
    if (status != NavStatus::ok) {
        logger.error("nav mesh: Detour refused the tile: {}", toString(status));
        return {status, nullptr};
    }
    owned.release();  // the mesh frees it now
    status = navStatusFromDetour(query->init(mesh.get(), kQueryNodes));
    if (status != NavStatus::ok) return {status, nullptr};
    return {NavStatus::ok,
            std::shared_ptr<NavMesh>(new NavMesh(std::move(mesh), std::move(query)))};
}

NavMeshResult NavMesh::build(const NavInput& input, const NavBuildSettings& settings,
                             spdlog::logger& logger) {
    detail::TileBuild built = detail::buildTile(input, settings, logger);
    if (built.status != NavStatus::ok) return {built.status, nullptr};
    return adoptTile(built.tile.bytes.release(), built.tile.size, logger);
}

NavMeshResult NavMesh::fromBytes(std::span<const std::uint8_t> bytes, spdlog::logger& logger) {
    const detail::UnwrappedTile unwrapped = detail::unwrapTile(bytes);
    const char* defect = unwrapped.defect ? unwrapped.defect : detail::tileDefect(unwrapped.tile);
    if (defect != nullptr) {
        logger.error("nav mesh: serialised mesh rejected: {}", defect);
        return {NavStatus::corruptData, nullptr};
    }
    auto* copy = static_cast<unsigned char*>(dtAlloc(unwrapped.tile.size(), DT_ALLOC_PERM));
    if (copy == nullptr) return {NavStatus::outOfMemory, nullptr};
    std::memcpy(copy, unwrapped.tile.data(), unwrapped.tile.size());
    return adoptTile(copy, static_cast<int>(unwrapped.tile.size()), logger);
}

std::vector<std::uint8_t> NavMesh::toBytes() const {
    const dtNavMesh& mesh = *mesh_;
    const dtMeshTile* tile = mesh.getTile(0);
    return detail::wrapTile({tile->data, static_cast<std::size_t>(tile->dataSize)});
}

NearestPoint NavMesh::nearestPoint(glm::vec3 point, glm::vec3 searchExtents) const {
    const dtQueryFilter filter;
    dtPolyRef ref = 0;
    NearestPoint result;
    const dtStatus status = query_->findNearestPoly(data(point), data(searchExtents), &filter, &ref,
                                                    data(result.point));
    if (dtStatusFailed(status)) {
        result.status = navStatusFromDetour(status);
    } else if (ref == 0 || !withinHeight(result.point - point, searchExtents)) {
        result = NearestPoint{};
    } else {
        result.status = NavStatus::ok;
        result.polygon = ref;
    }
    return result;
}

// Detour's own search takes a point that lies over a polygon, less than a step's height from
// it, to be on that polygon: nothing else can lie nearer. Checking the one polygon given is a
// small part of a search of the box around the point.
NearestPoint NavMesh::nearestPointFrom(std::uint64_t polygon, glm::vec3 point,
                                       glm::vec3 searchExtents) const {
    const auto ref = static_cast<dtPolyRef>(polygon);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    if (ref == 0 || dtStatusFailed(mesh_->getTileAndPolyByRef(ref, &tile, &poly)))
        return nearestPoint(point, searchExtents);
    NearestPoint result;
    if (onLevelPolygon(*tile, *poly, ref, point, searchExtents, result)) return result;
    // A point that left the polygon mostly lies over one next to it.
    for (unsigned int link = poly->firstLink; link != DT_NULL_LINK; link = tile->links[link].next) {
        const dtPolyRef next = tile->links[link].ref;
        const dtMeshTile* nextTile = nullptr;
        const dtPoly* nextPoly = nullptr;
        if (next != 0 && dtStatusSucceed(mesh_->getTileAndPolyByRef(next, &nextTile, &nextPoly)) &&
            onLevelPolygon(*nextTile, *nextPoly, next, point, searchExtents, result))
            return result;
    }
    bool over = false;
    if (dtStatusFailed(query_->closestPointOnPoly(ref, data(point), data(result.point), &over)) ||
        !over || std::abs(point.y - result.point.y) > tile->header->walkableClimb ||
        !withinHeight(result.point - point, searchExtents)) {
        return nearestPoint(point, searchExtents);
    }
    result.status = NavStatus::ok;
    result.polygon = ref;
    return result;
}

NearestPoint NavMesh::samplePosition(glm::vec3 point, float maxDistance) const {
    if (!(maxDistance >= 0.0f)) return {NavStatus::invalidInput, {}};
    NearestPoint nearest = nearestPoint(point, glm::vec3(maxDistance));
    const glm::vec3 offset = nearest.point - point;
    if (nearest.status == NavStatus::ok && glm::dot(offset, offset) > maxDistance * maxDistance) {
        return {NavStatus::notFound, {}};
    }
    return nearest;
}

RaycastHit NavMesh::raycast(glm::vec3 from, glm::vec3 to) const {
    const dtQueryFilter filter;
    dtPolyRef startRef = 0;
    glm::vec3 start{};
    const glm::vec3 extents = kDefaultSearchExtents;
    RaycastHit result;
    if (dtStatusFailed(
            query_->findNearestPoly(data(from), data(extents), &filter, &startRef, data(start))) ||
        startRef == 0) {
        return result;
    }
    float t = 0.0f;
    dtPolyRef visited[kRaycastMaxPolys];
    int visitedCount = 0;
    const dtStatus status =
        query_->raycast(startRef, data(start), data(to), &filter, &t, data(result.normal), visited,
                        &visitedCount, kRaycastMaxPolys);
    result.status = navStatusFromDetour(status);
    if (!succeeded(result.status)) return result;
    result.hit = t <= 1.0f;
    result.fraction = result.hit ? t : 1.0f;
    result.point = start + (to - start) * result.fraction;
    // Put the end point on the surface of the last polygon crossed.
    if (visitedCount > 0) {
        float height = result.point.y;
        if (dtStatusSucceed(
                query_->getPolyHeight(visited[visitedCount - 1], data(result.point), &height))) {
            result.point.y = height;
        }
    }
    return result;
}

int NavMesh::polygonCount() const {
    const dtNavMesh& mesh = *mesh_;
    return mesh.getTile(0)->header->polyCount;
}

glm::vec3 NavMesh::boundsMin() const {
    const dtNavMesh& mesh = *mesh_;
    const float* b = mesh.getTile(0)->header->bmin;
    return {b[0], b[1], b[2]};
}

glm::vec3 NavMesh::boundsMax() const {
    const dtNavMesh& mesh = *mesh_;
    const float* b = mesh.getTile(0)->header->bmax;
    return {b[0], b[1], b[2]};
}

}  // namespace nav
