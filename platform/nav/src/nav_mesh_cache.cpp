/*
 * Keeps built meshes on disk under a key hashed from the build's input and settings. loadOrBuild
 * computes the key and tries load; on a miss it builds the mesh and hands it to store. A file that
 * can't be used counts as a miss, and a failed write is only logged, so the caller still gets the
 * built mesh.
 */
#include "nav/nav_mesh_cache.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "content_hash.hpp"

namespace nav {

namespace {

// Raise when the build pipeline changes what it makes from the same input.
constexpr std::uint32_t kBuildFormat = 2;
constexpr std::size_t kKeySize = sizeof(std::uint64_t);

// The counts go in ahead of the elements to mark where one list ends and the next begins, as the
// vertices, indices and both geometries run into one hash.
void addGeometry(detail::ContentHash& hash, const TriangleGeometry& geometry) {
    hash.addValue(static_cast<std::uint64_t>(geometry.vertices.size()));
    for (const glm::vec3& v : geometry.vertices) {
        hash.addValue(v.x);
        hash.addValue(v.y);
        hash.addValue(v.z);
    }
    hash.addValue(static_cast<std::uint64_t>(geometry.indices.size()));
    for (std::uint32_t index : geometry.indices) hash.addValue(index);
}

// A new setting that affects the mesh must be added here, or a change to it would leave the key
// the same and load a mesh built with the old value.
void addSettings(detail::ContentHash& hash, const NavBuildSettings& s) {
    for (float value : {s.cellSize, s.cellHeight, s.agentHeight, s.agentRadius, s.agentMaxClimb,
                        s.agentMaxSlope, s.regionMinSize, s.regionMergeSize, s.edgeMaxLength,
                        s.edgeMaxError, s.detailSampleDistance, s.detailSampleMaxError}) {
        hash.addValue(value);
    }
}

// A file that can't be opened gives an empty vector, which load turns away as shorter than a key.
std::vector<std::uint8_t> readAll(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

std::uint64_t navInputKey(const NavInput& input, const NavBuildSettings& settings) {
    detail::ContentHash hash;
    // Hashing the format number changes the keys when it is raised, so files from earlier formats
    // are no longer looked up.
    hash.addValue(kBuildFormat);
    addGeometry(hash, input.walkable);
    addGeometry(hash, input.obstacles);
    addSettings(hash, settings);
    return hash.value();
}

NavMeshCache::NavMeshCache(std::filesystem::path directory, std::shared_ptr<spdlog::logger> logger)
    : directory_(std::move(directory)), logger_(std::move(logger)) {}

std::filesystem::path NavMeshCache::fileFor(std::uint64_t key) const {
    // Padded to 16 hex digits: key 255 becomes 00000000000000ff.navmesh.
    return directory_ / fmt::format("{:016x}.navmesh", key);
}

// A cache file is the key it was stored under, then the serialised mesh.
std::shared_ptr<NavMesh> NavMeshCache::load(std::uint64_t key) {
    const auto file = fileFor(key);
    std::error_code error;
    // With an error code, exists returns false on failure instead of throwing, so an unreadable
    // path is a plain miss.
    if (!std::filesystem::exists(file, error)) return nullptr;
    const std::vector<std::uint8_t> bytes = readAll(file);
    std::uint64_t storedKey = 0;
    if (bytes.size() >= kKeySize) std::memcpy(&storedKey, bytes.data(), kKeySize);
    // The size is tested again because storedKey stays 0 for a short file and would match a key of
    // 0.
    if (bytes.size() < kKeySize || storedKey != key) {
        logger_->warn("nav cache: ignoring {}: not the mesh of this scene", file.string());
        return nullptr;
    }
    // The envelope starts at byte 8, after the key. fromBytes copies the tile, so the mesh does
    // not depend on the local buffer.
    auto loaded = NavMesh::fromBytes(std::span(bytes).subspan(kKeySize), *logger_);
    if (loaded.status != NavStatus::ok) {
        logger_->warn("nav cache: ignoring {}: {}; rebuilding", file.string(),
                      toString(loaded.status));
        return nullptr;
    }
    return loaded.mesh;
}

void NavMeshCache::store(std::uint64_t key, const NavMesh& mesh) {
    std::error_code error;
    // The error is not looked at here: without the directory the file can't be opened, and the
    // stream test below reports it.
    std::filesystem::create_directories(directory_, error);
    const auto file = fileFor(key);
    auto temporary = file;
    // Writing under another name means an interrupted write leaves a file that load does not look
    // for.
    temporary += ".partial";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        const std::vector<std::uint8_t> bytes = mesh.toBytes();
        out.write(reinterpret_cast<const char*>(&key), kKeySize);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            logger_->warn("nav cache: could not write {}", temporary.string());
            std::filesystem::remove(temporary, error);
            return;
        }
    }
    // The block above has closed the stream by now, so its buffer is flushed before the file takes
    // its final name.
    std::filesystem::rename(temporary, file, error);
    if (error) logger_->warn("nav cache: could not store {}: {}", file.string(), error.message());
}

CachedMeshResult NavMeshCache::loadOrBuild(const NavInput& input,
                                           const NavBuildSettings& settings) {
    const std::uint64_t key = navInputKey(input, settings);
    if (auto cached = load(key)) return {NavStatus::ok, std::move(cached), true};
    auto built = NavMesh::build(input, settings, *logger_);
    if (built.status != NavStatus::ok) return {built.status, nullptr, false};
    store(key, *built.mesh);
    return {NavStatus::ok, std::move(built.mesh), false};
}

}  // namespace nav
