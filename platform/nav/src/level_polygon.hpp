#pragma once

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cmath>
#include <limits>

#include <glm/vec3.hpp>

namespace nav::detail {

// The height of a level polygon (no detail vertices, its corners at one height), where the
// surface is that height all over; NaN for any other. Most of an arena's floor is level, and
// there a height needs none of the search of detail triangles Detour's height query makes.
inline float levelHeight(const dtMeshTile& tile, const dtPoly& poly) {
    constexpr float kLevel = 1e-4f;
    const float notLevel = std::numeric_limits<float>::quiet_NaN();
    // Detail vertices are only added where the surface leaves the polygon's plane.
    if (poly.getType() != DT_POLYTYPE_GROUND || tile.detailMeshes == nullptr ||
        tile.detailMeshes[&poly - tile.polys].vertCount != 0)
        return notLevel;
    const float height = tile.verts[3 * poly.verts[0] + 1];
    for (int k = 1; k < poly.vertCount; ++k)
        if (std::abs(tile.verts[3 * poly.verts[k] + 1] - height) > kLevel) return notLevel;
    return height;
}

// A point over a level polygon lies on it at the polygon's height: true, with that point.
inline bool overLevelPolygon(const dtMeshTile& tile, const dtPoly& poly, glm::vec3 point,
                             glm::vec3& onIt) {
    const float height = levelHeight(tile, poly);
    if (std::isnan(height)) return false;
    float corners[3 * DT_VERTS_PER_POLYGON];
    for (int k = 0; k < poly.vertCount; ++k)
        dtVcopy(&corners[3 * k], &tile.verts[3 * poly.verts[k]]);
    if (!dtPointInPolygon(&point.x, corners, poly.vertCount)) return false;
    onIt = {point.x, height, point.z};
    return true;
}

}  // namespace nav::detail
