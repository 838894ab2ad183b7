// What keeping seats through dropped connections costs the room server: every reliable
// message a member is sent is also logged for its seat. 100 rooms of four members on the
// in-memory network, each member sending RPCs (relayed to the three others), with seats kept
// (the default) and without. Time per server step of 10 ms, the members' sending and
// receiving included alike.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "net/memory_network.hpp"
#include "net/packet_codec.hpp"
#include "net/server.hpp"

namespace {

constexpr int kRooms = 100;
constexpr int kRoomSize = 4;

// A member that speaks the protocol by hand and drops what it receives.
struct RawMember final : net::ClientTransportHandler {
    std::unique_ptr<net::ClientTransport> link;
    void onConnected() override {}
    void onDisconnected(net::LinkLoss) override {}
    void onPacket(net::Channel, std::span<const std::uint8_t>) override {}
    void poll() { link->poll(*this); }
    void send(const net::Message& message) {
        std::vector<std::uint8_t> bytes;
        net::WireWriter out(bytes);
        net::encodeMessage(out, message);
        link->send(net::Channel::Reliable, bytes);
    }
};

struct Rooms {
    net::ManualClock clock;
    net::MemoryNetwork network{clock};
    std::unique_ptr<net::ServerTransport> transport = network.listen("server");
    std::unique_ptr<net::Server> server;
    std::vector<std::unique_ptr<RawMember>> members;

    explicit Rooms(bool keepSeats) {
        net::ServerConfig config;
        config.limits.maxPeersPerAddress = 0;
        if (!keepSeats) config.limits.rejoinWindow = net::Duration{0};
        auto log = std::make_shared<spdlog::logger>(
            "bench", std::make_shared<spdlog::sinks::null_sink_mt>());
        server =
            std::make_unique<net::Server>(*transport, config, net::ServerDependencies{log, &clock});
        for (int i = 0; i < kRooms * kRoomSize; ++i) {
            members.push_back(std::make_unique<RawMember>());
            members.back()->link = network.connect("server");
        }
        step();
        for (auto& m : members) {
            m->send(net::msg::Hello{net::msg::kProtocolVersion, "brawl", "1.1", "m"});
            m->send(net::msg::JoinRandomOrCreate{kRoomSize, true, true});
            step();
        }
    }

    void step() {
        server->step();
        for (auto& m : members) m->poll();
        clock.advance(std::chrono::milliseconds(10));  // within the packet rate a member may send
    }
};

// Arguments: seats kept (1) or not (0); steps of 10 ms between a member's RPCs (1: a hundred
// a second, far beyond a match; 50: two a second, the soak's honest clients).
void BM_ServerStepWithRpcs(benchmark::State& state) {
    Rooms rooms(state.range(0) != 0);
    const std::int64_t stepsPerRpc = state.range(1);
    std::vector<std::uint8_t> rpc;
    net::WireWriter out(rpc);
    net::encodeMessage(out,
                       net::msg::Rpc{0, 1, "hitPlayerRPC", {std::int32_t{2}, std::int32_t{1001}}});
    std::int64_t step = 0;
    for (auto _ : state) {
        const std::size_t turn = static_cast<std::size_t>(step++ % stepsPerRpc);
        for (std::size_t i = turn; i < rooms.members.size();
             i += static_cast<std::size_t>(stepsPerRpc))
            rooms.members[i]->link->send(net::Channel::Reliable, rpc);
        rooms.step();
    }
    state.counters["rpcs_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kRooms * kRoomSize /
                               static_cast<double>(stepsPerRpc),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ServerStepWithRpcs)
    ->Args({0, 1})
    ->Args({1, 1})
    ->Args({0, 50})
    ->Args({1, 50})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
