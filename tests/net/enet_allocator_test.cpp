// ENet's memory comes from per-thread lists of a few block sizes: a freed block is reused for
// the next allocation of its size, blocks of different sizes never overlap, a large one goes
// to the C library, and ENet itself allocates through the lists.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "enet_allocator.hpp"

namespace net::enet {
namespace {

TEST(EnetAllocator, ReusesAFreedBlockOfItsSizeAndKeepsBlocksApart) {
    // Each thread starts with no spare blocks, so the figures below are this thread's alone.
    std::thread([] {
        std::vector<void*> blocks;
        for (std::size_t bytes : {1, 40, 100, 200, 500, 1000, 2000, 5000}) {
            void* block = enet_malloc(bytes);
            std::memset(block, static_cast<int>(bytes & 0xFF), bytes);
            blocks.push_back(block);
        }
        const std::vector<std::size_t> sizes{1, 40, 100, 200, 500, 1000, 2000, 5000};
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const auto* bytes = static_cast<const std::uint8_t*>(blocks[i]);
            for (std::size_t b = 0; b < sizes[i]; ++b)
                ASSERT_EQ(bytes[b], sizes[i] & 0xFF) << "block of " << sizes[i];
        }
        void* medium = blocks[2];
        for (void* block : blocks) enet_free(block);
        EXPECT_EQ(spareBlocks(), kPooled ? 7U : 0U);  // the 5,000-byte block is not kept
        void* again = enet_malloc(90);                // the size of the 100-byte block
        if (kPooled) {
            EXPECT_EQ(again, medium);
        }
        enet_free(again);
        enet_free(nullptr);
    }).join();
}

TEST(EnetAllocator, KeepsABoundedNumberOfSpareBlocks) {
    std::thread([] {
        std::vector<void*> blocks(kSpareBlocksPerSize + 10);
        for (void*& block : blocks) block = enet_malloc(32);
        for (void* block : blocks) enet_free(block);
        EXPECT_EQ(spareBlocks(), kPooled ? kSpareBlocksPerSize : 0U);
    }).join();
}

TEST(EnetAllocator, EnetAllocatesThroughTheLists) {
    std::thread([] {
        ASSERT_EQ(enet_initialize(), 0);
        ENetHost* host = enet_host_create(nullptr, 4, 2, 0, 0);
        ASSERT_NE(host, nullptr);
        ENetPacket* packet = enet_packet_create("hello", 5, 0);
        ASSERT_NE(packet, nullptr);
        enet_packet_destroy(packet);
        EXPECT_EQ(spareBlocks(), kPooled ? 2U : 0U);  // the packet and its data
        enet_host_destroy(host);
        enet_deinitialize();
    }).join();
}

}  // namespace
}  // namespace net::enet
