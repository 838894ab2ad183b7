#include "nav/crowd.hpp"

#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cassert>
#include <cmath>

#include <glm/geometric.hpp>

#include "follower_steering.hpp"
#include "neighbour_grid.hpp"

namespace nav {

namespace {

// Detour lets corridors search this many polygons ahead.
constexpr int kMaxStraightPath = 256;
// Stands for "the end of the path is not in sight".
constexpr float kFar = 1e30f;
// Beyond touching, for the neighbour search of an idle agent.
constexpr float kTouchMargin = 0.25f;
constexpr unsigned char kUpdateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                       DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                                       DT_CROWD_SEPARATION;
constexpr unsigned char kPathOptimizations = DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
// A blocked follower is steered by Detour's crowd this long before it is taken back.
constexpr float kFallbackTime = 2.0f;

glm::vec3 toVec(const float* v) {
    return {v[0], v[1], v[2]};
}

// Medium sampling quality: good enough steering for a few hundred agents on a phone.
dtObstacleAvoidanceParams avoidanceParamsForBand(int band) {
    const AvoidanceWeights weights = avoidanceWeightsForBand(band);
    dtObstacleAvoidanceParams params{};
    params.velBias = 0.5f;
    params.weightDesVel = weights.desiredVelocity;
    params.weightCurVel = weights.currentVelocity;
    params.weightSide = weights.side;
    params.weightToi = weights.timeToImpact;
    params.horizTime = 2.5f;
    params.gridSize = 33;
    params.adaptiveDivs = 5;
    params.adaptiveRings = 2;
    params.adaptiveDepth = 2;
    return params;
}

// From `start` through `count` corners of three floats each.
float polylineLength(glm::vec3 start, const float* corners, int count) {
    float length = 0.0f;
    glm::vec3 previous = start;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 corner = toVec(&corners[3 * i]);
        length += glm::length(corner - previous);
        previous = corner;
    }
    return length;
}

void keepOffMesh(dtCrowdAgent& agent, const glm::vec3& position) {
    agent.corridor.reset(0, &position.x);
    agent.state = DT_CROWDAGENT_STATE_INVALID;
    agent.npos[0] = position.x;
    agent.npos[1] = position.y;
    agent.npos[2] = position.z;
}

}  // namespace

struct Crowd::Slot {
    std::uint32_t generation = 1;
    bool live = false;
    bool enabled = false;
    bool stopped = false;
    bool hasDestination = false;
    bool arriving = false;  // within braking distance of the destination
    bool halting = false;   // within the stopping distance of the destination
    bool idle = false;      // stopped, halting or without a destination: not steering anywhere
    int detourIndex = -1;   // -1 while disabled
    AgentParams params;
    glm::vec3 position{0.0f};  // kept while the agent is out of Detour's crowd
    glm::vec3 destination{0.0f};
    dtPolyRef destinationPolygon = 0;
    std::unique_ptr<detail::Follower> follower;  // while steered as a follower
    float fallbackFor = 0.0f;  // seconds a blocked follower has left in Detour's crowd

    // The follower while it steers itself, not handed to Detour's crowd.
    detail::Follower* light() const { return detourIndex < 0 ? follower.get() : nullptr; }
};

void Crowd::DetourCrowdFree::operator()(dtCrowd* crowd) const {
    dtFreeCrowd(crowd);
}

CrowdResult Crowd::create(std::shared_ptr<NavMesh> mesh, const CrowdSettings& settings,
                          std::shared_ptr<spdlog::logger> logger) {
    assert(mesh && logger);
    if (settings.maxAgents <= 0 || !(settings.maxAgentRadius > 0.0f)) {
        logger->error("crowd: settings out of range");
        return {NavStatus::invalidInput, nullptr};
    }
    std::unique_ptr<dtCrowd, DetourCrowdFree> crowd(dtAllocCrowd());
    if (!crowd || !crowd->init(settings.maxAgents, settings.maxAgentRadius, &mesh->detourMesh())) {
        logger->error("crowd: Detour could not set up a crowd of {} agents", settings.maxAgents);
        return {NavStatus::outOfMemory, nullptr};
    }
    for (int band = 0; band < kAvoidanceBands; ++band) {
        const dtObstacleAvoidanceParams params = avoidanceParamsForBand(band);
        crowd->setObstacleAvoidanceParams(band, &params);
    }
    return {NavStatus::ok, std::unique_ptr<Crowd>(new Crowd(std::move(mesh), settings,
                                                            std::move(logger), std::move(crowd)))};
}

