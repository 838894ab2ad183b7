#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/clock.hpp"
#include "net/connector.hpp"
#include "net/transport.hpp"

namespace net {

// Faults an in-memory link adds, in both directions. Unreliable packets are lost, delayed,
// jittered, duplicated and held back (so that later ones overtake them); reliable ones are
// resent after a loss and always arrive once and in order, as over a real reliable channel.
struct LinkConditions {
    double loss = 0.0;
    Duration delay{};
    Duration jitter{};  // an extra delay drawn uniformly from [0, jitter]
    double duplication = 0.0;
    double reordering = 0.0;  // chance that a packet is held back by delay + jitter + 1 ms
    Duration resendDelay = std::chrono::milliseconds(50);
};

struct MemoryNetworkOptions {
    std::uint64_t seed = 1;
    // A side that has not polled for this long is taken for gone by the other side.
    Duration timeout = std::chrono::seconds(5);
    std::size_t maxPacketBytes = 64 * 1024;
};

// A network inside the process for tests: servers listen on names, clients connect to them,
// and packets move when the endpoints poll, by the time of the given clock. Single-threaded;
// the network must outlive its transports.
class MemoryNetwork {
  public:
    MemoryNetwork(const Clock& clock, MemoryNetworkOptions options = {});
    ~MemoryNetwork();
    MemoryNetwork(const MemoryNetwork&) = delete;
    MemoryNetwork& operator=(const MemoryNetwork&) = delete;

    // Applies to every packet sent from now on.
    void setConditions(const LinkConditions& conditions);

    // Listens on `address`; null if the address is taken.
    std::unique_ptr<ServerTransport> listen(const std::string& address);
    // Connects to `address`; a missing server reports ConnectFailed at the first poll. Each
    // connection comes from an address of its own unless `from` names one.
    std::unique_ptr<ClientTransport> connect(std::string_view address);
    std::unique_ptr<ClientTransport> connect(std::string_view address, std::string from);
    // A connector whose empty address means `defaultAddress`; its connections come from
    // `from` when it names an address.
    std::unique_ptr<Connector> connector(std::string defaultAddress, std::string from = {});

    // While cut, the links from the address `from` carry nothing: unreliable packets are
    // lost, reliable ones wait, and once a link has been silent for the timeout both sides
    // see it end (a connection still coming up fails). New connections from it get nowhere.
    void cut(const std::string& from, bool cut);

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace net
