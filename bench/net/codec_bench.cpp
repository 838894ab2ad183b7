// The wire encoding's own cost, apart from sockets: encoding a fighter's record, decoding a
// coalesced packet of them as the server and the clients do, and the minion registry.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "net/packet_codec.hpp"
#include "net/value_codec.hpp"

namespace {

net::msg::Stream fighterRecord(net::ViewId view) {
    return net::msg::Stream{
        view,
        net::Transform{{3.5F, 0.02F, -1.25F}, glm::angleAxis(0.7F, glm::vec3(0, 1, 0))},
        {10.0F, 12.0F, false, std::int32_t{0}, true, std::int32_t{2}, false, std::int32_t{17}}};
}

// Slots 0 to 82 get an id from 1001 to 7001 in steps of 1000 (a remainder of 3 gives 4001) and the
// other 200 stay 0. The fixed seed makes the contents the same on each run.
std::vector<std::int32_t> registry() {
    std::mt19937 random(3);
    std::vector<std::int32_t> slots(283, 0);
    for (int i = 0; i < 83; ++i)
        slots[static_cast<std::size_t>(i)] = 1001 + static_cast<std::int32_t>(random() % 7) * 1000;
    return slots;
}

void BM_EncodeFighterRecord(benchmark::State& state) {
    const net::Message record = fighterRecord(1001);
    std::vector<std::uint8_t> bytes;
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so later passes measure encoding rather than
        // allocation.
        bytes.clear();
        net::WireWriter out(bytes);
        net::encodeMessage(out, record);
        benchmark::DoNotOptimize(bytes.data());
    }
    // The buffer is cleared at the start of a pass, not at its end, so it still holds the last
    // record here.
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_EncodeFighterRecord);

void BM_DecodeCoalescedRecords(benchmark::State& state) {
    std::vector<std::uint8_t> packet;
    net::WireWriter out(packet);
    int messages = 0;
    // The size is tested before each append, so the packet ends at 1150 bytes or just over, by
    // less than one record. Views run 1001, 2001, 3001 and so on.
    while (packet.size() < 1150) {
        net::encodeMessage(out, fighterRecord(1001 + messages * 1000));
        ++messages;
    }
    const net::PacketLimits limits;
    std::vector<net::DecodedMessage> decoded;
    for (auto _ : state) {
        benchmark::DoNotOptimize(net::decodePacket(packet, limits, decoded));
    }
    // One iteration decodes the whole packet, so the item rate counts records, not packets.
    state.SetItemsProcessed(state.iterations() * messages);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(packet.size()));
}
BENCHMARK(BM_DecodeCoalescedRecords);

void BM_MinionRegistryRoundTrip(benchmark::State& state) {
    const net::Value value = registry();
    std::vector<std::uint8_t> bytes;
    net::Value back;
    for (auto _ : state) {
        bytes.clear();
        net::WireWriter out(bytes);
        net::writeValue(out, value);
        // Made after the write, because growth of the vector could move the bytes being read.
        net::WireReader in(bytes);
        benchmark::DoNotOptimize(net::readValue(in, back, net::ValueLimits{}));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_MinionRegistryRoundTrip);

}  // namespace
