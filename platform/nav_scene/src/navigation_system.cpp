/*
 * Ties the agents of the loaded scene to one crowd on one walkable mesh. A scene load replaces
 * mesh and crowd and then joins the agents already listed; later ones join as they attach. After
 * that each frame carries hand-made moves into the crowd, steps it and copies positions back to
 * the objects. An agent's `id_` tells whether it is in the crowd, and its `placed_` is the
 * position that the next frame's moves are measured against.
 */
#include "nav/navigation_system.hpp"

#include <algorithm>
#include <chrono>

#include "agent_motion.hpp"
#include "engine/device.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "nav/nav_surface.hpp"
#include "scene_geometry.hpp"

namespace nav {

namespace {

// The words complete the log line in sceneLoaded, as in "walkable mesh of 120 polygons reused in
// 0.4 ms".
const char* describe(MeshSource source) {
    switch (source) {
        case MeshSource::built:
            return "built";
        case MeshSource::memory:
            return "reused";
        case MeshSource::file:
            return "loaded from the cache";
        case MeshSource::none:
            break;
    }
    return "none";
}

}  // namespace

NavigationSystem::NavigationSystem(engine::Device& device, NavigationSettings settings)
    : device_(device), settings_(std::move(settings)) {
    // Without a folder `fileCache_` stays empty, which is what makes meshFor build directly.
    if (!settings_.cacheDirectory.empty())
        fileCache_.emplace(settings_.cacheDirectory, device_.logger());
}

NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::sceneLoaded(const char* sceneName) {
    // Dropped before anything can fail, so a scene that gets no crowd does not keep the previous
    // scene's. The scene id has to be set before startCrowd, which gathers geometry by it.
    dropCrowd();
    crowdSceneId_ = device_.currentSceneId();
    const auto started = std::chrono::steady_clock::now();
    if (!startCrowd(sceneName)) return;
    const auto took =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    device_.log().info("navigation: scene '{}': walkable mesh of {} polygons {} in {:.1f} ms",
                       sceneName, mesh_->polygonCount(), describe(meshSource_), took.count());
}

void NavigationSystem::dropCrowd() {
    // Ids of the old crowd die with it; agents of objects that outlive scenes join the new one.
    for (const auto& ref : agents_)
        if (NavMeshAgent* agent = ref.get()) agent->id_ = {};
    crowd_.reset();
    // Gives up only this reference; `memoryCache_` still holds the mesh for the next load of the
    // same geometry.
    mesh_.reset();
    meshSource_ = MeshSource::none;
}

bool NavigationSystem::startCrowd(const char* sceneName) {
    const NavInput input = gatherSceneGeometry(device_, crowdSceneId_);
    // Obstacles alone make no mesh. This is a normal case, so it is not logged.
    if (input.walkable.empty()) return false;
    mesh_ = meshFor(input);
    if (!mesh_) {
        device_.log().error("navigation: scene '{}' has no walkable mesh", sceneName);
        return false;
    }
    CrowdResult created = Crowd::create(mesh_, settings_.crowd, device_.logger());
    // On this failure `mesh_` stays set, so mesh() can still answer queries while crowd() is null.
    if (!created.crowd) {
        device_.log().error("navigation: scene '{}' has no crowd: {}", sceneName,
                            toString(created.status));
        return false;
    }
    // Has to be in place before the loop, because join adds agents through `crowd_`.
    crowd_ = std::move(created.crowd);
    for (const auto& ref : agents_)
        if (NavMeshAgent* agent = ref.get()) join(*agent);
    return true;
}

// Looks in memory first, then in the file cache if there is one, and builds last. The key covers
// the build settings as well as the geometry. With no file cache, loading scenes A, B and A again,
// with different geometry, builds twice and takes the third mesh from memory.
std::shared_ptr<NavMesh> NavigationSystem::meshFor(const NavInput& input) {
    const std::uint64_t key = navInputKey(input, settings_.build);
    if (auto known = memoryCache_.find(key); known != memoryCache_.end()) {
        meshSource_ = MeshSource::memory;
        return known->second;
    }
    std::shared_ptr<NavMesh> mesh;
    if (fileCache_) {
        // Builds by itself on a miss, so `fromCache` decides whether this counts as a build.
        CachedMeshResult cached = fileCache_->loadOrBuild(input, settings_.build);
        mesh = std::move(cached.mesh);
        meshSource_ = cached.fromCache ? MeshSource::file : MeshSource::built;
    } else {
        mesh = NavMesh::build(input, settings_.build, device_.log()).mesh;
        meshSource_ = MeshSource::built;
    }
    // A failed build is not remembered, so the next load of the same geometry tries again.
    if (!mesh) {
        meshSource_ = MeshSource::none;
        return nullptr;
    }
    if (meshSource_ == MeshSource::built) ++meshesBuilt_;
    memoryCache_.emplace(key, mesh);
    return mesh;
}

void NavigationSystem::attach(NavMeshAgent& agent) {
    // Listed whether or not it can join now, since startCrowd joins agents from this list.
    agents_.emplace_back(agent);
    // While a scene is being built the crowd still belongs to the one before: the agent waits
    // for the new scene's crowd.
    if (crowd_ && crowdSceneId_ == device_.currentSceneId()) join(agent);
}

void NavigationSystem::detach(NavMeshAgent& agent) {
    if (crowd_ && !agent.id_.isNull()) crowd_->removeAgent(agent.id_);
    agent.id_ = {};
    // Also sweeps out references to agents that are gone. The list is pruned nowhere else, so
    // loops over it must test for null.
    std::erase_if(
        agents_, [&](const engine::Ref<NavMeshAgent>& ref) { return ref.get() == &agent || !ref; });
}

void NavigationSystem::join(NavMeshAgent& agent) {
    const AgentResult added = crowd_->addAgent(agent.footPosition(), agent.params());
    // A refused agent keeps its null id but stays listed, so the next scene load tries it again.
    if (added.status != NavStatus::ok) {
        device_.log().warn("NavMeshAgent on '{}' is not in the crowd: {}",
                           agent.gameObject().name(), toString(added.status));
        return;
    }
    agent.id_ = added.id;
    if (agent.stopped_) crowd_->setStopped(added.id, true);
    if (crowd_->isOnMesh(added.id)) {
        agent.placeObject(crowd_->position(added.id));
    } else {
        // Off the mesh the object is left where it stands. Recording that position keeps the next
        // frame from seeing a move, while a real one still reaches relocate.
        agent.placed_ = agent.transform().position();
    }
}

void NavigationSystem::afterUpdate() {
    if (!crowd_) return;
    const engine::Time& time = device_.time();
    // Caps the step after a long frame: with a maximum of 0.1, a frame of 0.5 seconds advances
    // agents by 0.1.
    const float dt = std::min(time.deltaTime, time.maximumDeltaTime);
    // Has to come before placeObjects, which would otherwise overwrite a hand-made move with the
    // crowd's position.
    followMovesByHand();
    crowd_->update(dt);
    placeObjects(dt);
}

void NavigationSystem::followMovesByHand() {
    for (const auto& ref : agents_) {
        NavMeshAgent* agent = ref.get();
        if (agent == nullptr || agent->id_.isNull()) continue;
        if (!movedByHand(agent->placed_, agent->transform().position())) continue;
        crowd_->relocate(agent->id_, agent->footPosition());
        // Recorded whatever relocate returned, so one move is reported once and not again every
        // frame.
        agent->placed_ = agent->transform().position();
    }
}

void NavigationSystem::placeObjects(float dt) {
    for (const auto& ref : agents_) {
        NavMeshAgent* agent = ref.get();
        if (agent == nullptr || agent->id_.isNull() || !crowd_->isOnMesh(agent->id_)) continue;
        if (agent->gameObject().isBeingDestroyed()) continue;
        agent->placeObject(crowd_->position(agent->id_));
        if (agent->updateRotation_) {
            engine::Transform& transform = agent->transform();
            // The limit is per frame: 120 degrees per second over 0.02 seconds allows 2.4 degrees.
            transform.setRotation(turnTowardMotion(transform.rotation(),
                                                   crowd_->velocity(agent->id_),
                                                   agent->angularSpeed_.value * dt));
        }
    }
}

void registerNavigationTypes(engine::Registry& registry) {
    registry.add<NavSurface>("NavSurface")
        .field("center", &NavSurface::center)
        .field("size", &NavSurface::size)
        .field("vertices", &NavSurface::vertices)
        .field("indices", &NavSurface::indices);
    registry.add<NavObstacle>("NavObstacle")
        .field("center", &NavObstacle::center)
        .field("size", &NavObstacle::size);
    registry.add<NavMeshAgent>("NavMeshAgent")
        .field("speed", &NavMeshAgent::speed_)
        .field("angularSpeed", &NavMeshAgent::angularSpeed_)
        .field("acceleration", &NavMeshAgent::acceleration_)
        .field("radius", &NavMeshAgent::radius_)
        .field("height", &NavMeshAgent::height_)
        .field("avoidancePriority", &NavMeshAgent::avoidancePriority_)
        .field("stoppingDistance", &NavMeshAgent::stoppingDistance_)
        .field("neighbourRange", &NavMeshAgent::neighbourRange_)
        .field("baseOffset", &NavMeshAgent::baseOffset_)
        .field("updateRotation", &NavMeshAgent::updateRotation_)
        .field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance_)
        .field("optimizePath", &NavMeshAgent::optimizePath_);
}

NavigationSystem& installNavigation(engine::Device& device, NavigationSettings settings) {
    // A second call returns the existing system and ignores the new settings; returning here also
    // keeps the types from being registered twice.
    if (NavigationSystem* installed = device.findSystem<NavigationSystem>()) {
        device.log().warn("navigation: already installed on device '{}'", device.name());
        return *installed;
    }
    registerNavigationTypes(device.registry());
    return device.addSystem<NavigationSystem>(device, std::move(settings));
}

}  // namespace nav
