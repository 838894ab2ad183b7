/*
 * Reads processor count and physical memory from the system, with fallbacks where it gives no
 * answer.
 */
#include "engine/device_facts.hpp"

#include <thread>

#include <unistd.h>

namespace engine {

DeviceFacts readMachineFacts() {
    DeviceFacts facts;
    facts.processorCount = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    // sysconf reports failure as -1. For example, 4194304 pages of 4096 bytes give 16384 MB.
    if (pages > 0 && pageSize > 0)
        facts.systemMemoryMB =
            static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
    facts.graphicsMemoryMB = 0;  // unknown until a renderer reports it
    return facts;
}

}  // namespace engine
