#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include <spdlog/logger.h>

#include "nav/nav_mesh.hpp"

namespace nav {

// A key for the mesh that `input` and `settings` build: a hash of every vertex, index and
// setting, and of the build's format.
std::uint64_t navInputKey(const NavInput& input, const NavBuildSettings& settings);

struct CachedMeshResult {
    NavStatus status = NavStatus::ok;
    std::shared_ptr<NavMesh> mesh;
    bool fromCache = false;  // true when the mesh was loaded instead of built
};

// Built meshes kept as files in one directory, by key, so that a scene's mesh is built once.
// A cache file that fails its checks is ignored with a log line, rebuilt and replaced. Files
// are written under a temporary name and renamed, so a reader never sees half a file.
class NavMeshCache {
  public:
    NavMeshCache(std::filesystem::path directory, std::shared_ptr<spdlog::logger> logger);

    CachedMeshResult loadOrBuild(const NavInput& input, const NavBuildSettings& settings);
    std::filesystem::path fileFor(std::uint64_t key) const;

  private:
    std::shared_ptr<NavMesh> load(std::uint64_t key);
    void store(std::uint64_t key, const NavMesh& mesh);

    std::filesystem::path directory_;
    std::shared_ptr<spdlog::logger> logger_;
};

}  // namespace nav
