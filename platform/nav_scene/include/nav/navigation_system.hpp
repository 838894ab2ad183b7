#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/ref.hpp"
#include "engine/system.hpp"
#include "nav/crowd.hpp"
#include "nav/nav_build_settings.hpp"
#include "nav/nav_mesh.hpp"
#include "nav/nav_mesh_cache.hpp"

namespace engine {
class Device;
class Registry;
}  // namespace engine

namespace nav {

class NavMeshAgent;

struct NavigationSettings {
    NavBuildSettings build;
    CrowdSettings crowd;  // one crowd per scene; maxAgents is how many agents it steers at once
    // Built meshes are kept in this folder too, so that the next run of the program loads them;
    // empty keeps them in memory only.
    std::filesystem::path cacheDirectory;
};

// How the current scene's mesh came to be.
enum class MeshSource { none, built, memory, file };

// The navigation layer of a device. When a scene loads it gathers the scene's NavSurface and
// NavObstacle markers, builds their walkable mesh (or takes it from the mesh cache: the same
// geometry gives the same mesh, so loading a scene again costs no build), and starts a fresh
// crowd on it with every enabled NavMeshAgent. A scene without surfaces has no crowd: its
// agents are off the mesh.
//
// The crowd is advanced in afterUpdate, after the frame ticks, routines and delayed calls: the
// destinations, stops and warps the game asks for in a frame take effect in that same frame,
// and late ticks (cameras, labels) see where agents stand at the end of it. Objects moved by
// hand during the ticks are followed before the crowd steps.
class NavigationSystem : public engine::System {
  public:
    NavigationSystem(engine::Device& device, NavigationSettings settings);
    ~NavigationSystem() override;

    void sceneLoaded(const char* sceneName) override;
    void afterUpdate() override;

    // The current scene's mesh (for queries) and crowd; null when it has none.
    const NavMesh* mesh() const { return mesh_.get(); }
    Crowd* crowd() { return crowd_.get(); }
    const Crowd* crowd() const { return crowd_.get(); }
    MeshSource meshSource() const { return meshSource_; }
    int meshesBuilt() const { return meshesBuilt_; }  // builds since the device started
    int agentCount() const { return static_cast<int>(agents_.size()); }  // enabled agents

    // NavMeshAgent's enable and disable steps.
    void attach(NavMeshAgent& agent);
    void detach(NavMeshAgent& agent);

  private:
    std::shared_ptr<NavMesh> meshFor(const NavInput& input);
    void dropCrowd();
    bool startCrowd(const char* sceneName);  // false when the scene gets no crowd
    void join(NavMeshAgent& agent);
    void followMovesByHand();
    void placeObjects(float dt);

    engine::Device& device_;
    NavigationSettings settings_;
    std::optional<NavMeshCache> fileCache_;
    std::unordered_map<std::uint64_t, std::shared_ptr<NavMesh>> memoryCache_;
    std::shared_ptr<NavMesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
    int crowdSceneId_ = -1;  // the scene the crowd was made for
    MeshSource meshSource_ = MeshSource::none;
    int meshesBuilt_ = 0;
    std::vector<engine::Ref<NavMeshAgent>> agents_;
};

// Registers NavSurface, NavObstacle and NavMeshAgent with their data fields.
void registerNavigationTypes(engine::Registry& registry);

// Registers the types and adds the navigation system to the device. Call once at device set-up.
NavigationSystem& installNavigation(engine::Device& device, NavigationSettings settings = {});

}  // namespace nav
