/*
 * Turns triangles into the bytes of one Detour tile. buildTile() refuses bad input first, derives
 * the grid from settings and bounds, then runs Recast's stages in a fixed order: solid voxels,
 * filtered spans, compact open space, regions, contours, polygons and a height detail mesh, each
 * resting on earlier results. Recast objects are held by unique_ptr with the matching free
 * function, so an early return releases them. A failed step is logged and ends the build with a
 * status and an empty tile; the caller owns the bytes of a good one.
 */
#include "recast_build.hpp"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <glm/common.hpp>

#include "recast_log_context.hpp"

namespace nav::detail {

namespace {

// Area and flag of every walkable polygon: one kind of ground is all an arena needs.
constexpr unsigned short kWalkFlag = 1;
// Past this many cells a single-tile build grows too large for a phone; so does the index
// range of Detour's 16-bit tile vertices.
constexpr long kMaxGridCells = 2048L * 2048L;

struct HeightfieldFree {
    void operator()(rcHeightfield* field) const { rcFreeHeightField(field); }
};
struct CompactFree {
    void operator()(rcCompactHeightfield* field) const { rcFreeCompactHeightfield(field); }
};
struct ContourFree {
    void operator()(rcContourSet* contours) const { rcFreeContourSet(contours); }
};
struct PolyMeshFree {
    void operator()(rcPolyMesh* mesh) const { rcFreePolyMesh(mesh); }
};
struct DetailFree {
    void operator()(rcPolyMeshDetail* mesh) const { rcFreePolyMeshDetail(mesh); }
};

bool geometryIsValid(const TriangleGeometry& geometry, const char* what, spdlog::logger& logger) {
    if (geometry.indices.size() % 3 != 0) {
        logger.error("nav build: {} index count {} is not a multiple of 3", what,
                     geometry.indices.size());
        return false;
    }
    // Recast takes counts as int and steps through three floats per vertex, so the count times
    // three must fit an int. Indices below such a count then fit an int too, which
    // toRecastIndices() relies on.
    if (geometry.vertices.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 3)) {
        logger.error("nav build: too many {} vertices", what);
        return false;
    }
    const std::size_t vertexCount = geometry.vertices.size();
    for (std::uint32_t index : geometry.indices) {
        if (index >= vertexCount) {
            logger.error("nav build: {} index {} is past the {} vertices", what, index,
                         vertexCount);
            return false;
        }
    }
    for (const glm::vec3& v : geometry.vertices) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
            logger.error("nav build: {} has a vertex that is not a finite number", what);
            return false;
        }
    }
    return true;
}

// Written as conditions that must hold, so a NaN setting, for which these comparisons are false,
// is refused. The cell sizes must be above zero because makeConfig() divides by them.
bool settingsAreValid(const NavBuildSettings& s, spdlog::logger& logger) {
    const bool valid =
        s.cellSize > 0.0f && s.cellHeight > 0.0f && s.agentHeight > 0.0f && s.agentRadius >= 0.0f &&
        s.agentMaxClimb >= 0.0f && s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f &&
        s.regionMinSize >= 0.0f && s.regionMergeSize >= 0.0f && s.edgeMaxLength >= 0.0f &&
        s.edgeMaxError >= 0.0f && s.detailSampleDistance >= 0.0f && s.detailSampleMaxError >= 0.0f;
    if (!valid) logger.error("nav build: settings out of range");
    return valid;
}

void growBounds(const TriangleGeometry& geometry, glm::vec3& min, glm::vec3& max) {
    for (const glm::vec3& v : geometry.vertices) {
        min = glm::min(min, v);
        max = glm::max(max, v);
    }
}