Crowd::Crowd(std::shared_ptr<NavMesh> mesh, const CrowdSettings& settings,
             std::shared_ptr<spdlog::logger> logger,
             std::unique_ptr<dtCrowd, DetourCrowdFree> crowd)
    : mesh_(std::move(mesh)),
      settings_(settings),
      logger_(std::move(logger)),
      crowd_(std::move(crowd)),
      followerSteering_(
          std::make_unique<detail::FollowerSteering>(mesh_->query(), settings_.searchExtents)),
      space_(std::make_unique<detail::FollowerSpace>()) {
    const glm::vec3 low = mesh_->boundsMin();
    const glm::vec3 high = mesh_->boundsMax();
    space_->grid.cover({low.x, low.z}, {high.x, high.z}, 4.0f * settings_.maxAgentRadius);
}

Crowd::~Crowd() = default;

Crowd::Slot* Crowd::find(AgentId id) {
    if (id.isNull() || id.index >= slots_.size()) return nullptr;
    Slot& slot = slots_[id.index];
    return slot.live && slot.generation == id.generation ? &slot : nullptr;
}

const Crowd::Slot* Crowd::find(AgentId id) const {
    return const_cast<Crowd*>(this)->find(id);
}

bool Crowd::isValid(AgentId id) const {
    return find(id) != nullptr;
}

void Crowd::applyParams(const Slot& slot) {
    if (slot.detourIndex < 0) return;
    const AgentParams& p = slot.params;
    dtCrowdAgentParams params{};
    params.radius = p.radius;
    params.height = p.height;
    params.maxAcceleration = p.acceleration;
    // A stopped agent keeps its corridor; with no speed allowed it brakes and stays.
    params.maxSpeed = slot.stopped || slot.halting ? 0.0f : p.speed;
    // An idle agent only needs the neighbours that touch it, to be pushed aside by them; the
    // proximity search is a good part of a crowd's step. A walking one sees at least those.
    const float touching = p.radius + settings_.maxAgentRadius;
    params.collisionQueryRange =
        slot.idle ? touching + kTouchMargin : std::max(touching, p.radius * p.neighbourRange);
    params.pathOptimizationRange = p.radius * 30.0f;
    params.separationWeight = separationWeightForPriority(p.avoidancePriority);
    // Detour's avoidance treats the mesh border as a wall to keep a radius from, although the
    // border already lies a radius from the real wall. Arriving agents leave it out so they
    // reach a destination by the border instead of circling a little short of it. Idle agents
    // have no velocity to choose, and sampling one is the costliest part of the step.
    const bool sampling = p.obstacleAvoidance && !slot.arriving && !slot.idle;
    unsigned char flags = sampling ? kUpdateFlags : kUpdateFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE;
    if (!p.optimizePath) flags &= static_cast<unsigned char>(~kPathOptimizations);
    params.updateFlags = flags;
    params.obstacleAvoidanceType =
        static_cast<unsigned char>(avoidanceBandForPriority(p.avoidancePriority));
    params.queryFilterType = 0;
    crowd_->updateAgentParameters(slot.detourIndex, &params);
}

bool Crowd::placeInDetour(Slot& slot) {
    const NearestPoint ground = mesh_->nearestPoint(slot.position, settings_.searchExtents);
    // Off the mesh the agent still joins, in Detour's invalid state, until it is warped.
    if (ground.status == NavStatus::ok) slot.position = ground.point;
    dtCrowdAgentParams placeholder{};
    placeholder.radius = slot.params.radius;
    placeholder.height = slot.params.height;
    const int index = crowd_->addAgent(&slot.position.x, &placeholder);
    if (index < 0) return false;
    // Detour's own placement clamps its search box into the mesh's bounds and would put an
    // agent far below or above the surface onto it: ours said no, so it stays off.
    if (ground.status != NavStatus::ok)
        keepOffMesh(*crowd_->getEditableAgent(index), slot.position);
    slot.detourIndex = index;
    applyParams(slot);
    return true;
}

