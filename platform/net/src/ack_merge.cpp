#include "ack_merge.hpp"

#include <cstring>
#include <functional>

namespace net::enet {

namespace {

thread_local AckMerge* openMerge = nullptr;

// A merged datagram stays within ENet's own datagram size, so that it is never cut up on
// its way.
constexpr std::size_t kMergedLimit = ENET_HOST_DEFAULT_MTU;
constexpr std::uint16_t kHeaderFlags = ENET_PROTOCOL_HEADER_FLAG_MASK;
constexpr std::size_t kShortHeader = offsetof(ENetProtocolHeader, sentTime);

std::uint16_t peerWordOf(const std::vector<std::uint8_t>& datagram) {
    std::uint16_t word = 0;
    std::memcpy(&word, datagram.data(), sizeof word);
    return ENET_NET_TO_HOST_16(word);
}

std::size_t headerSize(std::uint16_t peerWord) {
    return (peerWord & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) != 0 ? sizeof(ENetProtocolHeader)
                                                                 : kShortHeader;
}

// Whether every command after the header is an acknowledgement (there is at least one).
bool acknowledgementsAlone(const std::vector<std::uint8_t>& datagram, std::size_t header) {
    constexpr std::size_t kAck = sizeof(ENetProtocolAcknowledge);
    if (datagram.size() <= header || (datagram.size() - header) % kAck != 0) return false;
    for (std::size_t at = header; at < datagram.size(); at += kAck) {
        if ((datagram[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE)
            return false;
    }
    return true;
}

int sendBytes(const std::vector<std::uint8_t>& bytes, ENetSocket socket, const ENetAddress& to,
              AckMerge::Send onward) {
    ENetBuffer piece{};
    piece.data = const_cast<std::uint8_t*>(bytes.data());
    piece.dataLength = bytes.size();
    return onward(socket, &to, &piece, 1);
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
    if (to == nullptr) return onward(socket, to, pieces, count);
    joined_.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const auto* data = static_cast<const std::uint8_t*>(pieces[i].data);
        joined_.insert(joined_.end(), data, data + pieces[i].dataLength);
    }
    if (joined_.size() < kShortHeader) return onward(socket, to, pieces, count);
    const std::uint16_t word = peerWordOf(joined_);
    if ((word & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) != 0)
        return onward(socket, to, pieces, count);
    const std::size_t header = headerSize(word);
    const Key key{socket, to->host, to->port, static_cast<std::uint16_t>(word & ~kHeaderFlags)};
    auto it = held_.find(key);
    // Acknowledgements that would not fit go first, alone.
    if (it != held_.end() && joined_.size() + it->second.acknowledgements.size() > kMergedLimit) {
        sendHeld(key, onward);
        it = held_.end();
    }
    const auto length = static_cast<int>(joined_.size());
    if (acknowledgementsAlone(joined_, header)) {
        if (it == held_.end()) {
            const auto now = Clock::now();
            it = held_.emplace(key, Held{{}, now}).first;
            order_.emplace_back(now, key);
        }
        auto& acks = it->second.acknowledgements;
        acks.insert(acks.end(), joined_.begin() + static_cast<std::ptrdiff_t>(header),
                    joined_.end());
        ++absorbed_;
        return length;
    }
    if (it == held_.end()) return onward(socket, to, pieces, count);
    merged_.assign(joined_.begin(), joined_.begin() + static_cast<std::ptrdiff_t>(header));
    merged_.insert(merged_.end(), it->second.acknowledgements.begin(),
                   it->second.acknowledgements.end());
    merged_.insert(merged_.end(), joined_.begin() + static_cast<std::ptrdiff_t>(header),
                   joined_.end());
    held_.erase(it);
    const ENetAddress target = *to;
    const int sent = sendBytes(merged_, socket, target, onward);
    return sent < 0 ? sent : length;
}

void AckMerge::sendHeld(const Key& key, Send onward) {
    auto it = held_.find(key);
    if (it == held_.end()) return;
    merged_.resize(kShortHeader);
    const std::uint16_t word = ENET_HOST_TO_NET_16(key.peerWord);
    std::memcpy(merged_.data(), &word, sizeof word);
    merged_.insert(merged_.end(), it->second.acknowledgements.begin(),
                   it->second.acknowledgements.end());
    held_.erase(it);
    --absorbed_;  // it leaves on its own after all
    ENetAddress to{};
    to.host = key.host;
    to.port = key.port;
    sendBytes(merged_, key.socket, to, onward);
}

void AckMerge::releaseDue(Clock::time_point now, Send onward) {
    while (!order_.empty() && now - order_.front().first >= wait_) {
        const auto [since, key] = order_.front();
        order_.pop_front();
        const auto it = held_.find(key);
        if (it != held_.end() && it->second.since == since) sendHeld(key, onward);
    }
}

void AckMerge::releaseAll(Send onward) {
    while (!held_.empty()) {
        const Key key = held_.begin()->first;
        sendHeld(key, onward);
    }
    order_.clear();
}

AckMerge::Scope::Scope(AckMerge& merge) : outer_(openMerge) {
    openMerge = &merge;
}

AckMerge::Scope::~Scope() {
    openMerge = outer_;
}

AckMerge* AckMerge::open() {
    return openMerge;
}

}  // namespace net::enet
