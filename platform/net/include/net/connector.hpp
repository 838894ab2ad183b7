#pragma once

#include <memory>
#include <string_view>

#include "net/status.hpp"
#include "net/transport.hpp"

namespace net {

// Opens client transports by address; the client is given one so that it does not care
// whether it talks over sockets or through an in-memory network.
class Connector {
  public:
    virtual ~Connector() = default;
    // An empty address means "the server this connector provides itself", if it has one.
    virtual Result<std::unique_ptr<ClientTransport>> open(std::string_view address) = 0;
};

}  // namespace net