void Crowd::removeFromDetour(Slot& slot) {
    if (slot.detourIndex < 0) return;
    slot.position = toVec(crowd_->getAgent(slot.detourIndex)->npos);
    crowd_->removeAgent(slot.detourIndex);
    slot.detourIndex = -1;
    slot.hasDestination = false;
    slot.arriving = false;
    slot.halting = false;
    slot.idle = false;
}

bool Crowd::steered(const Slot& slot) const {
    return slot.detourIndex >= 0 || slot.follower;
}

bool Crowd::place(Slot& slot) {
    if (slot.params.steering == Steering::crowd) return placeInDetour(slot);
    placeFollower(slot);
    return true;
}

// Off the mesh a follower keeps its position, without a polygon, until it is warped.
void Crowd::placeFollower(Slot& slot) {
    const NearestPoint ground = mesh_->nearestPoint(slot.position, settings_.searchExtents);
    if (ground.status == NavStatus::ok) slot.position = ground.point;
    if (!slot.follower) {
        slot.follower = std::make_unique<detail::Follower>();
        ++followers_;
    }
    const dtPolyRef polygon =
        ground.status == NavStatus::ok ? static_cast<dtPolyRef>(ground.polygon) : 0;
    followerSteering_->place(*slot.follower, slot.position, polygon);
}

void Crowd::takeOut(Slot& slot) {
    if (slot.follower) {
        if (slot.detourIndex < 0) slot.position = slot.follower->position;
        slot.follower.reset();
        slot.fallbackFor = 0.0f;
        --followers_;
    }
    removeFromDetour(slot);
    slot.hasDestination = false;
    slot.arriving = false;
    slot.halting = false;
    slot.idle = false;
}

// The agent changes hands at the position it stands at and walks on to its destination.
bool Crowd::switchSteering(Slot& slot) {
    const bool hadDestination = slot.hasDestination;
    takeOut(slot);
    if (!place(slot)) {
        slot.enabled = false;
        return false;
    }
    if (hadDestination && onMesh(slot)) requestTarget(slot);
    return true;
}

AgentResult Crowd::addAgent(glm::vec3 position, const AgentParams& params) {
    std::uint32_t index = 0;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
    }
    Slot& slot = slots_[index];
    slot.live = true;
    slot.position = position;
    slot.params = params;
    if (const NavStatus status = setParams({index, slot.generation}, params);
        status != NavStatus::ok || !place(slot)) {
        const std::uint32_t generation = slot.generation;
        slot = Slot{};
        slot.generation = generation;
        freeSlots_.push_back(index);
        if (status != NavStatus::ok) return {status, {}};
        logger_->warn("crowd: full at {} agents", settings_.maxAgents);
        return {NavStatus::crowdFull, {}};
    }
    slot.enabled = true;
    ++liveAgents_;
    return {NavStatus::ok, {index, slot.generation}};
}

void Crowd::removeAgent(AgentId id) {
    Slot* slot = find(id);
    if (slot == nullptr) return;
    takeOut(*slot);
    const std::uint32_t generation = slot->generation + 1;
    *slot = Slot{};
    // Generation 0 is the null id; skip it when the counter wraps.
    slot->generation = generation == 0 ? 1 : generation;
    freeSlots_.push_back(id.index);
    --liveAgents_;
}

NavStatus Crowd::requestTarget(Slot& slot) {
    if (detail::Follower* follower = slot.light()) {
        followerSteering_->setTarget(*follower, slot.destination, slot.destinationPolygon);
        slot.hasDestination = true;
        return NavStatus::ok;
    }
    if (!crowd_->requestMoveTarget(slot.detourIndex, slot.destinationPolygon,
                                   &slot.destination.x)) {
        return NavStatus::failed;
    }
    slot.hasDestination = true;
    return NavStatus::ok;
}

