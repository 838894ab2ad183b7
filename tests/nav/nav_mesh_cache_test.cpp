/*
 * Checks that a built navigation mesh is stored on disk, comes back identical, and is rebuilt when
 * the stored file is damaged. The tests go through loadOrBuild() and judge it by the fromCache
 * flag, the log and the bytes of the file. The file's path follows from a key computed over the
 * input and the settings, so changing either one leads to a different file.
 */
#include "nav/nav_mesh_cache.hpp"

#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "nav_test_support.hpp"

namespace nav {
namespace {

// A file that cannot be opened reads as empty, so a missing file shows up as a mismatch with the
// expected bytes.
std::vector<char> readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::filesystem::path& file, const std::vector<char>& bytes) {
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the cache opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class NavMeshCacheTest : public ::testing::Test {
  protected:
    // Members are initialized in the order declared, and each uses earlier ones: the cache needs
    // the directory and the log, and the path needs the cache, input and settings. Keep this
    // order.
    testing::TempDirectory directory;
    testing::LogRecorder log{"nav-test"};
    NavMeshCache cache{directory.path() / "navmesh", log.logger};
    NavInput input = testing::arenaInput();
    NavBuildSettings settings;
    std::filesystem::path file = cache.fileFor(navInputKey(input, settings));
};

TEST_F(NavMeshCacheTest, SecondLoadComesFromTheCacheAndMatches) {
    const CachedMeshResult first = cache.loadOrBuild(input, settings);
    ASSERT_EQ(first.status, NavStatus::ok);
    EXPECT_FALSE(first.fromCache);
    EXPECT_TRUE(std::filesystem::exists(file));

    const CachedMeshResult second = cache.loadOrBuild(input, settings);
    ASSERT_EQ(second.status, NavStatus::ok);
    EXPECT_TRUE(second.fromCache);
    EXPECT_EQ(second.mesh->toBytes(), first.mesh->toBytes());
}

TEST_F(NavMeshCacheTest, KeyChangesWithGeometryAndSettings) {
    const std::uint64_t key = navInputKey(input, settings);
    NavBuildSettings finer = settings;
    finer.cellSize = 0.2f;
    NavInput moved = input;
    moved.obstacles.vertices[0].x += 0.01f;
    EXPECT_NE(navInputKey(input, finer), key);
    EXPECT_NE(navInputKey(moved, settings), key);
    // An equal input built afresh must give the same key, or no later run would find its file.
    EXPECT_EQ(navInputKey(testing::arenaInput(), NavBuildSettings{}), key);
}

struct CorruptionCase {
    const char* name;
    std::function<void(std::vector<char>&)> corrupt;
};

class NavMeshCacheCorruption : public NavMeshCacheTest,
                               public ::testing::WithParamInterface<CorruptionCase> {};

TEST_P(NavMeshCacheCorruption, IsIgnoredRebuiltAndReplaced) {
    const std::vector<char> good = [&] {
        cache.loadOrBuild(input, settings);
        return readFile(file);
    }();
    std::vector<char> bad = good;
    GetParam().corrupt(bad);
    writeFile(file, bad);

    const CachedMeshResult rebuilt = cache.loadOrBuild(input, settings);
    ASSERT_EQ(rebuilt.status, NavStatus::ok);
    EXPECT_FALSE(rebuilt.fromCache);
    EXPECT_TRUE(log.contains("nav cache: ignoring"));
    // The rebuilt file must equal the first one byte for byte, so building has to be
    // deterministic.
    EXPECT_EQ(readFile(file), good);
    EXPECT_TRUE(cache.loadOrBuild(input, settings).fromCache);
}

// Flipping a bit with XOR changes the byte whatever it held, so those cases always do damage, and
// they keep the length, which a size check alone would miss.
INSTANTIATE_TEST_SUITE_P(
    Corruption, NavMeshCacheCorruption,
    ::testing::Values(CorruptionCase{"empty", [](auto& b) { b.clear(); }},
                      CorruptionCase{"garbage", [](auto& b) { b.assign(5000, '\x7f'); }},
                      CorruptionCase{"truncated", [](auto& b) { b.resize(b.size() / 2); }},
                      CorruptionCase{"flipped_byte", [](auto& b) { b[b.size() / 3] ^= 0x01; }},
                      CorruptionCase{"other_key", [](auto& b) { b[0] ^= 0x01; }}),
    testing::CaseName());

TEST_F(NavMeshCacheTest, BuildErrorsPassThroughAndWriteNothing) {
    input.walkable = {};
    const CachedMeshResult result = cache.loadOrBuild(input, settings);
    EXPECT_EQ(result.status, NavStatus::invalidInput);
    // The path is computed again because the emptied input has another key than the one behind the
    // fixture's file.
    EXPECT_FALSE(std::filesystem::exists(cache.fileFor(navInputKey(input, settings))));
}

}  // namespace
}  // namespace nav
