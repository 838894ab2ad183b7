#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "net/transport.hpp"

namespace net {

// What one peer is to receive before the next flush, packed into as few packets as fit the
// budget, never splitting a message. Buffers are kept between flushes to spare allocations.
class Outbox {
  public:
    explicit Outbox(std::size_t packetBudget) : budget_(packetBudget) {}

    void append(Channel channel, std::span<const std::uint8_t> message);
    bool empty() const { return lanes_[0].used == 0 && lanes_[1].used == 0; }
    bool holdsReliable() const { return lanes_[0].used > 0; }
    // Hands each packed packet to `send(channel, bytes)`, reliable first, and empties the
    // outbox; returns how many `send` accepted.
    template <class Send>
    std::size_t flush(Send&& send) {
        std::size_t sent = 0;
        for (std::size_t c = 0; c < 2; ++c) {
            Lane& lane = lanes_[c];
            for (std::size_t i = 0; i < lane.used; ++i) {
                if (send(static_cast<Channel>(c), std::span<const std::uint8_t>(lane.packets[i])))
                    ++sent;
            }
            lane.used = 0;
        }
        return sent;
    }

  private:
    struct Lane {
        std::vector<std::vector<std::uint8_t>> packets;
        std::size_t used = 0;  // packets[0..used) hold data
    };

    std::size_t budget_;
    Lane lanes_[2];
};

}  // namespace net
