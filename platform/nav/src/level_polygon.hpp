#pragma once

#include <DetourNavMesh.h>

#include <cmath>
#include <limits>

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

}  // namespace nav::detail
