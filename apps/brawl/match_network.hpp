#pragma once

#include <memory>

#include <spdlog/logger.h>

#include "net/clock.hpp"
#include "net/connector.hpp"

// The network a run plays over. Over sockets: a named server, or an embedded one on loopback
// that other programs on this machine can join, on the process's clock. In process (a solo
// match, every match of a batch): a room server in memory, stepped in the device's thread
// once per frame, on a clock that moves by the frame time, so that a solo match neither
// waits nor sleeps and plays the same way every time.
class MatchNetwork {
  public:
    virtual ~MatchNetwork() = default;
    virtual const net::Clock& clock() const = 0;
    virtual net::Connector& connector() = 0;
    virtual bool inProcess() const = 0;
    // Around every device frame of `dt` seconds.
    virtual void beforeFrame() {}
    virtual void afterFrame(float /*dt*/) {}
};

std::unique_ptr<MatchNetwork> socketNetwork(std::shared_ptr<spdlog::logger> logger);
std::unique_ptr<MatchNetwork> inProcessNetwork(std::shared_ptr<spdlog::logger> serverLogger);
