/*
 * Packs each message into the newest packet of its channel's lane, or into another one when it
 * would overflow the budget.
 */
#include "outbox.hpp"

namespace net {

void Outbox::append(Channel channel, std::span<const std::uint8_t> message) {
    Lane& lane = lanes_[static_cast<std::size_t>(channel)];
    // A message larger than the budget fails this test too and travels alone.
    const bool fits =
        lane.used > 0 && lane.packets[lane.used - 1].size() + message.size() <= budget_;
    if (!fits) {
        if (lane.used == lane.packets.size()) lane.packets.emplace_back();
        lane.packets[lane.used].clear();
        ++lane.used;
    }
    auto& packet = lane.packets[lane.used - 1];
    packet.insert(packet.end(), message.begin(), message.end());
}

}  // namespace net