rcConfig makeConfig(const NavInput& input, const NavBuildSettings& s) {
    rcConfig config{};
    config.cs = s.cellSize;
    config.ch = s.cellHeight;
    config.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so rounding errs toward keeping the agent
    // out of tight places. With cells 0.3 wide and 0.25 high, a height of 1.8 becomes 8 layers, a
    // climb of 0.4 becomes 1 layer and a radius of 0.5 becomes 2 cells.
    config.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / s.cellHeight));
    config.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / s.cellHeight));
    config.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / s.cellSize));
    // Truncates, so a length below one cell becomes 0, which Recast takes as no limit on edge
    // length.
    config.maxEdgeLen = static_cast<int>(s.edgeMaxLength / s.cellSize);
    config.maxSimplificationError = s.edgeMaxError;
    // The region settings are sides of a square while Recast wants an area in cells: a side of 3
    // with cells of 0.5 gives 6 squared, or 36.
    const auto regionCells = [&](float side) {
        return static_cast<int>(std::lround(std::pow(side / s.cellSize, 2.0f)));
    };
    config.minRegionArea = regionCells(s.regionMinSize);
    config.mergeRegionArea = regionCells(s.regionMergeSize);
    config.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    // The distance is given in cells and turned into world units; below 0.9 of a cell it becomes
    // 0, which turns off Recast's extra height samples.
    config.detailSampleDist =
        s.detailSampleDistance < 0.9f ? 0.0f : s.cellSize * s.detailSampleDistance;
    config.detailSampleMaxError = s.cellHeight * s.detailSampleMaxError;

    // Starts inside out, so the first vertex sets both corners; empty obstacles then leave the
    // walkable bounds as they are.
    glm::vec3 min(std::numeric_limits<float>::max());
    glm::vec3 max(std::numeric_limits<float>::lowest());
    growBounds(input.walkable, min, max);
    growBounds(input.obstacles, min, max);
    // Room above the highest floor for the agents' clearance test.
    max.y += s.agentHeight;
    // Recast puts a surface on top of the voxel that holds it, up to a cell height above the
    // real one, and a full cell for a surface on a voxel boundary, such as the lowest floor at
    // the bottom of the grid. A grid starting just under a cell lower puts the lowest floors
    // (an arena's ground) within a hundredth of a cell of their real height.
    min.y -= 0.99f * s.cellHeight;
    for (int axis = 0; axis < 3; ++axis) {
        config.bmin[axis] = min[axis];
        config.bmax[axis] = max[axis];
    }
    rcCalcGridSize(config.bmin, config.bmax, config.cs, &config.width, &config.height);
    return config;
}

bool gridIsBuildable(const rcConfig& config, spdlog::logger& logger) {
    const long cells = static_cast<long>(config.width) * static_cast<long>(config.height);
    const float spans = (config.bmax[1] - config.bmin[1]) / config.ch;
    // Recast clamps span heights to RC_SPAN_MAX_HEIGHT, so a taller grid would flatten its upper
    // floors. A width or height of 0 comes from geometry under half a cell across, as
    // rcCalcGridSize() rounds to the nearest cell.
    if (config.width <= 0 || config.height <= 0 || cells > kMaxGridCells ||
        spans >= static_cast<float>(RC_SPAN_MAX_HEIGHT)) {
        logger.error("nav build: grid of {} x {} cells and {:.0f} layers is out of range",
                     config.width, config.height, spans);
        return false;
    }
    return true;
}

std::vector<int> toRecastIndices(const TriangleGeometry& geometry) {
    return {geometry.indices.begin(), geometry.indices.end()};
}

// Hands the vec3 array over as the flat run of floats Recast expects, which needs vec3 to be three
// packed floats. front() on an empty vector is undefined, hence the null.
const float* vertexData(const TriangleGeometry& geometry) {
    return geometry.vertices.empty() ? nullptr : &geometry.vertices.front().x;
}

int triangleCount(const TriangleGeometry& geometry) {
    return static_cast<int>(geometry.indices.size() / 3);
}

