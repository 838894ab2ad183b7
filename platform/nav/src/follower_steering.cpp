#include "follower_steering.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>

#include "level_polygon.hpp"

namespace nav::detail {

namespace {

// Polygons a follower's path may hold; an arena's walks cross a few dozen at most.
constexpr int kMaxPath = 64;
constexpr int kMaxVisited = 16;  // polygons one step's move may cross
// A destination moved farther than this from the one the way was chosen for is planned anew.
constexpr float kReplanDistance = 2.0f;
// On a corridor the straight line is tried again this often, to leave the corridor once the
// block is passed.
constexpr float kRecheckInterval = 0.5f;
// Way toward the target counts as progress once it is this much; with none for the stall
// time a straight walk is planned again along a corridor, and a corridor walk is blocked.
constexpr float kProgress = 0.25f;
constexpr float kStallTime = 1.0f;
// Closer than this many radii (beyond the stopping distance) a follower is where it walks to,
// and standing still there is no stall.
constexpr float kNearRadii = 4.0f;
// Detour brakes over the last two radii to the end of the path, and resolves overlaps by this
// share of the penetration each step.
constexpr float kBrakingRadii = 2.0f;
constexpr float kResolveFactor = 0.7f;
constexpr float kTiny = 1e-4f;

glm::vec2 flat(glm::vec3 v) {
    return {v.x, v.z};
}

float flatDistance(glm::vec3 a, glm::vec3 b) {
    return glm::length(flat(a - b));
}

// The target pulls at full speed, then brakes near the end of the path as Detour's agents do.
glm::vec3 pull(glm::vec3 from, glm::vec3 toward, bool endInSight, float distanceToEnd,
               const FollowerLimits& limits) {
    glm::vec3 direction{toward.x - from.x, 0.0f, toward.z - from.z};
    const float length = glm::length(direction);
    if (length < kTiny) return glm::vec3(0.0f);
    const float braking = kBrakingRadii * limits.radius;
    const float scale =
        endInSight && braking > 0.0f ? std::min(1.0f, distanceToEnd / braking) : 1.0f;
    return direction * (limits.speed * scale / length);
}

glm::vec3 limitChange(glm::vec3 velocity, glm::vec3 desired, float maxChange) {
    const glm::vec3 change = desired - velocity;
    const float length = glm::length(change);
    const glm::vec3 next = length > maxChange ? velocity + change * (maxChange / length) : desired;
    return glm::dot(next, next) < 1e-8f ? glm::vec3(0.0f) : next;
}

}  // namespace

void resolveOverlaps(std::vector<Body>& bodies, std::vector<glm::vec2>& pushes,
                     std::vector<float>& counts) {
    constexpr int kIterations = 4;  // as Detour's crowd
    for (int iteration = 0; iteration < kIterations; ++iteration) {
        pushes.assign(bodies.size(), glm::vec2(0.0f));
        counts.assign(bodies.size(), 0.0f);
        for (std::uint32_t self = 0; self < bodies.size(); ++self) {
            const Body& body = bodies[self];
            if (body.follower == nullptr) continue;
            for (int k = 0; k < body.follower->neighbourCount; ++k) {
                const std::uint32_t slot = body.follower->neighbours[static_cast<std::size_t>(k)];
                const Body& other = bodies[slot];
                const glm::vec2 apart = body.position - other.position;
                const float touching = body.radius + other.radius;
                const float squared = glm::dot(apart, apart);
                if (!other.steered || squared > touching * touching) continue;
                const float distance = std::sqrt(squared);
                // Two agents on one spot part along a direction of their own.
                const glm::vec2 away = distance > kTiny
                                           ? apart / distance
                                           : glm::vec2(self < slot ? 1.0f : -1.0f, 0.0f);
                const glm::vec2 push = away * ((touching - distance) * 0.5f * kResolveFactor);
                pushes[self] += push;
                counts[self] += 1.0f;
                // A follower's own list pushes it; a Detour agent has none, and is pushed here.
                if (other.follower == nullptr) {
                    pushes[slot] -= push;
                    counts[slot] += 1.0f;
                }
            }
        }
        for (std::size_t k = 0; k < bodies.size(); ++k)
            if (counts[k] > 0.0f) bodies[k].position += pushes[k] / counts[k];
    }
}

// The nearest few within `range`, nearest first.
void FollowerSteering::gatherNeighbours(Follower& follower, float range, std::uint32_t self,
                                        const NeighbourGrid& grid) const {
    const glm::vec2 here = flat(follower.position);
    auto& slots = follower.neighbours;
    auto& distances = follower.neighbourDistances;
    auto& positions = follower.neighbourPositions;
    int count = 0;
    grid.forEachNear(here, range, [&](const NeighbourGrid::Entry& other) {
        if (other.slot == self) return;
        const glm::vec2 apart = here - other.position;
        const float squared = glm::dot(apart, apart);
        if (squared > range * range) return;
        if (count == Follower::kMaxNeighbours && squared >= distances[count - 1]) return;
        int at = count < Follower::kMaxNeighbours ? count++ : count - 1;
        for (; at > 0 && distances[static_cast<std::size_t>(at - 1)] > squared; --at) {
            distances[static_cast<std::size_t>(at)] = distances[static_cast<std::size_t>(at - 1)];
            slots[static_cast<std::size_t>(at)] = slots[static_cast<std::size_t>(at - 1)];
            positions[static_cast<std::size_t>(at)] = positions[static_cast<std::size_t>(at - 1)];
        }
        distances[static_cast<std::size_t>(at)] = squared;
        slots[static_cast<std::size_t>(at)] = other.slot;
        positions[static_cast<std::size_t>(at)] = other.position;
    });
    follower.neighbourCount = count;
}

// Detour's separation: each neighbour within range pushes, more the closer it is; the pushes
// are averaged, and the result never exceeds the top speed (Detour clamps to the agent's
// desired speed, which braking does not lower).
glm::vec3 FollowerSteering::separate(const Follower& follower, glm::vec3 desired,
                                     const FollowerLimits& limits) const {
    const float range = limits.separationRange;
    if (!(range > 0.0f) || limits.separationWeight <= 0.0f) return desired;
    const glm::vec2 here = flat(follower.position);
    glm::vec2 push{0.0f};
    float count = 0.0f;
    for (int k = 0; k < follower.neighbourCount; ++k) {
        const auto at = static_cast<std::size_t>(k);
        const float squared = follower.neighbourDistances[at];
        if (squared < 1e-5f) continue;
        const glm::vec2 apart = here - follower.neighbourPositions[at];
        const float distance = std::sqrt(squared);
        const float weight = limits.separationWeight * (1.0f - squared / (range * range));
        push += apart * (weight / distance);
        count += 1.0f;
    }
    if (count == 0.0f) return desired;
    glm::vec3 steered = desired + glm::vec3(push.x, 0.0f, push.y) / count;
    const float speed = limits.speed;
    const float steeredSpeed = glm::length(steered);
    if (steeredSpeed > speed) steered *= steeredSpeed > kTiny ? speed / steeredSpeed : 0.0f;
    return steered;
}

void FollowerSteering::setTarget(Follower& follower, glm::vec3 point, dtPolyRef polygon) const {
    const bool near =
        follower.hasTarget && flatDistance(point, follower.plannedFor) <= kReplanDistance;
    follower.hasTarget = true;
    follower.target = point;
    follower.targetPolygon = polygon;
    follower.targetNudged = false;
    if (!near) {
        follower.way = Follower::Way::unplanned;
        return;
    }
    if (follower.way != Follower::Way::corridor) return;
    // A short move of the end slides it over the surface; where something stands between the
    // old end and the new, the way is planned again.
    dtPathCorridor& corridor = *follower.corridor;
    if (!corridor.moveTargetPosition(&point.x, mutableQuery(), &filter_) ||
        corridor.getLastPoly() != polygon)
        follower.way = Follower::Way::unplanned;
}

bool FollowerSteering::nudgeTarget(Follower& follower, glm::vec3 point) const {
    if (!follower.hasTarget || follower.way != Follower::Way::straight ||
        flatDistance(point, follower.plannedFor) > kReplanDistance)
        return false;
    follower.target = point;
    follower.targetNudged = true;
    return true;
}

// A destination moved without a search is put on the surface before a way is planned to it.
void FollowerSteering::findTargetSurface(Follower& follower) const {
    if (!follower.targetNudged) return;
    follower.targetNudged = false;
    dtPolyRef polygon = 0;
    glm::vec3 onSurface{0.0f};
    if (dtStatusSucceed(query_.findNearestPoly(&follower.target.x, &searchExtents_.x, &filter_,
                                               &polygon, &onSurface.x)) &&
        polygon != 0) {
        follower.target = onSurface;
        follower.targetPolygon = polygon;
    }
}

void FollowerSteering::clearTarget(Follower& follower) const {
    follower.hasTarget = false;
    follower.way = Follower::Way::unplanned;
}

void FollowerSteering::place(Follower& follower, glm::vec3 point, dtPolyRef polygon) const {
    follower.position = point;
    follower.polygon = polygon;
    follower.velocity = glm::vec3(0.0f);
    follower.way = Follower::Way::unplanned;
}

bool FollowerSteering::lineIsClear(const Follower& follower) const {
    float t = 0.0f;
    glm::vec3 normal{0.0f};
    dtPolyRef visited[kMaxPath];
    int count = 0;
    const dtStatus status =
        query_.raycast(follower.polygon, &follower.position.x, &follower.target.x, &filter_, &t,
                       &normal.x, visited, &count, kMaxPath);
    return dtStatusSucceed(status) && t > 1.0f;
}

bool FollowerSteering::planCorridor(Follower& follower) const {
    findTargetSurface(follower);
    dtPolyRef path[kMaxPath];
    int count = 0;
    const dtStatus status =
        query_.findPath(follower.polygon, follower.targetPolygon, &follower.position.x,
                        &follower.target.x, &filter_, path, &count, kMaxPath);
    if (dtStatusFailed(status) || count == 0) return false;
    if (!follower.corridor) {
        follower.corridor = std::make_unique<dtPathCorridor>();
        if (!follower.corridor->init(kMaxPath)) {
            follower.corridor.reset();
            return false;
        }
    }
    // A path that ends short of the target (none reaches it) ends at its nearest point.
    glm::vec3 end = follower.target;
    if (path[count - 1] != follower.targetPolygon)
        query_.closestPointOnPoly(path[count - 1], &follower.target.x, &end.x, nullptr);
    follower.corridor->reset(follower.polygon, &follower.position.x);
    follower.corridor->setCorridor(&end.x, path, count);
    return true;
}

void FollowerSteering::plan(Follower& follower) const {
    findTargetSurface(follower);
    follower.plannedFor = follower.target;
    follower.closest = flatDistance(follower.position, follower.target);
    follower.stalledFor = 0.0f;
    follower.recheckIn = kRecheckInterval;
    const bool straight = lineIsClear(follower) || !planCorridor(follower);
    follower.way = straight ? Follower::Way::straight : Follower::Way::corridor;
}

FollowerSteering::Aim FollowerSteering::aim(const Follower& follower) const {
    if (follower.way != Follower::Way::corridor)
        return {follower.target, true, flatDistance(follower.position, follower.target)};
    float corners[3 * 2];
    unsigned char flags[2];
    dtPolyRef polygons[2];
    const int count =
        follower.corridor->findCorners(corners, flags, polygons, 2, mutableQuery(), &filter_);
    if (count == 0) {
        const float* end = follower.corridor->getTarget();
        const glm::vec3 point{end[0], end[1], end[2]};
        return {point, true, flatDistance(follower.position, point)};
    }
    const glm::vec3 next{corners[0], corners[1], corners[2]};
    const glm::vec3 last{corners[3 * (count - 1)], corners[3 * (count - 1) + 1],
                         corners[3 * (count - 1) + 2]};
    return {next, (flags[count - 1] & DT_STRAIGHTPATH_END) != 0,
            flatDistance(follower.position, last)};
}

glm::vec3 FollowerSteering::desiredVelocity(const Follower& follower,
                                            const FollowerLimits& limits) const {
    if (!follower.hasTarget || !(limits.speed > 0.0f)) return glm::vec3(0.0f);
    const Aim heading = aim(follower);
    if (heading.endInSight && limits.stoppingDistance > 0.0f &&
        heading.toEnd <= limits.stoppingDistance)
        return glm::vec3(0.0f);
    return pull(follower.position, heading.point, heading.endInSight, heading.toEnd, limits);
}

// True when the follower made no way toward its target for twice the stall time while still
// far from it. A straight walk that stalls is planned along a corridor at half that time.
bool FollowerSteering::watchProgress(Follower& follower, const FollowerLimits& limits,
                                     float dt) const {
    const float distance = flatDistance(follower.position, follower.target);
    const float near = kNearRadii * limits.radius + limits.stoppingDistance;
    if (!(limits.speed > 0.0f) || distance <= near || distance < follower.closest - kProgress) {
        follower.closest = distance;
        follower.stalledFor = 0.0f;
        follower.triedCorridor = false;
        return false;
    }
    follower.stalledFor += dt;
    if (follower.stalledFor >= 2.0f * kStallTime) {
        follower.stalledFor = 0.0f;
        follower.closest = distance;
        follower.triedCorridor = false;
        return true;
    }
    if (follower.stalledFor >= kStallTime && !follower.triedCorridor) {
        follower.triedCorridor = true;
        if (follower.way != Follower::Way::corridor && planCorridor(follower))
            follower.way = Follower::Way::corridor;
    }
    return false;
}

void FollowerSteering::moveOnSurface(Follower& follower, glm::vec3 to) const {
    if (follower.way == Follower::Way::corridor) {
        dtPathCorridor& corridor = *follower.corridor;
        corridor.movePosition(&to.x, mutableQuery(), &filter_);
        const float* pos = corridor.getPos();
        follower.position = {pos[0], pos[1], pos[2]};
        follower.polygon = corridor.getFirstPoly();
        return;
    }
    // Most steps end on the polygon they began on; on a level one that needs no search.
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    glm::vec3 reached{0.0f};
    const dtNavMesh* mesh = query_.getAttachedNavMesh();
    if (mesh != nullptr &&
        dtStatusSucceed(mesh->getTileAndPolyByRef(follower.polygon, &tile, &poly)) &&
        overLevelPolygon(*tile, *poly, to, reached)) {
        follower.position = reached;
        return;
    }
    dtPolyRef visited[kMaxVisited];
    int count = 0;
    if (dtStatusFailed(query_.moveAlongSurface(follower.polygon, &follower.position.x, &to.x,
                                               &filter_, &reached.x, visited, &count,
                                               kMaxVisited)) ||
        count == 0)
        return;
    follower.polygon = visited[count - 1];
    reached.y = heightAt(follower, reached);
    follower.position = reached;
}

float FollowerSteering::heightAt(Follower& follower, glm::vec3 point) const {
    if (follower.levelPolygon != follower.polygon) {
        follower.levelPolygon = follower.polygon;
        follower.levelHeight = levelHeightOf(follower.polygon);
    }
    if (!std::isnan(follower.levelHeight)) return follower.levelHeight;
    float height = point.y;
    query_.getPolyHeight(follower.polygon, &point.x, &height);
    return height;
}

float FollowerSteering::levelHeightOf(dtPolyRef polygon) const {
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    const dtNavMesh* mesh = query_.getAttachedNavMesh();
    if (mesh == nullptr || dtStatusFailed(mesh->getTileAndPolyByRef(polygon, &tile, &poly)))
        return std::numeric_limits<float>::quiet_NaN();
    return levelHeight(*tile, *poly);
}

void FollowerSteering::steer(Follower& follower, const FollowerLimits& limits, std::uint32_t self,
                             const NeighbourGrid& grid, float dt) const {
    follower.next = follower.position;
    if (follower.polygon == 0) return;
    const bool walking = follower.hasTarget && limits.speed > 0.0f;
    if (walking && follower.way == Follower::Way::unplanned) plan(follower);
    if (walking && follower.way == Follower::Way::corridor && (follower.recheckIn -= dt) <= 0.0f) {
        follower.recheckIn = kRecheckInterval;
        if (lineIsClear(follower)) follower.way = Follower::Way::straight;
    }
    // Walking, it keeps apart from the neighbours in its range; standing, it only needs the
    // ones that touch it, to be pushed aside by them.
    gatherNeighbours(follower, walking ? limits.separationRange : limits.touchRange, self, grid);
    glm::vec3 desired = desiredVelocity(follower, limits);
    if (walking) desired = separate(follower, desired, limits);
    follower.velocity = limitChange(follower.velocity, desired, limits.acceleration * dt);
    follower.next = follower.position + follower.velocity * dt;
}

FollowerStep FollowerSteering::settle(Follower& follower, glm::vec2 to,
                                      const FollowerLimits& limits, float dt) const {
    if (follower.polygon == 0) return FollowerStep::moved;
    const glm::vec2 offset = to - flat(follower.position);
    if (glm::dot(offset, offset) > 1e-10f) moveOnSurface(follower, {to.x, follower.next.y, to.y});
    const bool walking = follower.hasTarget && limits.speed > 0.0f;
    return walking && watchProgress(follower, limits, dt) ? FollowerStep::blocked
                                                          : FollowerStep::moved;
}

float FollowerSteering::remainingDistance(const Follower& follower) const {
    if (!follower.hasTarget) return 0.0f;
    if (follower.way != Follower::Way::corridor)
        return glm::length(follower.target - follower.position);
    const dtPathCorridor& corridor = *follower.corridor;
    float straight[3 * kMaxPath];
    int count = 0;
    query_.findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                            corridor.getPathCount(), straight, nullptr, nullptr, &count, kMaxPath);
    float length = 0.0f;
    glm::vec3 previous = follower.position;
    for (int k = 0; k < count; ++k) {
        const glm::vec3 corner{straight[3 * k], straight[3 * k + 1], straight[3 * k + 2]};
        length += glm::length(corner - previous);
        previous = corner;
    }
    return length;
}

}  // namespace nav::detail
