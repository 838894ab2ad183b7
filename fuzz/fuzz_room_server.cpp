// Arbitrary traffic from three peers into a room server: it must never crash, and everything it
// sends must be a packet that decodes. The input is a run of packets, each a peer byte (its
// low bits the peer, bit 7 the unreliable channel), a length byte and that many bytes; the
// server steps after each one, with the clock 10 ms on.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "net/packet_codec.hpp"
#include "net/server.hpp"

namespace {

constexpr net::PeerId kPeers = 3;

struct Delivery {
    net::PeerId peer;
    net::Channel channel;
    std::vector<std::uint8_t> bytes;
};

// Hands the server what the input says, and checks what it sends.
class ScriptedTransport final : public net::ServerTransport {
  public:
    std::vector<Delivery> pending;
    bool connected = false;

    void poll(net::ServerTransportHandler& handler) override {
        if (!connected) {
            connected = true;
            for (net::PeerId p = 1; p <= kPeers; ++p) handler.onConnected(p, "fuzz");
        }
        for (const Delivery& d : pending) {
            if (!closed_[d.peer]) handler.onPacket(d.peer, d.channel, d.bytes);
        }
        pending.clear();
    }
    bool send(net::PeerId peer, net::Channel, std::span<const std::uint8_t> bytes) override {
        if (peer < 1 || peer > kPeers) __builtin_trap();
        if (net::decodePacket(bytes, net::PacketLimits{}, decoded_) != net::Status::Ok)
            __builtin_trap();
        return !closed_[peer];
    }
    void flush() override {}
    void disconnect(net::PeerId peer) override {
        if (peer >= 1 && peer <= kPeers) closed_[peer] = true;
    }
    net::TrafficStats stats() const override { return {}; }

  private:
    bool closed_[kPeers + 1] = {};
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
    while (at + 2 <= size) {
        const std::uint8_t head = data[at];
        const std::size_t length = data[at + 1];
        at += 2;
        if (at + length > size) break;
        transport.pending.push_back(
            {static_cast<net::PeerId>(head % kPeers + 1),
             (head & 0x80) != 0 ? net::Channel::Unreliable : net::Channel::Reliable,
             std::vector<std::uint8_t>(data + at, data + at + length)});
        at += length;
        server.step();
        clock.advance(std::chrono::milliseconds(10));
    }
    server.step();
    return 0;
}