bool rasterizeWalkable(RecastLogContext& context, const rcConfig& config,
                       const TriangleGeometry& walkable, rcHeightfield& field) {
    const std::vector<int> indices = toRecastIndices(walkable);
    const int vertexCount = static_cast<int>(walkable.vertices.size());
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount(walkable)),
                                     RC_NULL_AREA);
    // Areas start as null, and this call changes only those whose normal points up within the
    // slope limit. Steep triangles, and ones wound to face down, therefore still go in as solid
    // spans but carry no walkable area.
    rcMarkWalkableTriangles(&context, config.walkableSlopeAngle, vertexData(walkable), vertexCount,
                            indices.data(), triangleCount(walkable), areas.data());
    return rcRasterizeTriangles(&context, vertexData(walkable), vertexCount, indices.data(),
                                areas.data(), triangleCount(walkable), field, config.walkableClimb);
}

// Obstacles go in after the floor and as non-walkable: where an obstacle's span merges with
// the floor's, the merged span keeps the obstacle's top and its null area.
bool rasterizeObstacles(RecastLogContext& context, const rcConfig& config,
                        const TriangleGeometry& obstacles, rcHeightfield& field) {
    if (obstacles.empty()) return true;
    const std::vector<int> indices = toRecastIndices(obstacles);
    std::vector<unsigned char> areas(static_cast<std::size_t>(triangleCount(obstacles)),
                                     RC_NULL_AREA);
    return rcRasterizeTriangles(
        &context, vertexData(obstacles), static_cast<int>(obstacles.vertices.size()),
        indices.data(), areas.data(), triangleCount(obstacles), field, config.walkableClimb);
}

void filterUnwalkableSpans(RecastLogContext& context, const rcConfig& config,
                           rcHeightfield& field) {
    // The order matters. The first filter makes a low step walkable if it can be climbed from a
    // walkable span beneath, and the other two can still withdraw that at a ledge or under a low
    // ceiling. Run last, it would override the ledge filter.
    rcFilterLowHangingWalkableObstacles(&context, config.walkableClimb, field);
    rcFilterLedgeSpans(&context, config.walkableHeight, config.walkableClimb, field);
    rcFilterWalkableLowHeightSpans(&context, config.walkableHeight, field);
}

TileData createDetourTile(const rcConfig& config, const NavBuildSettings& s, rcPolyMesh& polys,
                          const rcPolyMeshDetail& detail) {
    // rcBuildPolyMesh() leaves the flags at zero, and Detour's default query filter passes only
    // polygons sharing a flag bit with its include mask, so without this step queries would find
    // no polygon.
    for (int i = 0; i < polys.npolys; ++i) {
        polys.flags[i] = polys.areas[i] == RC_WALKABLE_AREA ? kWalkFlag : 0;
    }
    dtNavMeshCreateParams params{};
    params.verts = polys.verts;
    params.vertCount = polys.nverts;
    params.polys = polys.polys;
    params.polyAreas = polys.areas;
    params.polyFlags = polys.flags;
    params.polyCount = polys.npolys;
    params.nvp = polys.nvp;
    params.detailMeshes = detail.meshes;
    params.detailVerts = detail.verts;
    params.detailVertsCount = detail.nverts;
    params.detailTris = detail.tris;
    params.detailTriCount = detail.ntris;
    // These three are in world units, unlike the cell counts of the same names in rcConfig.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, polys.bmin);
    rcVcopy(params.bmax, polys.bmax);
    params.cs = config.cs;
    params.ch = config.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    // Detour refuses, among others, meshes with 0xffff vertices or more; the empty tile returned
    // then is how buildTile() notices the failure.
    if (!dtCreateNavMeshData(&params, &data, &size)) return {};
    return {std::unique_ptr<unsigned char, DetourFree>(data), size};
}

}  // namespace

