#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <vector>

#include <enet/enet.h>

#include "thread_scope.hpp"

namespace net::enet {

// ENet acknowledges what it receives at once, in a datagram of its own unless something else
// for the same peer leaves in the same service. A peer that streams every tick sends again
// within a tick anyway, so a datagram of acknowledgements alone is held here, for at most
// `wait`, and its commands go in front of the next datagram ENet sends to the same peer over
// the same socket: one datagram instead of two. The merged datagram is what ENet builds
// itself when both are queued together (acknowledgements first, under the header of the
// datagram they join); what waits too long, or would not fit, leaves alone as it would have.
// ENet reaches the merge through its socket send (see send_batch.cpp) while a Scope is open.
// Single-threaded: one merge for each transport.
class AckMerge : public OpenOnThread<AckMerge> {
  public:
    using Clock = std::chrono::steady_clock;
    // How a datagram leaves once it is out of the merge's hands.
    using Send = int (*)(ENetSocket, const ENetAddress*, const ENetBuffer*, std::size_t);

    explicit AckMerge(Clock::duration wait) : wait_(wait) {}
    AckMerge(const AckMerge&) = delete;
    AckMerge& operator=(const AckMerge&) = delete;

    // ENet's socket send: holds a datagram of acknowledgements alone, puts held ones in front
    // of another, or passes it on to `send`. Returns the length ENet's own send would.
    int send(ENetSocket socket, const ENetAddress* to, const ENetBuffer* pieces, std::size_t count,
             Send onward);
    // Sends alone what has waited its time by `now`.
    void releaseDue(Clock::time_point now, Send onward);
    // Sends everything that waits (a peer is going: no datagram of its own will follow).
    void releaseAll(Send onward);

    // Datagrams ENet sent that did not leave on their own (its counters count them).
    std::uint64_t absorbed() const { return absorbed_; }
    std::size_t waiting() const { return held_.size(); }

  private:
    // One connection: several may share a socket and the address they send to, as a
    // benchmark's many clients on one host do, and are told apart by the peer id and session
    // bits of ENet's header.
    struct Key {
        ENetSocket socket;
        enet_uint32 host;
        enet_uint16 port;
        std::uint16_t peerWord;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Held {
        std::vector<std::uint8_t> acknowledgements;
        Clock::time_point since;
    };

    void sendHeld(const Key& key, Send onward);

    Clock::duration wait_;
    std::unordered_map<Key, Held, KeyHash> held_;
    std::deque<std::pair<Clock::time_point, Key>> order_;  // by time, some stale
    std::vector<ENetBuffer> merged_;
    std::uint64_t absorbed_ = 0;
};

}  // namespace net::enet
