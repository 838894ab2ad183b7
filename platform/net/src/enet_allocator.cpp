#include "enet_allocator.hpp"

#include <cstdint>
#include <cstdlib>
#include <iterator>

namespace net::enet {

namespace {

constexpr std::size_t kSizes = std::size(kPooledBlockSizes);
constexpr std::uint32_t kUnpooled = kSizes;

// Before every block: which list it returns to. 16 bytes keep the block as aligned as malloc's.
struct alignas(16) Header {
    std::uint32_t size;
};

struct FreeBlock {
    FreeBlock* next;
};

// Plain data, so that it stays usable while the thread's other objects are destroyed (an ENet
// host let go in a thread-local destructor still frees through it).
struct Lists {
    FreeBlock* head[kSizes];
    std::size_t count[kSizes];
    bool closed;  // the thread is ending: blocks go back to the C library
};

thread_local Lists lists{};

// Gives the thread's spare blocks back when it ends.
struct Reaper {
    bool armed = false;
    ~Reaper() {
        lists.closed = true;
        for (std::size_t i = 0; i < kSizes; ++i) {
            while (FreeBlock* block = lists.head[i]) {
                lists.head[i] = block->next;
                std::free(reinterpret_cast<Header*>(block) - 1);
            }
            lists.count[i] = 0;
        }
    }
};

thread_local Reaper reaper;

std::uint32_t sizeClassOf(std::size_t bytes) {
    for (std::uint32_t i = 0; i < kSizes; ++i)
        if (bytes + sizeof(Header) <= kPooledBlockSizes[i]) return i;
    return kUnpooled;
}

void* fresh(std::size_t bytes, std::uint32_t sizeClass) {
    const std::size_t total =
        sizeClass == kUnpooled ? bytes + sizeof(Header) : kPooledBlockSizes[sizeClass];
    auto* header = static_cast<Header*>(std::malloc(total));
    if (header == nullptr) std::abort();  // as ENet's own allocation does
    header->size = sizeClass;
    return header + 1;
}

void* take(std::size_t bytes) {
    const std::uint32_t sizeClass = sizeClassOf(bytes);
    if (sizeClass == kUnpooled || lists.head[sizeClass] == nullptr || lists.closed)
        return fresh(bytes, sizeClass);
    FreeBlock* block = lists.head[sizeClass];
    lists.head[sizeClass] = block->next;
    --lists.count[sizeClass];
    return block;
}

void give(void* memory) {
    if (memory == nullptr) return;
    Header* header = static_cast<Header*>(memory) - 1;
    const std::uint32_t sizeClass = header->size;
    if (sizeClass == kUnpooled || lists.closed || lists.count[sizeClass] >= kSpareBlocksPerSize) {
        std::free(header);
        return;
    }
    reaper.armed = true;  // made on the thread's first kept block, to give them all back
    auto* block = static_cast<FreeBlock*>(memory);
    block->next = lists.head[sizeClass];
    lists.head[sizeClass] = block;
    ++lists.count[sizeClass];
}

}  // namespace

std::size_t spareBlocks() {
    std::size_t total = 0;
    for (std::size_t count : lists.count) total += count;
    return total;
}

}  // namespace net::enet

// ENet's allocation functions, taken over (exported from the program, see CMakeLists.txt):
// ENet calls them through its library's symbol table for all of its memory.
extern "C" void* enet_malloc(size_t bytes) {
    if (net::enet::kPooled) return net::enet::take(bytes);
    void* memory = std::malloc(bytes);
    if (memory == nullptr) std::abort();  // as ENet's own allocation does
    return memory;
}

extern "C" void enet_free(void* memory) {
    if (net::enet::kPooled) {
        net::enet::give(memory);
    } else {
        std::free(memory);
    }
}