// Followers send their agents to a point that moves a little every frame. A fresh path search
// for each would cost more than the rest of the crowd's step, so a destination near the one
// being walked to is reached by sliding the end of the current path over the surface instead.
// When something blocks the slide, the agent searches a new path as usual.
bool Crowd::slideTarget(Slot& slot, const NearestPoint& ground) {
    constexpr float kSlideReach = 2.0f;
    if (!slot.hasDestination || slot.detourIndex < 0) return false;
    const glm::vec3 shift = ground.point - slot.destination;
    if (shift.x * shift.x + shift.z * shift.z > kSlideReach * kSlideReach) return false;
    dtCrowdAgent& agent = *crowd_->getEditableAgent(slot.detourIndex);
    if (agent.targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    // The slide is a const query of the crowd's own query object; Detour only asks for a
    // mutable one out of habit.
    auto* query = const_cast<dtNavMeshQuery*>(crowd_->getNavMeshQuery());
    if (!agent.corridor.moveTargetPosition(&ground.point.x, query, crowd_->getFilter(0)))
        return false;
    const glm::vec3 reached = toVec(agent.corridor.getTarget());
    const glm::vec3 miss = reached - ground.point;
    if (agent.corridor.getLastPoly() != ground.polygon || miss.x * miss.x + miss.z * miss.z > 1e-6f)
        return false;
    // The slide keeps the old height; the height of a short slide differs little, and the
    // agent's own height comes from the polygon it stands on.
    agent.targetRef = agent.corridor.getLastPoly();
    agent.targetPos[0] = reached.x;
    agent.targetPos[1] = reached.y;
    agent.targetPos[2] = reached.z;
    slot.destination = ground.point;
    slot.destinationPolygon = static_cast<dtPolyRef>(ground.polygon);
    return true;
}

NavStatus Crowd::setDestination(AgentId id, glm::vec3 target) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (!isOnMesh(id)) return NavStatus::agentNotOnMesh;
    if (nudgeFollowerTarget(*slot, target)) return NavStatus::ok;
    // A destination that moves a little each time mostly stays over the polygon it was on.
    const NearestPoint ground =
        slot->hasDestination
            ? mesh_->nearestPointFrom(slot->destinationPolygon, target, settings_.searchExtents)
            : mesh_->nearestPoint(target, settings_.searchExtents);
    if (ground.status != NavStatus::ok) return ground.status;
    if (slideTarget(*slot, ground)) return NavStatus::ok;
    slot->destination = ground.point;
    slot->destinationPolygon = static_cast<dtPolyRef>(ground.polygon);
    return requestTarget(*slot);
}

// A follower walking straight takes a destination near its last one without a search; it keeps
// the height of the last one found.
bool Crowd::nudgeFollowerTarget(Slot& slot, glm::vec3 target) {
    detail::Follower* follower = slot.light();
    if (follower == nullptr || !slot.hasDestination) return false;
    const glm::vec3 point{target.x, slot.destination.y, target.z};
    if (!followerSteering_->nudgeTarget(*follower, point)) return false;
    slot.destination = point;
    return true;
}

NavStatus Crowd::resetPath(AgentId id) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (slot->detourIndex >= 0) crowd_->resetMoveTarget(slot->detourIndex);
    if (slot->follower) followerSteering_->clearTarget(*slot->follower);
    slot->hasDestination = false;
    return NavStatus::ok;
}

NavStatus Crowd::setStopped(AgentId id, bool stopped) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (slot->stopped != stopped) {
        slot->stopped = stopped;
        applyParams(*slot);
    }
    return NavStatus::ok;
}

NavStatus Crowd::warp(AgentId id, glm::vec3 position) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    const NearestPoint ground = mesh_->nearestPoint(position, settings_.searchExtents);
    if (ground.status != NavStatus::ok) return ground.status;
    // Detour has no teleport: a fresh agent at the new point is one, with a clean corridor.
    const bool enabled = steered(*slot);
    takeOut(*slot);
    slot->position = ground.point;
    if (enabled && !place(*slot)) {
        slot->enabled = false;
        return NavStatus::crowdFull;
    }
    return NavStatus::ok;
}

