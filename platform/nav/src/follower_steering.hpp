#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "neighbour_grid.hpp"

namespace nav::detail {

// How one light-steered agent moves: Detour's own limits and weights, as the crowd has them.
struct FollowerLimits {
    float speed = 0.0f;  // 0 while the agent stands (stopped or without a destination)
    float radius = 0.0f;
    float acceleration = 0.0f;
    float stoppingDistance = 0.0f;
    float touchRange = 0.0f;       // the farthest a neighbour may touch the agent from
    float separationRange = 0.0f;  // neighbours within this distance push the agent aside
    float separationWeight = 0.0f;
};

// An agent steered without Detour's crowd, for the walks after a point that moves a little at a
// time: straight at the destination while the mesh raycast finds that line clear, else along a
// corridor of Detour's own path, planned again only when the destination moved far or the
// straight line stopped leading there. Neighbours keep it apart through the shared grid; it
// moves over the surface of the mesh and never leaves it.
struct Follower {
    enum class Way { unplanned, straight, corridor };

    glm::vec3 position{0.0f};
    dtPolyRef polygon = 0;  // under `position`; 0 while off the mesh
    glm::vec3 velocity{0.0f};
    bool hasTarget = false;
    glm::vec3 target{0.0f};
    dtPolyRef targetPolygon = 0;
    bool targetNudged = false;  // moved without a search since `targetPolygon` was found
    Way way = Way::unplanned;
    glm::vec3 plannedFor{0.0f};  // the target the way was chosen for
    float recheckIn = 0.0f;      // on a corridor: seconds until the straight line is tried again
    // Progress: the least distance to the target seen lately, for how long none was made, and
    // whether a corridor was tried since.
    float closest = 0.0f;
    float stalledFor = 0.0f;
    bool triedCorridor = false;
    glm::vec3 next{0.0f};  // where this step's velocity takes it, before overlaps are resolved
    // The nearest neighbours (their grid slots) at the start of the step, as Detour keeps them
    // for separation and overlaps.
    static constexpr int kMaxNeighbours = 6;
    std::array<std::uint32_t, kMaxNeighbours> neighbours{};
    std::array<float, kMaxNeighbours> neighbourDistances{};  // squared
    std::array<glm::vec2, kMaxNeighbours> neighbourPositions{};
    int neighbourCount = 0;
    // The height of the polygon it stands on while that polygon is level; NaN when it is not.
    dtPolyRef levelPolygon = 0;
    float levelHeight = 0.0f;
    std::unique_ptr<dtPathCorridor> corridor;  // made the first time a corridor is needed
};

// What one step of a follower found.
enum class FollowerStep { moved, blocked };

// An agent in the overlap resolution of one step, by crowd slot.
struct Body {
    glm::vec2 position{0.0f};
    float radius = 0.0f;
    const Follower* follower = nullptr;  // its neighbours; null for Detour's agents
    bool steered = false;                // false for an empty slot
};

// Detour's collision resolution, where followers take part: each follower is pushed out of the
// neighbours it overlaps by part of the penetration, and a Detour agent it overlaps is pushed
// the other way, as Detour's crowd pushes both; each body's pushes are averaged, a few times
// over. `pushes` and `counts` are scratch space.
void resolveOverlaps(std::vector<Body>& bodies, std::vector<glm::vec2>& pushes,
                     std::vector<float>& counts);

// What the followers of one crowd share in a step, kept from step to step.
struct FollowerSpace {
    NeighbourGrid grid;
    std::vector<Body> bodies;
    std::vector<glm::vec2> pushes;
    std::vector<float> counts;
};

// The follower steering over one mesh. Detour's query calls are const, but its corridor asks
// for a mutable query object out of habit.
class FollowerSteering {
  public:
    // `searchExtents`: half the box searched for the surface under a destination.
    FollowerSteering(const dtNavMeshQuery& query, glm::vec3 searchExtents)
        : query_(query), searchExtents_(searchExtents) {}

    // A new destination on the mesh; the way is kept while it stays near the old one.
    void setTarget(Follower& follower, glm::vec3 point, dtPolyRef polygon) const;
    void clearTarget(Follower& follower) const;
    // Walking straight, a destination near the one the way was chosen for is taken as it is:
    // it needs no search of the mesh (the straight walk stays on the surface by itself, and a
    // stall plans the way anew). False, with nothing changed, otherwise.
    bool nudgeTarget(Follower& follower, glm::vec3 point) const;
    // Puts the follower, at rest, at `point` on `polygon` (0 takes it off the mesh).
    void place(Follower& follower, glm::vec3 point, dtPolyRef polygon) const;

    // A step of `dt` seconds in two halves. First the velocity, from the way to the target and
    // the neighbours in `grid` (which holds every agent of the crowd, `self` the follower's own
    // entry), and the point it leads to, `next`. Then, once overlaps are resolved, the move
    // over the surface to `to`. Blocked when it made no way toward its target for a while, even
    // along a corridor.
    void steer(Follower& follower, const FollowerLimits& limits, std::uint32_t self,
               const NeighbourGrid& grid, float dt) const;
    FollowerStep settle(Follower& follower, glm::vec2 to, const FollowerLimits& limits,
                        float dt) const;

    float remainingDistance(const Follower& follower) const;

  private:
    dtNavMeshQuery* mutableQuery() const { return const_cast<dtNavMeshQuery*>(&query_); }
    void plan(Follower& follower) const;
    bool lineIsClear(const Follower& follower) const;
    bool planCorridor(Follower& follower) const;
    // Where the follower heads next, and how far the end of its way is when it is in sight.
    struct Aim {
        glm::vec3 point{0.0f};
        bool endInSight = false;
        float toEnd = 0.0f;
    };
    Aim aim(const Follower& follower) const;
    glm::vec3 desiredVelocity(const Follower& follower, const FollowerLimits& limits) const;
    bool watchProgress(Follower& follower, const FollowerLimits& limits, float dt) const;
    void moveOnSurface(Follower& follower, glm::vec3 to) const;
    float heightAt(Follower& follower, glm::vec3 point) const;
    float levelHeightOf(dtPolyRef polygon) const;
    void gatherNeighbours(Follower& follower, float range, std::uint32_t self,
                          const NeighbourGrid& grid) const;
    glm::vec3 separate(const Follower& follower, glm::vec3 desired,
                       const FollowerLimits& limits) const;

    void findTargetSurface(Follower& follower) const;

    const dtNavMeshQuery& query_;
    glm::vec3 searchExtents_;
    dtQueryFilter filter_;
};

}  // namespace nav::detail
