#pragma once

#include <string_view>

namespace store {

// Outcome of a store operation that can fail at run time (disk, permissions, damage).
enum class StoreStatus {
    ok,
    directoryUnavailable,  // the data directory could not be found or created
    openFailed,            // the store file could not be opened or created
    readFailed,            // a read query failed; the read returned its fallback
    writeFailed,           // a write was not committed; the earlier value is kept
};

std::string_view toString(StoreStatus status);

}  // namespace store