NavStatus Crowd::relocate(AgentId id, glm::vec3 position) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (!steered(*slot)) {
        slot->position = position;
        return NavStatus::ok;
    }
    const bool hadDestination = slot->hasDestination;
    takeOut(*slot);
    slot->position = position;
    if (!place(*slot)) {
        slot->enabled = false;
        return NavStatus::crowdFull;
    }
    if (!isOnMesh(id)) return NavStatus::notFound;
    return hadDestination ? requestTarget(*slot) : NavStatus::ok;
}

NavStatus Crowd::setEnabled(AgentId id, bool enabled) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (slot->enabled == enabled) return NavStatus::ok;
    if (!enabled) {
        takeOut(*slot);
    } else if (!place(*slot)) {
        logger_->warn("crowd: full at {} agents; agent stays disabled", settings_.maxAgents);
        return NavStatus::crowdFull;
    }
    slot->enabled = enabled;
    return NavStatus::ok;
}

NavStatus Crowd::setParams(AgentId id, const AgentParams& params) {
    Slot* slot = find(id);
    if (slot == nullptr) return NavStatus::invalidAgent;
    if (!(params.speed >= 0.0f) || !(params.radius >= 0.0f) || !(params.height > 0.0f) ||
        !(params.acceleration >= 0.0f) || !(params.stoppingDistance >= 0.0f) ||
        !(params.neighbourRange > 0.0f) || !std::isfinite(params.speed) ||
        !std::isfinite(params.radius) || !std::isfinite(params.height) ||
        !std::isfinite(params.acceleration) || !std::isfinite(params.stoppingDistance) ||
        !std::isfinite(params.neighbourRange)) {
        logger_->error("crowd: agent parameters out of range");
        return NavStatus::invalidInput;
    }
    const bool switching = steered(*slot) && slot->params.steering != params.steering;
    slot->params = params;
    if (params.radius > settings_.maxAgentRadius) {
        logger_->warn("crowd: agent radius {} is above the crowd's {}; clamped", params.radius,
                      settings_.maxAgentRadius);
        slot->params.radius = settings_.maxAgentRadius;
    }
    slot->params.avoidancePriority = clampAvoidancePriority(params.avoidancePriority);
    if (switching) return switchSteering(*slot) ? NavStatus::ok : NavStatus::crowdFull;
    applyParams(*slot);
    return NavStatus::ok;
}

bool Crowd::isStopped(AgentId id) const {
    const Slot* slot = find(id);
    return slot != nullptr && slot->stopped;
}

bool Crowd::isEnabled(AgentId id) const {
    const Slot* slot = find(id);
    return slot != nullptr && slot->enabled;
}

bool Crowd::isOnMesh(AgentId id) const {
    const Slot* slot = find(id);
    return slot != nullptr && onMesh(*slot);
}

bool Crowd::onMesh(const Slot& slot) const {
    if (const detail::Follower* follower = slot.light()) return follower->polygon != 0;
    if (slot.detourIndex < 0) return false;
    return crowd_->getAgent(slot.detourIndex)->state == DT_CROWDAGENT_STATE_WALKING;
}

bool Crowd::hasDestination(AgentId id) const {
    const Slot* slot = find(id);
    return slot != nullptr && slot->hasDestination;
}

AgentParams Crowd::params(AgentId id) const {
    const Slot* slot = find(id);
    return slot != nullptr ? slot->params : AgentParams{};
}

glm::vec3 Crowd::position(AgentId id) const {
    const Slot* slot = find(id);
    if (slot == nullptr) return glm::vec3(0.0f);
    return positionOf(*slot);
}

glm::vec3 Crowd::velocity(AgentId id) const {
    const Slot* slot = find(id);
    if (slot == nullptr) return glm::vec3(0.0f);
    if (const detail::Follower* follower = slot->light()) return follower->velocity;
    if (slot->detourIndex < 0) return glm::vec3(0.0f);
    return toVec(crowd_->getAgent(slot->detourIndex)->vel);
}

