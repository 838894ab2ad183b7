#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <spdlog/logger.h>
#include <glm/vec3.hpp>

#include "nav/avoidance_priority.hpp"
#include "nav/nav_mesh.hpp"
#include "nav/nav_status.hpp"

class dtCrowd;

namespace nav {

namespace detail {
class FollowerSteering;
struct FollowerSpace;
struct Follower;
struct FollowerLimits;
}  // namespace detail

// How an agent is steered. `crowd` is Detour's crowd, with its avoidance and path
// optimisation. `follower` is a light steering for agents that walk after a point near them
// (a slot beside someone, a target close by): straight at it while the mesh raycast finds the
// line clear, else along a corridor of Detour's path, apart from every neighbour through one
// grid shared by the whole crowd, on the surface of the mesh. A follower that makes no way for
// a while is handed to Detour's crowd for a moment and then taken back. Agents in Detour's crowd
// do not see followers: the followers keep out of their way.
enum class Steering { crowd, follower };

// Names an agent of one crowd. A removed agent's id stays invalid: its slot's generation
// moves on, so the id never reaches the agent that takes the slot next.
struct AgentId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names an agent

    bool isNull() const { return generation == 0; }
    friend bool operator==(const AgentId&, const AgentId&) = default;
};

struct AgentParams {
    float speed = 3.5f;   // top speed, units per second
    float radius = 0.5f;  // at most the crowd's maxAgentRadius
    float height = 2.0f;
    float acceleration = 8.0f;                          // units per second squared
    int avoidancePriority = kDefaultAvoidancePriority;  // 0..99, lower is more important
    // The agent brakes once the end of its path lies this close, in a straight line it can
    // see; 0 walks right onto the destination.
    float stoppingDistance = 0.0f;
    // Sampling velocities that steer clear of neighbours ahead of time is most of a walking
    // agent's cost. Without it the agent still keeps apart from its neighbours and is pushed out
    // of overlaps, which serves small followers in a crowd.
    bool obstacleAvoidance = true;
    // Shortcuts the path where the agent can see further along it (a raycast every few frames)
    // and replans its next stretch now and then. Without it the agent walks the corners of the
    // path it found, which serves short walks after a nearby point.
    bool optimizePath = true;
    // How far, in radii, a walking agent looks for its six nearest neighbours: it keeps apart
    // from the ones within this distance and, with obstacle avoidance, steers around them. A
    // wide look costs much in a dense crowd; small followers need only their close neighbours.
    // Never less than touching the largest agent the crowd may hold.
    float neighbourRange = 8.0f;
    Steering steering = Steering::crowd;
};

struct CrowdSettings {
    int maxAgents = 512;          // enabled agents at one time
    float maxAgentRadius = 1.0f;  // the largest radius an agent may have
    // Half size of the box searched for the surface under a destination or warp point.
    glm::vec3 searchExtents = NavMesh::kDefaultSearchExtents;
};

struct AgentResult {
    NavStatus status = NavStatus::ok;
    AgentId id;  // null unless status is ok
};

class Crowd;

struct CrowdResult {
    NavStatus status = NavStatus::ok;
    std::unique_ptr<Crowd> crowd;  // set when status is ok
};

// Agents steering over one walkable mesh with Detour's crowd. Ids are generational handles;
// a call with an id that is gone does nothing and answers invalidAgent (queries answer zero
// or false). Main thread only.
//
// An agent is enabled when added, steered as its parameters' `steering` says. A disabled agent
// leaves the steering (it costs nothing per update), keeps its position and parameters, and
// loses its destination; enabling it again puts it back on the mesh at that position. An agent
// added or enabled where no mesh is near stays in the crowd but is not on the mesh until warped
// onto it.
class Crowd {
  public:
    static CrowdResult create(std::shared_ptr<NavMesh> mesh, const CrowdSettings& settings,
                              std::shared_ptr<spdlog::logger> logger);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // Adds an enabled agent at the surface point nearest to `position`.
    AgentResult addAgent(glm::vec3 position, const AgentParams& params);
    void removeAgent(AgentId id);
    bool isValid(AgentId id) const;

