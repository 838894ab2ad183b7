// A receive queue reads many datagrams a call and hands them to ENet one at a time, in order,
// with their senders; what is not asked for waits for the next service; a datagram larger than
// ENet's buffer is an error as ENet's own receive makes it. ENet's receives reach the queue.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "receive_queue.hpp"
#include "udp_socket.hpp"

namespace net::enet {
namespace {

using net::testing::Udp;

// One receive through `queue` as ENet makes it, into a buffer of `room` bytes.
struct Received {
    int result = 0;
    std::string text;
    ENetAddress from{};
};

Received receiveOne(ReceiveQueue& queue, std::size_t room = 2048) {
    std::vector<char> bytes(room);
    ENetBuffer buffer{bytes.data(), bytes.size()};
    Received got;
    const ReceiveQueue::Scope scope(queue);
    got.result = enet_socket_receive(queue.socket(), &got.from, &buffer, 1);
    if (got.result > 0) got.text.assign(bytes.data(), static_cast<std::size_t>(got.result));
    return got;
}

TEST(ReceiveQueue, HandsOutDatagramsInOrderWithTheirSendersAndKeepsTheRestForLater) {
    Udp server, a, b;
    ReceiveQueue queue(server.fd);
    const std::size_t count = ReceiveQueue::kMessagesPerCall + 6;
    for (std::size_t i = 0; i < count; ++i)
        (i % 2 == 0 ? a : b).sendTo(server.address, "datagram " + std::to_string(i));
    for (std::size_t i = 0; i < count; ++i) {
        const Received got = receiveOne(queue);  // a scope each: what is left waits in between
        ASSERT_EQ(got.text, "datagram " + std::to_string(i));
        EXPECT_EQ(got.from.port, (i % 2 == 0 ? a : b).address.port);
    }
    EXPECT_EQ(receiveOne(queue).result, 0);  // none left
    EXPECT_EQ(queue.calls(), 2U);
}

TEST(ReceiveQueue, ADatagramLargerThanEnetsBufferIsAnErrorAndTheNextStillComes) {
    Udp server, a;
    ReceiveQueue queue(server.fd);
    a.sendTo(server.address, std::string(100, 'x'));
    a.sendTo(server.address, "short");
    EXPECT_EQ(receiveOne(queue, 50).result, -1);
    EXPECT_EQ(receiveOne(queue, 50).text, "short");
}

TEST(ReceiveQueue, EnetReceivesThroughTheQueueOpenForItsSocketOnly) {
    ASSERT_EQ(enet_initialize(), 0);
    ENetAddress any{};
    any.host = htonl(INADDR_LOOPBACK);
    ENetHost* host = enet_host_create(&any, 2, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    ENetAddress bound{};
    enet_socket_get_address(host->socket, &bound);
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(enet_host_connect(client, &bound, 2, 0), nullptr);
    enet_host_flush(client);
    ReceiveQueue queue(host->socket);
    ENetEvent event;
    for (int i = 0; i < 100 && queue.calls() == 0; ++i) {
        const ReceiveQueue::Scope scope(queue);
        enet_host_service(client, &event, 0);  // another socket: ENet's own receive
        enet_host_service(host, &event, 1);
    }
    EXPECT_EQ(queue.calls(), 1U);
    enet_host_destroy(client);
    enet_host_destroy(host);
    enet_deinitialize();
}

}  // namespace
}  // namespace net::enet
