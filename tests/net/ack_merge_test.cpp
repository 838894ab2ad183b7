// A datagram of acknowledgements alone waits to ride the next datagram to its peer, and goes
// alone once it has waited its time; the other side takes the merged datagram as ENet's own.
// What leaves is observed through the census of the sending thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

#include "ack_merge.hpp"
#include "send_batch.hpp"
#include "wire_census.hpp"

namespace net::enet {
namespace {

using Census = WireCensus;
using std::chrono::milliseconds;

std::uint64_t sent(const Census& census, Census::Kind kind) {
    return census.figures().datagrams[static_cast<std::size_t>(kind)];
}

// A server host and a client connected to it over loopback; the client's sends go through
// `merge`, observed by `census`.
struct Pair {
    Pair() {
        EXPECT_EQ(enet_initialize(), 0);
        ENetAddress any{};
        enet_address_set_host_ip(&any, "127.0.0.1");
        server = enet_host_create(&any, 2, 2, 0, 0);
        ENetAddress bound{};
        enet_socket_get_address(server->socket, &bound);
        client = enet_host_create(nullptr, 1, 2, 0, 0);
        toServer = enet_host_connect(client, &bound, 2, 0);
        for (int i = 0;
             i < 200 && (toClient == nullptr || toServer->state != ENET_PEER_STATE_CONNECTED);
             ++i) {
            serviceServer();
            serviceClient();
            releaseEverything();
        }
        EXPECT_NE(toClient, nullptr);
        settle();
    }
    ~Pair() {
        enet_host_destroy(client);
        enet_host_destroy(server);
        enet_deinitialize();
    }

    void serviceServer() {
        ENetEvent event;
        while (enet_host_service(server, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_CONNECT) toClient = event.peer;
            if (event.type == ENET_EVENT_TYPE_RECEIVE) {
                ++serverReceived;
                enet_packet_destroy(event.packet);
            }
        }
    }
    void serviceClient() {
        const Census::Scope counting(census);
        const AckMerge::Scope merging(merge);
        ENetEvent event;
        while (enet_host_service(client, &event, 1) > 0) {
            if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
        }
    }
    // Both sides have said all they had to: nothing waits, nothing is in flight.
    void settle() {
        for (int i = 0; i < 20; ++i) {
            serviceServer();
            serviceClient();
            releaseEverything();
        }
        serviceServer();
    }
    void releaseEverything() {
        const Census::Scope counting(census);
        merge.releaseAll(&sendDatagram);
    }
    void serverSendsReliable() {
        ENetPacket* packet = enet_packet_create("hit", 3, ENET_PACKET_FLAG_RELIABLE);
        enet_peer_send(toClient, 0, packet);
        enet_host_flush(server);
    }
    void clientSendsRecord() {
        const Census::Scope counting(census);
        const AckMerge::Scope merging(merge);
        enet_peer_send(toServer, 1, enet_packet_create("record", 6, 0));
        enet_host_flush(client);
    }
    bool serverWaitsForAnAck() const { return !enet_list_empty(&toClient->sentReliableCommands); }

    AckMerge merge{milliseconds(500)};
    Census census;
    ENetHost* server = nullptr;
    ENetHost* client = nullptr;
    ENetPeer* toServer = nullptr;
    ENetPeer* toClient = nullptr;
    int serverReceived = 0;
};

TEST(AckMerge, AcknowledgementsRideTheNextDatagramToTheirPeerWhichTakesThemAsEnetsOwn) {
    Pair pair;
    const Census before = pair.census;
    pair.serverSendsReliable();
    pair.serviceClient();  // receives it; its acknowledgement waits
    pair.serviceServer();
    EXPECT_EQ(sent(pair.census, Census::Kind::Acks), sent(before, Census::Kind::Acks));
    EXPECT_EQ(pair.merge.waiting(), 1U);
    EXPECT_TRUE(pair.serverWaitsForAnAck());

    pair.clientSendsRecord();  // one datagram: the record, the acknowledgement in front
    EXPECT_EQ(sent(pair.census, Census::Kind::Unreliable),
              sent(before, Census::Kind::Unreliable) + 1);
    EXPECT_EQ(pair.census.figures().acknowledgementsRiding,
              before.figures().acknowledgementsRiding + 1);
    EXPECT_EQ(pair.census.figures().malformed, 0U);
    pair.serviceServer();
    EXPECT_EQ(pair.serverReceived, 1);
    EXPECT_FALSE(pair.serverWaitsForAnAck());
    EXPECT_EQ(pair.merge.waiting(), 0U);
}

TEST(AckMerge, AcknowledgementsThatWaitedTheirTimeLeaveAlone) {
    Pair pair;
    const Census before = pair.census;
    pair.serverSendsReliable();
    pair.serviceClient();
    {
        const Census::Scope counting(pair.census);
        pair.merge.releaseDue(AckMerge::Clock::now(), &sendDatagram);  // not yet
        EXPECT_EQ(pair.merge.waiting(), 1U);
        pair.merge.releaseDue(AckMerge::Clock::now() + milliseconds(500), &sendDatagram);
    }
    EXPECT_EQ(sent(pair.census, Census::Kind::Acks), sent(before, Census::Kind::Acks) + 1);
    pair.serviceServer();
    EXPECT_FALSE(pair.serverWaitsForAnAck());
}

}  // namespace
}  // namespace net::enet
