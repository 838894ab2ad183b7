// One server transport on several ENet hosts sharing a port: clients find it at the one
// address, the kernel spreads them over the hosts, and the rooms do not care which holds whom.
#include <gtest/gtest.h>

#include <algorithm>

#include "socket_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;

// True when each host holds at least `peers` connections. It would also be true for an empty list,
// which is why the test checks the host count first.
bool everyHostHolds(const EnetServerTransport& transport, std::size_t peers) {
    const auto counts = transport.peersPerHost();
    return std::all_of(counts.begin(), counts.end(), [&](std::size_t n) { return n >= peers; });
}

TEST(SharedPort, ClientsOnTwoHostsPlayInOneRoom) {
    ServerConfig config;
    SocketLab lab(config, {}, 2);
    ASSERT_EQ(lab.transport->hostCount(), 2U);
    // Each client has a socket of its own: more come until both hosts hold some.
    std::vector<Device*> players;
    // Adds at least 4 players and at most 16, going past 4 only while some host is empty. If the
    // first four land 4 and 0, a fifth is connected, and so on. Which host gets a client cannot be
    // chosen here, so the next line still has to check the result.
    while (players.size() < 4 || (!everyHostHolds(*lab.transport, 1) && players.size() < 16))
        players.push_back(&lab.connected("p" + std::to_string(players.size())));
    ASSERT_TRUE(everyHostHolds(*lab.transport, 1));
    ASSERT_TRUE(std::all_of(players.begin(), players.end(),
                            [](Device* d) { return d->client.isInLobby(); }));

    // Sixteen seats match the most players the loop above can add, so all of them fit in the one
    // room.
    players.front()->client.createRoom("", RoomOptions{16});
    ASSERT_TRUE(lab.runUntil([&] { return players.front()->client.isInRoom(); }));
    for (std::size_t i = 1; i < players.size(); ++i) {
        // This is the lab's only room, so a random join can lead nowhere else. Each join is waited
        // for before the next begins.
        players[i]->client.joinRandomRoom();
        ASSERT_TRUE(lab.runUntil([&] { return players[i]->client.isInRoom(); }));
    }
    std::vector<ViewId> fighters;
    for (Device* d : players) {
        auto spawned = d->client.spawn({.templateName = "Fighter"});
        ASSERT_TRUE(spawned.ok());
        // Gives the bridge a counter to stream for its own fighter; the records checked below come
        // from it.
        d->bridge.counters[spawned->root()] = 1;
        fighters.push_back(spawned->root());
    }
    // The RPCs wait until each device knows all the fighters, so none is sent for a view its
    // receiver has not spawned yet.
    ASSERT_TRUE(lab.runUntil([&] {
        return std::all_of(players.begin(), players.end(),
                           [&](Device* d) { return d->bridge.objects.size() == players.size(); });
    }));
    for (std::size_t i = 0; i < players.size(); ++i)
        players[i]->client.rpc(fighters[i], "hit", {std::int32_t(i), std::int32_t{0}});

    // Everyone hears everyone else's RPC and records, whichever host each is on.
    const auto heardAll = [&](const Device* d, std::size_t self) {
        for (std::size_t j = 0; j < players.size(); ++j) {
            // A device's own view is left out, as its records go to the others and not back to it.
            if (j == self) continue;
            const auto it = d->bridge.received.find(fighters[j]);
            if (it == d->bridge.received.end() || it->second.empty()) return false;
            // The bridge notes an RPC as view, name and arguments. Player 2's "hit" on a view with
            // id 7 reads "7:hit:2,0", so the text ties the call to both its view and its sender.
            const std::string rpc =
                std::to_string(fighters[j]) + ":hit:" + std::to_string(j) + ",0";
            if (std::find(d->bridge.rpcs.begin(), d->bridge.rpcs.end(), rpc) ==
                d->bridge.rpcs.end())
                return false;
        }
        return true;
    };
    EXPECT_TRUE(lab.runUntil([&] {
        for (std::size_t i = 0; i < players.size(); ++i)
            if (!heardAll(players[i], i)) return false;
        return true;
    }));
}

// One way to ask for a server that must be refused, with the status expected. With portTaken set,
// another server already holds the port.
struct RefusalCase {
    const char* name;
    std::size_t maxPeers;
    std::size_t hosts;
    bool portTaken;
    Status expected;
};

class SharedPortRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SharedPortRefusal, IsClear) {
    test_support::LogRecorder log("server");
    std::unique_ptr<EnetServerTransport> holder;
    EnetServerOptions options;
    // The first server is opened with the default options and its port is copied into them.
    // `holder` lives until the end of the test, so the port is still taken when the second server
    // asks for it. The case's own limits are set only afterwards and apply to the second server
    // alone.
    if (GetParam().portTaken) {
        auto first = EnetServerTransport::create(options, log.logger);
        ASSERT_TRUE(first.ok());
        holder = std::move(*first);
        options.port = holder->port();
    }
    options.maxPeers = GetParam().maxPeers;
    options.hosts = GetParam().hosts;
    const auto created = EnetServerTransport::create(options, log.logger);
    EXPECT_EQ(created.status(), GetParam().expected);
}

// The two limit cases lie one past the edge: two hosts hold 2 * kEnetMaxPeers peers and one more
// is asked for, or kMaxEnetHosts hosts are allowed and one more is asked for.
INSTANTIATE_TEST_SUITE_P(
    SharedPort, SharedPortRefusal,
    ::testing::Values(
        // A port held elsewhere is taken, even though the hosts would share it among themselves.
        RefusalCase{"APortInUse", 64, 2, true, Status::TransportFailed},
        RefusalCase{"MorePeersThanTheHostsHold", 2 * kEnetMaxPeers + 1, 2, false,
                    Status::LimitExceeded},
        RefusalCase{"MoreHostsThanAServerOpens", 64, kMaxEnetHosts + 1, false,
                    Status::LimitExceeded}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SharedPort, EnoughHostsAreOpenedForThePeersByDefault) {
    test_support::LogRecorder log("server");
    EnetServerOptions options;
    // The number of hosts is left at its default, so it has to follow from the peers. The check
    // for at least 2 below keeps the test from passing on a table that fits one host.
    options.maxPeers = peerTableFor(6000);
    auto created = EnetServerTransport::create(options, log.logger);
    ASSERT_TRUE(created.ok());
    EXPECT_EQ((*created)->hostCount(), hostsFor(options.maxPeers));
    EXPECT_GE((*created)->hostCount(), 2U);
}

}  // namespace
}  // namespace net::testing