NavStatus validateBuildInput(const NavInput& input, const NavBuildSettings& settings,
                             spdlog::logger& logger) {
    if (input.walkable.empty()) {
        logger.error("nav build: no walkable triangles");
        return NavStatus::invalidInput;
    }
    if (!geometryIsValid(input.walkable, "walkable", logger) ||
        !geometryIsValid(input.obstacles, "obstacle", logger) ||
        !settingsAreValid(settings, logger)) {
        return NavStatus::invalidInput;
    }
    return NavStatus::ok;
}

TileBuild buildTile(const NavInput& input, const NavBuildSettings& settings,
                    spdlog::logger& logger) {
    if (auto status = validateBuildInput(input, settings, logger); status != NavStatus::ok) {
        return {status, {}};
    }
    const rcConfig config = makeConfig(input, settings);
    if (!gridIsBuildable(config, logger)) return {NavStatus::invalidInput, {}};

    RecastLogContext context(logger);
    const auto failed = [&](const char* step) {
        logger.error("nav build: {} failed", step);
        return TileBuild{NavStatus::buildFailed, {}};
    };
    std::unique_ptr<rcHeightfield, HeightfieldFree> field(rcAllocHeightfield());
    if (!field || !rcCreateHeightfield(&context, *field, config.width, config.height, config.bmin,
                                       config.bmax, config.cs, config.ch)) {
        return failed("heightfield");
    }
    if (!rasterizeWalkable(context, config, input.walkable, *field) ||
        !rasterizeObstacles(context, config, input.obstacles, *field)) {
        return failed("rasterising");
    }
    filterUnwalkableSpans(context, config, *field);

    std::unique_ptr<rcCompactHeightfield, CompactFree> compact(rcAllocCompactHeightfield());
    if (!compact || !rcBuildCompactHeightfield(&context, config.walkableHeight,
                                               config.walkableClimb, *field, *compact)) {
        return failed("compact heightfield");
    }
    // The compact form holds all that the later stages read, so the voxels can go now, which
    // lowers peak memory.
    field.reset();
    // Erosion pulls the walkable area back from walls and ledges by the agent's radius, so the
    // mesh limits where the agent's centre may be. It has to come before the regions, which are
    // drawn over what is left.
    if (!rcErodeWalkableArea(&context, config.walkableRadius, *compact)) return failed("erosion");
    // rcBuildRegions() grows regions from the distance field, so that must exist first. The 0 is
    // the border size: a lone tile needs no margin for neighbours.
    if (!rcBuildDistanceField(&context, *compact) ||
        !rcBuildRegions(&context, *compact, 0, config.minRegionArea, config.mergeRegionArea)) {
        return failed("regions");
    }
    std::unique_ptr<rcContourSet, ContourFree> contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&context, *compact, config.maxSimplificationError,
                                      config.maxEdgeLen, *contours)) {
        return failed("contours");
    }
    std::unique_ptr<rcPolyMesh, PolyMeshFree> polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&context, *contours, config.maxVertsPerPoly, *polys)) {
        return failed("polygon mesh");
    }
    // Recast reports success even with no polygons, and dtCreateNavMeshData() would refuse an
    // empty mesh, so this case gets a message of its own that names the likely cause.
    if (polys->npolys == 0) {
        logger.error("nav build: no walkable area is left after the agent radius");
        return {NavStatus::buildFailed, {}};
    }
    std::unique_ptr<rcPolyMeshDetail, DetailFree> detail(rcAllocPolyMeshDetail());
    // Samples heights from compact, which therefore has to live until here, so that the detail
    // mesh can follow slopes and steps the coarse polygons miss.
    if (!detail || !rcBuildPolyMeshDetail(&context, *polys, *compact, config.detailSampleDist,
                                          config.detailSampleMaxError, *detail)) {
        return failed("detail mesh");
    }
    TileData tile = createDetourTile(config, settings, *polys, *detail);
    if (!tile.bytes) return failed("Detour tile");
    return {NavStatus::ok, std::move(tile)};
}

}  // namespace nav::detail
