// Datagrams held by a send batch leave with sendmmsg when it closes: every one, byte for byte,
// in order per socket, and one the kernel refuses costs only itself. ENet's own sends reach the
// batch, so a server's flush is batched.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "send_batch.hpp"
#include "udp_socket.hpp"

namespace net::enet {
namespace {

using net::testing::Udp;

// `text` handed over in two pieces, as ENet hands a header and its commands.
int holdInTwo(SendBatch& batch, const Udp& from, const ENetAddress& to, std::string text) {
    std::array<ENetBuffer, 2> pieces{};
    pieces[0] = {text.data(), 3};
    pieces[1] = {text.data() + 3, text.size() - 3};
    return batch.hold(from.fd, &to, pieces.data(), pieces.size());
}

TEST(SendBatch, SendsEveryHeldDatagramInOrderInFewCallsAndARefusedOneCostsOnlyItself) {
    Udp a, b, toA, toB;
    ENetAddress nowhere = toA.address;
    nowhere.port = 0;  // the kernel refuses a datagram to port 0
    // Longer than one call holds, the two sockets interleaved in runs, a refused one among them.
    const std::size_t count = 2 * SendBatch::kMessagesPerCall + 50;
    std::vector<std::string> wantedA, wantedB;
    std::uint64_t calls = 0;
    {
        SendBatch batch;
        for (std::size_t i = 0; i < count; ++i) {
            const bool first = (i / 100) % 2 == 0;
            const std::string text = "datagram " + std::to_string(i);
            (first ? wantedA : wantedB).push_back(text);
            EXPECT_EQ(holdInTwo(batch, first ? a : b, first ? toA.address : toB.address, text),
                      static_cast<int>(text.size()));
            if (i == 10) holdInTwo(batch, a, nowhere, "refused");
        }
        EXPECT_TRUE(toA.drain().empty());  // nothing leaves before the batch sends
        batch.send();
        EXPECT_EQ(batch.totals().datagrams, count);
        EXPECT_EQ(batch.totals().refused, 1U);
        calls = batch.totals().calls;
    }
    EXPECT_LE(calls, count / 50);
    EXPECT_EQ(toA.drain(), wantedA);
    EXPECT_EQ(toB.drain(), wantedB);
}

TEST(SendBatch, HoldsWhatEnetSendsInsideItsScopeAndNothingOutside) {
    ASSERT_EQ(enet_initialize(), 0);
    Udp server;
    ENetHost* host = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(host, nullptr);
    ASSERT_NE(enet_host_connect(host, &server.address, 2, 0), nullptr);
    {
        SendBatch batch;
        EXPECT_EQ(SendBatch::open(), &batch);
        enet_host_flush(host);  // the connect request
        EXPECT_TRUE(server.drain().empty());
        batch.send();
        EXPECT_EQ(batch.totals().datagrams, 1U);
        EXPECT_EQ(server.drain().size(), 1U);
    }
    EXPECT_EQ(SendBatch::open(), nullptr);
    enet_host_destroy(host);
    enet_deinitialize();
}

}  // namespace
}  // namespace net::enet
