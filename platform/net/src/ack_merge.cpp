/*
 * Joins datagrams made only of acknowledgements to the next datagram for the same connection. Each
 * call to send passes its pieces on, absorbs them into held_, or sends them together with what
 * waits there. An entry leaves held_ joined to another datagram or alone, and order_ keeps the
 * time each was opened so that releaseDue finds the oldest at the front.
 */
#include "ack_merge.hpp"

#include <array>
#include <cstring>
#include <functional>

namespace net::enet {

namespace {

// A merged datagram stays within ENet's own datagram size, so that it is never cut up on
// its way.
constexpr std::size_t kMergedLimit = ENET_HOST_DEFAULT_MTU;
constexpr std::uint16_t kHeaderFlags = ENET_PROTOCOL_HEADER_FLAG_MASK;
constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);

// Copied out rather than read through a cast, since the piece promises no alignment for a 16-bit
// read. The word is in network order there.
std::uint16_t peerWordOf(const ENetBuffer& header) {
    std::uint16_t word = 0;
    std::memcpy(&word, header.data, sizeof word);
    return ENET_NET_TO_HOST_16(word);
}

std::size_t headerSize(std::uint16_t peerWord) {
    return (peerWord & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                 : kShortHeader;
}

// The length is tested first, so the command byte is read only from a piece that has one; the mask
// strips the flag bits from it.
bool isAcknowledgement(const ENetBuffer& piece) {
    return piece.dataLength == sizeof(ENetProtocolAcknowledge) &&
           (*static_cast<const std::uint8_t*>(piece.data) & ENET_PROTOCOL_COMMAND_MASK) ==
               ENET_PROTOCOL_COMMAND_ACKNOWLEDGE;
}

}  // namespace

std::size_t AckMerge::KeyHash::operator()(const Key& k) const {
    const std::uint64_t mixed = (static_cast<std::uint64_t>(k.host) << 32) ^
                                (static_cast<std::uint64_t>(k.port) << 16) ^ k.peerWord ^
                                (static_cast<std::uint64_t>(k.socket) * 0x9E3779B97F4A7C15ULL);
    return std::hash<std::uint64_t>{}(mixed);
}

int AckMerge::send(ENetSocket socket, const ENetAddress* to, const ENetBuffer* pieces,
                   std::size_t count, Send onward) {
    // ENet hands its header as the first piece and each command in a piece of its own (its
    // payload in the next); anything laid out otherwise passes untouched.
    if (to == nullptr || count < 2 || pieces[0].dataLength < kShortHeader)
        return onward(socket, to, pieces, count);
    const std::uint16_t word = peerWordOf(pieces[0]);
    if ((word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0 ||
        pieces[0].dataLength != headerSize(word))
        return onward(socket, to, pieces, count);
    std::size_t length = 0;
    bool acknowledgementsAlone = true;
    for (std::size_t i = 0; i < count; ++i) {
        length += pieces[i].dataLength;
        if (i > 0 && !isAcknowledgement(pieces[i])) acknowledgementsAlone = false;
    }
    // With the flags masked off, datagrams with and without a sent time share one key.
    const Key key{socket, to->host, to->port, static_cast<std::uint16_t>(word & ~kHeaderFlags)};
    auto it = held_.empty() ? held_.end() : held_.find(key);
    // Acknowledgements that would not fit go first, alone.
    if (it != held_.end() && length + it->second.acknowledgements.size() > kMergedLimit) {
        sendHeld(key, onward);
        // sendHeld erased the entry, so the old iterator must not be used below.
        it = held_.end();
    }
    if (acknowledgementsAlone) {
        if (it == held_.end()) {
            // The same `now` goes into the entry and into order_, because releaseDue compares the
            // two for equality.
            const auto now = Clock::now();
            it = held_.emplace(key, Held{{}, now}).first;
            order_.emplace_back(now, key);
        }
        auto& acks = it->second.acknowledgements;
        for (std::size_t i = 1; i < count; ++i) {
            const auto* data = static_cast<const std::uint8_t*>(pieces[i].data);
            acks.insert(acks.end(), data, data + pieces[i].dataLength);
        }
        ++absorbed_;
        // The full length is what a successful send returns, so ENet goes on as though the
        // datagram had left.
        return static_cast<int>(length);
    }
    if (it == held_.end()) return onward(socket, to, pieces, count);
    // The header, the acknowledgements that waited, then the datagram's own commands.
    merged_.assign(pieces, pieces + count);
    ENetBuffer waited{};
    waited.data = it->second.acknowledgements.data();
    waited.dataLength = it->second.acknowledgements.size();
    merged_.insert(merged_.begin() + 1, waited);
    const int sent = onward(socket, to, merged_.data(), merged_.size());
    held_.erase(it);  // after sending: a piece pointed into it
    // Leaves out what was added: a datagram of 100 bytes that took 16 bytes of acknowledgements
    // along still returns 100.
    return sent < 0 ? sent : static_cast<int>(length);
}

void AckMerge::sendHeld(const Key& key, Send onward) {
    auto it = held_.find(key);
    if (it == held_.end()) return;
    // The key holds no flags, so the header rebuilt from it has no sent time and ends after this
    // word.
    std::uint16_t word = ENET_HOST_TO_NET_16(key.peerWord);
    std::array<ENetBuffer, 2> pieces{};
    pieces[0].data = &word;
    pieces[0].dataLength = kShortHeader;
    pieces[1].data = it->second.acknowledgements.data();
    pieces[1].dataLength = it->second.acknowledgements.size();
    ENetAddress to{};
    to.host = key.host;
    to.port = key.port;
    onward(key.socket, &to, pieces.data(), pieces.size());
    held_.erase(it);
    --absorbed_;  // it leaves on its own after all
}

void AckMerge::releaseDue(Clock::time_point now, Send onward) {
    while (!order_.empty() && now - order_.front().first >= wait_) {
        const auto [since, key] = order_.front();
        order_.pop_front();
        const auto it = held_.find(key);
        // An entry that left joined leaves its record in order_ behind. Opened at 0 ms, joined at
        // 1 and opened again at 2, the key has `since` 2, so the record of 0 is passed over.
        if (it != held_.end() && it->second.since == since) sendHeld(key, onward);
    }
}

void AckMerge::releaseAll(Send onward) {
    while (!held_.empty()) {
        // A copy, since sendHeld erases the entry that owns the key.
        const Key key = held_.begin()->first;
        sendHeld(key, onward);
    }
    order_.clear();
}

}  // namespace net::enet
