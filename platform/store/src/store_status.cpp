/*
 * Turns a store status into a short English phrase; the views refer to string literals, so they
 * never dangle, and unlisted values get the final fallback.
 */
#include "store/store_status.hpp"

namespace store {

std::string_view toString(StoreStatus status) {
    switch (status) {
        case StoreStatus::ok:
            return "ok";
        case StoreStatus::directoryUnavailable:
            return "data directory unavailable";
        case StoreStatus::openFailed:
            return "store could not be opened";
        case StoreStatus::readFailed:
            return "store read failed";
        case StoreStatus::writeFailed:
            return "store write failed";
    }
    return "unknown store status";
}

}  // namespace store
