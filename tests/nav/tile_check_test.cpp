/*
 * Takes the tile out of a real arena mesh, changes one thing in its bytes and expects both the
 * structural check and a full load to refuse it. Each crafted tile is wrapped again before
 * loading, so the load gets past the envelope and reaches the structure. An untouched tile must
 * pass, which shows that the refusals come from the edits.
 */
#include "tile_check.hpp"

#include <DetourCommon.h>
#include <DetourNavMesh.h>

#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "mesh_envelope.hpp"
#include "nav/nav_mesh.hpp"
#include "nav_test_support.hpp"

namespace nav {
namespace {

// Crafted tiles: the checksum is right, so only the structural checks stand between these
// bytes and Detour's unchecked indexing.
struct TileAccess {
    std::vector<std::uint8_t> bytes;

    // Copies the header out rather than casting the pointer, which avoids alignment and aliasing
    // trouble in a plain byte buffer.
    dtMeshHeader header() const {
        dtMeshHeader h;
        std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    void setHeader(const dtMeshHeader& h) { std::memcpy(bytes.data(), &h, sizeof h); }
    // Polygons follow the header and the vertices, each block rounded up to four bytes; 7 vertices
    // take 7 x 12 = 84.
    std::size_t polysOffset() const {
        const dtMeshHeader h = header();
        return dtAlign4(sizeof(dtMeshHeader)) + dtAlign4(sizeof(float) * 3 * h.vertCount);
    }
    // Counted back from the end, which holds only while the tile has no off-mesh connections, as
    // Detour stores those after the tree.
    std::size_t bvOffset() const {
        const dtMeshHeader h = header();
        return bytes.size() - dtAlign4(sizeof(dtBVNode) * h.bvNodeCount);
    }
    // T cannot be deduced from a lambda, so callers name it. The offset is not checked: a whole T
    // must fit behind it.
    template <class T>
    void edit(std::size_t offset, const std::function<void(T&)>& change) {
        T value;
        std::memcpy(&value, bytes.data() + offset, sizeof value);
        change(value);
        std::memcpy(bytes.data() + offset, &value, sizeof value);
    }
};

struct CraftCase {
    const char* name;
    std::function<void(TileAccess&)> craft;
};

class TileCheck : public ::testing::TestWithParam<CraftCase> {
  protected:
    TileAccess soundTile() {
        const std::vector<std::uint8_t> wrapped = testing::buildArena(*log.logger)->toBytes();
        const auto unwrapped = detail::unwrapTile(wrapped);
        return {{unwrapped.tile.begin(), unwrapped.tile.end()}};
    }
    testing::LogRecorder log{"nav-test"};
};

// TEST_F works on this parameterised fixture as long as the body does not call GetParam, which has
// no value here.
TEST_F(TileCheck, AcceptsWhatTheBuilderMakes) {
    const TileAccess tile = soundTile();
    EXPECT_EQ(detail::tileDefect(tile.bytes), nullptr);
}

TEST_P(TileCheck, FindsTheDefectAndLoadingRefusesIt) {
    TileAccess tile = soundTile();
    GetParam().craft(tile);
    // The check returns a description of the defect, or null when it finds none.
    EXPECT_NE(detail::tileDefect(tile.bytes), nullptr);
    auto loaded = NavMesh::fromBytes(detail::wrapTile(tile.bytes), *log.logger);
    EXPECT_EQ(loaded.status, NavStatus::corruptData);
}

INSTANTIATE_TEST_SUITE_P(
    Crafted, TileCheck,
    ::testing::Values(
        CraftCase{"polygon_vertex_past_the_end",
                  [](TileAccess& tile) {
                      tile.edit<dtPoly>(tile.polysOffset(), [](dtPoly& p) { p.verts[1] = 0xfff0; });
                  }},
        CraftCase{"neighbour_past_the_end",
                  [](TileAccess& tile) {
                      // Stays below 0x8000, the bit Detour uses for edges to other tiles, so it is
                      // read as a neighbour inside this tile.
                      tile.edit<dtPoly>(tile.polysOffset(), [](dtPoly& p) { p.neis[0] = 0x7fff; });
                  }},
        CraftCase{"too_many_polygon_vertices",
                  [](TileAccess& tile) {
                      // Detour polygons have room for six vertices.
                      tile.edit<dtPoly>(tile.polysOffset(), [](dtPoly& p) { p.vertCount = 9; });
                  }},
        CraftCase{"bounding_volume_past_the_end",
                  [](TileAccess& tile) {
                      // A node with a non-negative index is a leaf naming a polygon, here number
                      // 1,048,576.
                      tile.edit<dtBVNode>(tile.bvOffset(), [](dtBVNode& n) { n.i = 1 << 20; });
                  }},
        CraftCase{"counts_disagree_with_size",
                  [](TileAccess& tile) {
                      dtMeshHeader h = tile.header();
                      // One more vertex calls for 12 more bytes, while the buffer keeps its
                      // length.
                      h.vertCount += 1;
                      tile.setHeader(h);
                  }},
        CraftCase{"flat_bounds",
                  [](TileAccess& tile) {
                      dtMeshHeader h = tile.header();
                      // Makes the box zero wide along x.
                      h.bmax[0] = h.bmin[0];
                      tile.setHeader(h);
                  }},
        CraftCase{"short", [](TileAccess& tile) { tile.bytes.resize(10); }}),
    testing::CaseName());

}  // namespace
}  // namespace nav
