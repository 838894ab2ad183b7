#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <enet/enet.h>

#include "thread_scope.hpp"

namespace net::enet {

// Counts the datagrams ENet sends on a thread by what they carry, so that a benchmark can say
// which of them a change removed: records, reliable messages, acknowledgements alone, pings,
// ENet's own bandwidth and throttle commands, connection set-up and shutdown. Each datagram
// falls in one kind, the first of that list's order it holds a command of; commands are also
// counted one by one, with the acknowledgements that rode a datagram of another kind.
// Counting is opened per thread by a Scope, like a SendBatch; without one it costs a check.
class WireCensus : public OpenOnThread<WireCensus> {
  public:
    enum class Kind : std::uint8_t { Control, Bandwidth, Reliable, Unreliable, Ping, Acks, Count };
    static constexpr std::size_t kKinds = static_cast<std::size_t>(Kind::Count);

    struct Figures {
        std::array<std::uint64_t, kKinds> datagrams{};
        std::uint64_t commands = 0;
        std::uint64_t acknowledgements = 0;
        std::uint64_t acknowledgementsRiding = 0;  // in a datagram that carried more than acks
        std::uint64_t reliableMessages = 0;
        std::uint64_t unreliableMessages = 0;
        std::uint64_t malformed = 0;  // datagrams that could not be read to their end

        std::uint64_t total() const;
        void add(const Figures& other);
    };

    static std::string_view kindName(Kind kind);

    // Counts one datagram as ENet hands it to the socket, in pieces.
    void count(std::span<const ENetBuffer> pieces);
    // Counts one whole datagram.
    void count(std::span<const std::uint8_t> datagram);

    const Figures& figures() const { return figures_; }

  private:
    Figures figures_;
};

}  // namespace net::enet
