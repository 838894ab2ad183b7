/*
 * Walks the raw bytes of a tile and names the first thing wrong with them. tileDefect() goes from
 * the outside in, and the early checks make the later ones possible: the length admits a header
 * read, sane counts let layoutOf() compute offsets, and a total equal to the real length keeps the
 * section reads within the span. Vertices, polygons with their detail meshes, and tree nodes then
 * follow. Reordering these steps would let reads use counts not yet checked.
 */
#include "tile_check.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <vector>

namespace nav::detail {

namespace {

struct Sections {
    std::size_t total = 0;
    std::size_t verts = 0;
    std::size_t polys = 0;
    std::size_t detailMeshes = 0;
    std::size_t detailVerts = 0;
    std::size_t detailTris = 0;
    std::size_t bvNodes = 0;
};

// Rounds up to the next multiple of 4, as Detour pads its sections: 13 gives 16 and 12 stays 12.
std::size_t aligned(std::size_t size) {
    return (size + 3) & ~std::size_t{3};
}

// Infinity minus itself and NaN minus itself are both NaN, which equals nothing, so only finite
// values give 0.
bool finite(float value) {
    return value - value == 0.0f;
}

// Detour divides by the tile's extent and places the single tile at the origin of its grid.
bool placementIsSane(const dtMeshHeader& h) {
    for (int axis = 0; axis < 3; ++axis) {
        if (!finite(h.bmin[axis]) || !finite(h.bmax[axis])) return false;
    }
    return h.x == 0 && h.y == 0 && h.layer == 0 && h.bmax[0] > h.bmin[0] && h.bmax[2] > h.bmin[2] &&
           finite(h.bvQuantFactor);
}

// Negative counts have to be refused before layoutOf() casts them to size_t, where -1 would become
// a huge size.
bool countsAreSane(const dtMeshHeader& h) {
    return h.polyCount > 0 && h.vertCount >= 3 && h.maxLinkCount >= 0 &&
           h.detailMeshCount == h.polyCount && h.detailVertCount >= 0 && h.detailTriCount >= 0 &&
           h.bvNodeCount >= 0 && h.offMeshConCount == 0 && h.offMeshBase == h.polyCount;
}

// Section offsets in the order Detour's addTile lays them out.
Sections layoutOf(const dtMeshHeader& h) {
    Sections s;
    const auto count = [](int n) { return static_cast<std::size_t>(n); };
    s.total = aligned(sizeof(dtMeshHeader));
    s.verts = s.total;
    s.total += aligned(sizeof(float) * 3 * count(h.vertCount));
    s.polys = s.total;
    s.total += aligned(sizeof(dtPoly) * count(h.polyCount));
    // Links take room but get no offset: Detour fills them in when the tile is added, so their
    // bytes are not checked.
    s.total += aligned(sizeof(dtLink) * count(h.maxLinkCount));
    s.detailMeshes = s.total;
    s.total += aligned(sizeof(dtPolyDetail) * count(h.detailMeshCount));
    s.detailVerts = s.total;
    s.total += aligned(sizeof(float) * 3 * count(h.detailVertCount));
    s.detailTris = s.total;
    s.total += aligned(4 * count(h.detailTriCount));
    s.bvNodes = s.total;
    s.total += aligned(sizeof(dtBVNode) * count(h.bvNodeCount));
    return s;
}

// Copies the bytes out because the span need not be aligned for T. The caller must have made sure
// that offset plus sizeof(T) lies within it.
template <class T>
T readAt(std::span<const std::uint8_t> tile, std::size_t offset) {
    T value;
    std::memcpy(&value, tile.data() + offset, sizeof(T));
    return value;
}

bool polyIsSound(const dtPoly& poly, const dtMeshHeader& h) {
    if (poly.vertCount < 3 || poly.vertCount > DT_VERTS_PER_POLYGON) return false;
    if (poly.getType() != DT_POLYTYPE_GROUND) return false;
    for (int i = 0; i < poly.vertCount; ++i) {
        if (poly.verts[i] >= h.vertCount) return false;
        // Neighbours are stored as index plus one, with 0 for an edge without one: with 4
        // polygons, 4 names the last and 5 is refused. Values with DT_EXT_LINK describe a tile
        // side rather than a polygon.
        const unsigned short neighbour = poly.neis[i];
        const bool internal = neighbour != 0 && (neighbour & DT_EXT_LINK) == 0;
        if (internal && neighbour - 1 >= h.polyCount) return false;
    }
    return true;
}

bool detailIsSound(const dtPolyDetail& detail, const dtPoly& poly, const dtMeshHeader& h,
                   std::span<const std::uint8_t> tile, std::size_t trisOffset) {
    if (std::size_t{detail.vertBase} + detail.vertCount >
            static_cast<std::size_t>(h.detailVertCount) ||
        std::size_t{detail.triBase} + detail.triCount >
            static_cast<std::size_t>(h.detailTriCount)) {
        return false;
    }
    // A detail triangle's corner numbers run through the polygon's own corners first and then its
    // extra vertices: 4 corners and 2 extras allow 0 to 5. The fourth byte of each triangle holds
    // edge flags, not an index, so the loop leaves it out.
    const int cornerLimit = poly.vertCount + detail.vertCount;
    for (unsigned t = 0; t < detail.triCount; ++t) {
        const std::size_t at = trisOffset + 4 * (std::size_t{detail.triBase} + t);
        for (std::size_t k = 0; k < 3; ++k) {
            if (tile[at + k] >= cornerLimit) return false;
        }
    }
    return true;
}

bool floatsAreFinite(std::span<const std::uint8_t> tile, std::size_t offset, int vertexCount) {
    for (std::size_t i = 0; i < 3 * static_cast<std::size_t>(vertexCount); ++i) {
        if (!finite(readAt<float>(tile, offset + i * sizeof(float)))) return false;
    }
    return true;
}

}  // namespace

const char* tileDefect(std::span<const std::uint8_t> tile) {
    if (tile.size() < sizeof(dtMeshHeader)) return "shorter than a tile header";
    const auto header = readAt<dtMeshHeader>(tile, 0);
    if (header.magic != DT_NAVMESH_MAGIC) return "not a Detour tile";
    if (header.version != DT_NAVMESH_VERSION) return "Detour tile of another version";
    if (!countsAreSane(header)) return "tile counts out of range";
    if (!placementIsSane(header)) return "tile bounds out of range";
    const Sections sections = layoutOf(header);
    if (sections.total != tile.size()) return "tile size does not match its counts";
    if (!floatsAreFinite(tile, sections.verts, header.vertCount) ||
        !floatsAreFinite(tile, sections.detailVerts, header.detailVertCount)) {
        return "vertex that is not a finite number";
    }

    for (int i = 0; i < header.polyCount; ++i) {
        const std::size_t index = static_cast<std::size_t>(i);
        const auto poly = readAt<dtPoly>(tile, sections.polys + index * sizeof(dtPoly));
        if (!polyIsSound(poly, header)) return "polygon out of range";
        const auto detail =
            readAt<dtPolyDetail>(tile, sections.detailMeshes + index * sizeof(dtPolyDetail));
        if (!detailIsSound(detail, poly, header, tile, sections.detailTris)) {
            return "detail mesh out of range";
        }
    }
    // With 10 polygons and 19 nodes, i may run from -19 to 9.
    for (int i = 0; i < header.bvNodeCount; ++i) {
        const auto offset = sections.bvNodes + static_cast<std::size_t>(i) * sizeof(dtBVNode);
        const auto node = readAt<dtBVNode>(tile, offset);
        // A leaf names a polygon; an inner node holds how far to skip past its subtree.
        if (node.i >= header.polyCount || node.i < -header.bvNodeCount) {
            return "bounding volume tree out of range";
        }
    }
    return nullptr;
}

}  // namespace nav::detail
