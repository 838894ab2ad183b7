#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "net/value.hpp"

namespace net {

// A call of a service the server hosts beside its rooms (a table of scores, say). The caller
// is named by what the server knows of its session, never by anything the call carries.
struct ServiceCall {
    std::string_view service;
    std::string_view nickname;  // the session's own nickname
    std::string_view address;
    std::span<const Value> args;
};

// One answer per call. A refusal carries a short reason the caller may show.
struct ServiceAnswer {
    bool ok = true;
    std::string error{};
    std::vector<Value> values{};

    static ServiceAnswer refused(std::string reason) { return {false, std::move(reason), {}}; }
};

// Runs on the server's thread, inside its step; it must answer at once.
using ServiceHandler = std::function<ServiceAnswer(const ServiceCall&)>;
using ServiceTable = std::map<std::string, ServiceHandler, std::less<>>;

// Handed the answer once, on the client's thread inside service(); a client that loses its
// link (or disconnects) first answers every pending call with a refusal.
using ServiceDone = std::function<void(const ServiceAnswer&)>;

}  // namespace net