glm::vec3 Crowd::destination(AgentId id) const {
    const Slot* slot = find(id);
    if (slot == nullptr) return glm::vec3(0.0f);
    return slot->hasDestination ? slot->destination : position(id);
}

float Crowd::remainingDistance(AgentId id) const {
    const Slot* slot = find(id);
    if (slot == nullptr || !slot->hasDestination) return 0.0f;
    if (const detail::Follower* follower = slot->light())
        return followerSteering_->remainingDistance(*follower);
    if (slot->detourIndex < 0) return 0.0f;
    const dtCrowdAgent& agent = *crowd_->getAgent(slot->detourIndex);
    const glm::vec3 here = toVec(agent.npos);
    if (agent.targetState != DT_CROWDAGENT_TARGET_VALID) {
        const glm::vec3 offset = slot->destination - here;
        return std::sqrt(glm::dot(offset, offset));
    }
    // Most agents see the end of their path among the few corners Detour keeps for steering.
    if (agent.ncorners > 0 && (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END) != 0)
        return polylineLength(here, agent.cornerVerts, agent.ncorners);
    float straight[kMaxStraightPath * 3];
    int count = 0;
    const dtPathCorridor& corridor = agent.corridor;
    mesh_->query().findStraightPath(corridor.getPos(), corridor.getTarget(), corridor.getPath(),
                                    corridor.getPathCount(), straight, nullptr, nullptr, &count,
                                    kMaxStraightPath);
    return polylineLength(here, straight, count);
}

float Crowd::visibleDistanceToEnd(const Slot& slot) const {
    if (!slot.hasDestination || slot.detourIndex < 0) return kFar;
    const dtCrowdAgent& agent = *crowd_->getAgent(slot.detourIndex);
    if (agent.ncorners == 0 || (agent.cornerFlags[agent.ncorners - 1] & DT_STRAIGHTPATH_END) == 0) {
        return kFar;
    }
    const glm::vec3 end = toVec(&agent.cornerVerts[3 * (agent.ncorners - 1)]);
    const glm::vec3 offset = end - toVec(agent.npos);
    return std::sqrt(offset.x * offset.x + offset.z * offset.z);
}

void Crowd::update(float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return;
    for (Slot& slot : slots_) {
        if (slot.detourIndex < 0) continue;
        const float toEnd = visibleDistanceToEnd(slot);
        // Detour starts braking at twice the radius from the end.
        const bool arriving = toEnd < 2.0f * slot.params.radius;
        const bool halting =
            slot.params.stoppingDistance > 0.0f && toEnd <= slot.params.stoppingDistance;
        const bool idle = slot.stopped || halting || !slot.hasDestination;
        if (arriving != slot.arriving || halting != slot.halting || idle != slot.idle) {
            slot.arriving = arriving;
            slot.halting = halting;
            slot.idle = idle;
            applyParams(slot);
        }
    }
    crowd_->update(dt, nullptr);
    stepFollowers(dt);
}

glm::vec3 Crowd::positionOf(const Slot& slot) const {
    if (const detail::Follower* follower = slot.light()) return follower->position;
    if (slot.detourIndex < 0) return slot.position;
    return toVec(crowd_->getAgent(slot.detourIndex)->npos);
}

// Every steered agent, Detour's and the followers, in one grid for the followers' neighbours.
void Crowd::fillGrid() {
    detail::NeighbourGrid& grid = space_->grid;
    grid.clear();
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& slot = slots_[k];
        if (!slot.live || !steered(slot)) continue;
        const glm::vec3 at = positionOf(slot);
        grid.add({{at.x, at.z}, slot.params.radius, static_cast<std::uint32_t>(k)});
    }
    grid.finish();
}