    // Walks to the surface point nearest to `target`; notFound when there is none near.
    NavStatus setDestination(AgentId id, glm::vec3 target);
    // Forgets the destination; the agent slows to a halt.
    NavStatus resetPath(AgentId id);
    // A stopped agent keeps its path and destination but does not walk them until resumed.
    NavStatus setStopped(AgentId id, bool stopped);
    // Moves the agent at once to the surface point nearest to `position`, at rest and without
    // a destination. notFound, with the agent left where it was, when no surface is near.
    NavStatus warp(AgentId id, glm::vec3 position);
    // Follows a position someone else gave the agent (its object was moved by hand): the agent
    // is put, at rest, on the surface point nearest to `position` and walks on to its
    // destination from there. With no surface near it is taken off the mesh at `position`
    // (notFound) until a warp or relocation brings it back. A disabled agent only keeps the
    // new position.
    NavStatus relocate(AgentId id, glm::vec3 position);
    NavStatus setEnabled(AgentId id, bool enabled);
    NavStatus setParams(AgentId id, const AgentParams& params);

    bool isStopped(AgentId id) const;
    bool isEnabled(AgentId id) const;
    bool isOnMesh(AgentId id) const;
    bool hasDestination(AgentId id) const;
    AgentParams params(AgentId id) const;
    glm::vec3 position(AgentId id) const;
    glm::vec3 velocity(AgentId id) const;
    // The surface point the agent walks to (the clamped target), or its position.
    glm::vec3 destination(AgentId id) const;
    // Along the current path to the destination; 0 without a destination, the straight
    // distance while the path is still being searched.
    float remainingDistance(AgentId id) const;

    // Advances every enabled agent by `dt` seconds.
    void update(float dt);

    int agentCount() const;         // all live agents, enabled or not
    int enabledAgentCount() const;  // the ones steered, by Detour or as followers
    int detourAgentCount() const;   // the ones in Detour's crowd, blocked followers too
    int followerFallbacks() const { return fallbacks_; }  // hand-overs to Detour so far
    const NavMesh& mesh() const { return *mesh_; }

  private:
    struct Slot;
    struct DetourCrowdFree {
        void operator()(dtCrowd* crowd) const;
    };

    Crowd(std::shared_ptr<NavMesh> mesh, const CrowdSettings& settings,
          std::shared_ptr<spdlog::logger> logger, std::unique_ptr<dtCrowd, DetourCrowdFree> crowd);

    Slot* find(AgentId id);
    const Slot* find(AgentId id) const;
    bool placeInDetour(Slot& slot);
    void removeFromDetour(Slot& slot);
    // Puts an enabled agent where its steering takes it (Detour's crowd or a follower), and
    // takes it out again; the position is kept, the destination lost.
    bool place(Slot& slot);
    void takeOut(Slot& slot);
    bool steered(const Slot& slot) const;
    bool switchSteering(Slot& slot);
    void placeFollower(Slot& slot);
    void stepFollowers(float dt);
    void fillGrid();
    void resolveFollowerOverlaps();
    void fallBack(Slot& slot);
    bool onMesh(const Slot& slot) const;
    glm::vec3 positionOf(const Slot& slot) const;
    detail::FollowerLimits followerLimits(const Slot& slot) const;
    void takeBack(Slot& slot);
    void applyParams(const Slot& slot);
    // Straight distance to the end of the path when it is among the next corners.
    float visibleDistanceToEnd(const Slot& slot) const;
    NavStatus requestTarget(Slot& slot);
    bool slideTarget(Slot& slot, const NearestPoint& ground);
    bool nudgeFollowerTarget(Slot& slot, glm::vec3 target);

    std::shared_ptr<NavMesh> mesh_;
    CrowdSettings settings_;
    std::shared_ptr<spdlog::logger> logger_;
    std::unique_ptr<dtCrowd, DetourCrowdFree> crowd_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    int liveAgents_ = 0;
    std::unique_ptr<detail::FollowerSteering> followerSteering_;
    std::unique_ptr<detail::FollowerSpace> space_;
    int followers_ = 0;  // followers steered now
    int fallbacks_ = 0;
};

}  // namespace nav
