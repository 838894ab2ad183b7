// Four devices streaming in a room over real sockets, each calling RPCs between its ticks: on
// the room's phase every side sends about one datagram a tick, its RPCs and acknowledgements
// riding in it, and everything still arrives, in order. With RPCs and acknowledgements sent at
// once, as ENet and the server would, each side sends some three times as many.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "socket_lab.hpp"
#include "wire_census.hpp"

namespace net::testing {
namespace {

using Census = enet::WireCensus;
using std::chrono::milliseconds;

constexpr int kMembers = 4;

struct DatagramCase {
    const char* name;
    bool riding;  // RPCs on the room's tick and acknowledgements waiting to ride
    double maxPerTick;
    double minPerTick;
};

class Datagrams : public ::testing::TestWithParam<DatagramCase> {};

double perMemberTick(const Census& census, double seconds) {
    return static_cast<double>(census.figures().total()) / (kMembers * seconds * 10.0);
}

TEST_P(Datagrams, EachSideSendsAboutOneATickWithItsRpcsAndAcknowledgementsInIt) {
    const bool riding = GetParam().riding;
    ServerConfig config;
    config.rpcsOnTick = riding;
    EnetLimits limits;
    limits.ackWaitMs = riding ? limits.ackWaitMs : 0;
    SocketLab lab(config, limits);
    std::vector<Device*> members;
    for (int i = 0; i < kMembers; ++i) {
        members.push_back(&lab.connected("d" + std::to_string(i)));
        members.back()->client.setRpcsOnTick(riding);
    }
    lab.gather(*members[0], {members[1], members[2], members[3]});
    std::vector<ViewId> fighters;
    for (Device* d : members) {
        auto spawned = d->client.spawn({.templateName = "Fighter"});
        ASSERT_TRUE(spawned.ok());
        d->bridge.counters[spawned->root()] = 1;
        fighters.push_back(spawned->root());
    }
    ASSERT_TRUE(lab.runUntil([&] { return members[3]->bridge.objects.size() == kMembers; }));
    lab.run(milliseconds(300));

    Census server, clients;
    std::vector<std::string> sent;
    const auto start = std::chrono::steady_clock::now();
    const auto end = start + milliseconds(1500);
    int calls = 0;
    for (auto nextRpc = start; std::chrono::steady_clock::now() < end;) {
        if (std::chrono::steady_clock::now() >= nextRpc) {
            // Off the tick, as a player's blows come: three a second.
            members[0]->client.rpc(fighters[0], "hit", {std::int32_t{calls++}, std::int32_t{0}});
            sent.push_back(members[0]->bridge.rpcs.back());
            nextRpc += milliseconds(333);
        }
        {
            const Census::Scope counting(server);
            lab.server->step();
        }
        {
            const Census::Scope counting(clients);
            for (Device* d : members) d->client.service();
        }
        std::this_thread::sleep_for(milliseconds(1));
    }
    const double seconds = 1.5;
    ASSERT_TRUE(lab.runUntil([&] { return members[3]->bridge.rpcs.size() == sent.size(); }));

    for (Device* d : {members[1], members[2], members[3]}) EXPECT_EQ(d->bridge.rpcs, sent);
    EXPECT_GE(members[1]->bridge.received[fighters[2]].size(), 15U);
    EXPECT_EQ(server.figures().malformed + clients.figures().malformed, 0U);
    for (const Census* side : {&server, &clients}) {
        EXPECT_LE(perMemberTick(*side, seconds), GetParam().maxPerTick);
        EXPECT_GE(perMemberTick(*side, seconds), GetParam().minPerTick);
    }
    if (riding) {
        // An acknowledgement alone only after a stall of the whole test longer than a tick.
        const auto alone =
            server.figures().datagrams[static_cast<std::size_t>(Census::Kind::Acks)] +
            clients.figures().datagrams[static_cast<std::size_t>(Census::Kind::Acks)];
        EXPECT_LE(alone, 2U);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loopback, Datagrams,
    ::testing::Values(DatagramCase{"Riding", true, 1.25, 0.9},
                      // Three more a second to each member (the RPCs) and their three
                      // acknowledgements back; a's own RPCs and their acknowledgements.
                      DatagramCase{"AtOnce", false, 10.0, 1.2}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace net::testing
