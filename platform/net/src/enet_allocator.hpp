#pragma once

#include <cstddef>

// ENet allocates a packet, its data and a command for every message it sends or receives and
// frees them when acknowledged or delivered: thousands a step on a busy server, which missed
// the C library's small per-thread caches and spent a tenth of the relay's time in it. ENet's
// allocations therefore come from free lists of a few block sizes kept per thread (see
// enet_allocator.cpp), with a bounded number of spare blocks each. Sanitizer builds use the C
// library directly, so that its checks still see ENet's memory.
#if defined(__SANITIZE_ADDRESS__)
#define BRAWL_ENET_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRAWL_ENET_POOL 0
#endif
#endif
#ifndef BRAWL_ENET_POOL
#define BRAWL_ENET_POOL 1
#endif

namespace net::enet {

// Whether ENet's memory comes from the lists in this build.
constexpr bool kPooled = BRAWL_ENET_POOL != 0;

// Block sizes the lists keep; larger allocations go to the C library.
constexpr std::size_t kPooledBlockSizes[] = {64, 128, 256, 512, 1024, 2048};
// Spare blocks a thread keeps of each size at most.
constexpr std::size_t kSpareBlocksPerSize = 2048;

// The spare blocks this thread keeps, all sizes together.
std::size_t spareBlocks();

}  // namespace net::enet
