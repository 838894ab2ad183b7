// Arbitrary traffic from three peer slots into a room server: it must never crash, and
// everything it sends must be a packet that decodes, to a peer it knows. The input is a run of
// records, each a head byte and what it needs:
// - bits 0-1: the slot (taken modulo three); bit 7: the unreliable channel;
// - bits 4-6: what happens. 0-3: a packet, a two-byte little-endian length and that many
//   bytes follow (so packets of any size up to 64 KiB reach the server); 4: the slot's peer
//   goes away (closed or timed out, by bit 2); 5: the slot connects anew (a fresh peer; an
//   old one still there is reported gone first); 6: the clock moves on by the next byte
//   times 100 ms (silent peers time out); 7: the server steps twice.
// The server steps after every record, with the clock 10 ms on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <unordered_set>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "net/packet_codec.hpp"
#include "net/server.hpp"

namespace {

constexpr std::size_t kSlots = 3;

enum class Kind : std::uint8_t { Packet, Leave, Join };

struct Event {
    Kind kind;
    std::size_t slot;
    net::Channel channel = net::Channel::Reliable;
    net::LinkLoss loss = net::LinkLoss::ClosedByPeer;
    std::vector<std::uint8_t> bytes{};
};

// Hands the server what the input says, and checks what it sends.
class ScriptedTransport final : public net::ServerTransport {
  public:
    std::vector<Event> pending;

    void poll(net::ServerTransportHandler& handler) override {
        if (nextId_ == 1) {
            for (std::size_t s = 0; s < kSlots; ++s) connect(s, handler);
        }
        for (const Event& e : pending) handle(e, handler);
        pending.clear();
    }
    bool send(net::PeerId peer, net::Channel, std::span<const std::uint8_t> bytes) override {
        if (peer == 0 || peer >= nextId_) __builtin_trap();
        if (net::decodePacket(bytes, net::PacketLimits{}, decoded_) != net::Status::Ok)
            __builtin_trap();
        return open_.contains(peer);
    }
    void flush() override {}
    void disconnect(net::PeerId peer) override { open_.erase(peer); }
    net::TrafficStats stats() const override { return {}; }

  private:
    void connect(std::size_t slot, net::ServerTransportHandler& handler) {
        const net::PeerId peer = nextId_++;
        slots_[slot] = peer;
        open_.insert(peer);
        handler.onConnected(peer, "fuzz");
    }
    void handle(const Event& e, net::ServerTransportHandler& handler) {
        const net::PeerId peer = slots_[e.slot];
        const bool up = open_.contains(peer);
        switch (e.kind) {
            case Kind::Packet:
                if (up) handler.onPacket(peer, e.channel, e.bytes);
                break;
            case Kind::Leave:
                if (up) {
                    open_.erase(peer);
                    handler.onDisconnected(peer, e.loss);
                }
                break;
            case Kind::Join:
                if (up) {
                    open_.erase(peer);
                    handler.onDisconnected(peer, net::LinkLoss::Timeout);
                }
                connect(e.slot, handler);
                break;
        }
    }

    net::PeerId nextId_ = 1;
    net::PeerId slots_[kSlots] = {};
    std::unordered_set<net::PeerId> open_;
    std::vector<net::DecodedMessage> decoded_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto log =
        std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
    net::ManualClock clock;
    ScriptedTransport transport;
    net::ServerConfig config;
    config.limits.maxRooms = 2;
    net::Server server(transport, config, net::ServerDependencies{log, &clock});
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t head = data[at++];
        const std::size_t slot = (head & 0x03u) % kSlots;
        const unsigned kind = (head >> 4) & 0x07u;
        if (kind <= 3) {
            if (at + 2 > size) break;
            const std::size_t length = data[at] | (static_cast<std::size_t>(data[at + 1]) << 8);
            at += 2;
            if (at + length > size) break;
            transport.pending.push_back(
                {Kind::Packet, slot,
                 (head & 0x80u) != 0 ? net::Channel::Unreliable : net::Channel::Reliable,
                 net::LinkLoss::ClosedByPeer,
                 std::vector<std::uint8_t>(data + at, data + at + length)});
            at += length;
        } else if (kind == 4) {
            transport.pending.push_back(
                {Kind::Leave, slot, net::Channel::Reliable,
                 (head & 0x04u) != 0 ? net::LinkLoss::Timeout : net::LinkLoss::ClosedByPeer});
        } else if (kind == 5) {
            transport.pending.push_back({Kind::Join, slot});
        } else if (kind == 6) {
            if (at >= size) break;
            clock.advance(std::chrono::milliseconds(100) * data[at++]);
        } else {
            server.step();
        }
        server.step();
        clock.advance(std::chrono::milliseconds(10));
    }
    server.step();
    return 0;
}