// The followers' moves of this step, out of the overlaps they lead into. Detour's agents they
// overlap are pushed aside as Detour's crowd would push them: a displacement of the agent's
// position, which its corridor takes over the surface in the next step.
void Crowd::resolveFollowerOverlaps() {
    std::vector<detail::Body>& bodies = space_->bodies;
    bodies.assign(slots_.size(), detail::Body{});
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& slot = slots_[k];
        if (!slot.live || !steered(slot)) continue;
        const detail::Follower* follower = slot.light();
        const glm::vec3 at = follower != nullptr ? follower->next : positionOf(slot);
        bodies[k] = {{at.x, at.z}, slot.params.radius, follower, true};
    }
    detail::resolveOverlaps(bodies, space_->pushes, space_->counts);
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        const Slot& slot = slots_[k];
        if (slot.detourIndex < 0) continue;
        dtCrowdAgent& agent = *crowd_->getEditableAgent(slot.detourIndex);
        if (agent.state != DT_CROWDAGENT_STATE_WALKING) continue;
        agent.npos[0] = bodies[k].position.x;
        agent.npos[2] = bodies[k].position.y;
    }
}

// As Detour's crowd would steer the agent: the same speeds, braking, neighbour ranges and
// separation weights.
detail::FollowerLimits Crowd::followerLimits(const Slot& slot) const {
    const AgentParams& p = slot.params;
    const bool walking = slot.hasDestination && !slot.stopped;
    const float touching = p.radius + settings_.maxAgentRadius;
    detail::FollowerLimits limits;
    limits.speed = walking ? p.speed : 0.0f;
    limits.radius = p.radius;
    limits.acceleration = p.acceleration;
    limits.stoppingDistance = p.stoppingDistance;
    limits.touchRange = touching + kTouchMargin;
    limits.separationRange = std::max(touching, p.radius * p.neighbourRange);
    limits.separationWeight = separationWeightForPriority(p.avoidancePriority);
    return limits;
}

void Crowd::stepFollowers(float dt) {
    if (followers_ == 0) return;
    for (Slot& slot : slots_) {
        if (slot.follower && slot.detourIndex >= 0 && (slot.fallbackFor -= dt) <= 0.0f)
            takeBack(slot);
    }
    fillGrid();
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        if (detail::Follower* follower = slots_[k].light())
            followerSteering_->steer(*follower, followerLimits(slots_[k]),
                                     static_cast<std::uint32_t>(k), space_->grid, dt);
    }
    resolveFollowerOverlaps();
    for (std::size_t k = 0; k < slots_.size(); ++k) {
        Slot& slot = slots_[k];
        detail::Follower* follower = slot.light();
        if (follower != nullptr &&
            followerSteering_->settle(*follower, space_->bodies[k].position, followerLimits(slot),
                                      dt) == detail::FollowerStep::blocked)
            fallBack(slot);
    }
}

// Detour's crowd, with its path optimisation and its own neighbours, gets the follower out of
// where it is stuck. With the crowd full it stays a follower.
void Crowd::fallBack(Slot& slot) {
    slot.position = slot.follower->position;
    if (!placeInDetour(slot)) return;
    // The destination may have been moved without a search while the follower walked straight.
    if (const NearestPoint ground = mesh_->nearestPoint(slot.destination, settings_.searchExtents);
        ground.status == NavStatus::ok) {
        slot.destination = ground.point;
        slot.destinationPolygon = static_cast<dtPolyRef>(ground.polygon);
    }
    ++fallbacks_;
    slot.fallbackFor = kFallbackTime;
    if (slot.hasDestination) requestTarget(slot);
}

void Crowd::takeBack(Slot& slot) {
    const bool hadDestination = slot.hasDestination;
    removeFromDetour(slot);
    slot.fallbackFor = 0.0f;
    placeFollower(slot);
    if (hadDestination && slot.follower->polygon != 0) requestTarget(slot);
}

int Crowd::agentCount() const {
    return liveAgents_;
}

int Crowd::enabledAgentCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += slot.live && steered(slot) ? 1 : 0;
    return count;
}

int Crowd::detourAgentCount() const {
    int count = 0;
    for (const Slot& slot : slots_) count += slot.live && slot.detourIndex >= 0 ? 1 : 0;
    return count;
}

}  // namespace nav
