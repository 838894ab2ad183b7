// What a Classic match costs on the wire: four humans and three bots, every fighter streaming
// its transform and record at 10 serialisations a second, the master streaming the minion
// registry, and a few RPCs a second. Payload bytes, as the protocol hands them to the
// transport; the loopback benchmark adds the transport's headers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <random>

#include "net/value_codec.hpp"
#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr ViewId kRegistryView = 1;
constexpr int kMinionSlots = 283;
constexpr int kMinionsInPlay = 83;

// Minions shared among the fighters, changing hands now and then, as the master keeps them.
struct MinionRegistry {
    std::vector<std::int32_t> masters = std::vector<std::int32_t>(kMinionSlots, 0);
    std::mt19937 random{5};

    void captureOne(const std::vector<ViewId>& fighters) {
        const auto slot = static_cast<std::size_t>(random() % kMinionsInPlay);
        masters[slot] = random() % 10 == 0 ? -1 : fighters[random() % fighters.size()];
    }
};

// A device of the match: it streams its fighters as the game does (transform, then health,
// max health, carried, holding, ready, minion count, bot, outfit) and, as master, the registry.
class MatchBridge final : public ObjectHandler {
  public:
    MatchBridge(Client& client, const MinionRegistry& registry)
        : client_(client), registry_(registry) {}

    ManualClock* clock = nullptr;
    std::size_t recordsRead = 0;
    std::size_t registriesRead = 0;

    void onSpawned(const NetworkObject& object) override {
        client_.registerRpc(object.root(), "hitPlayerRPC", {ValueType::Int, ValueType::Int});
        client_.registerRpc(object.root(), "captureMinion", {ValueType::Int, ValueType::Int});
    }
    void onDestroyed(ViewId) override {}
    void onRpc(const RpcCall&) override {}
    void onStream(ViewId view, StreamReader& record) override {
        if (view == kRegistryView) {
            std::vector<std::int32_t> masters;
            if (record.read(masters) && masters.size() == kMinionSlots) ++registriesRead;
            return;
        }
        float health = 0;
        if (record.transform() && record.read(health)) ++recordsRead;
    }
    void writeStream(ViewId view, StreamWriter& record) override {
        if (view == kRegistryView) {
            record.write(registry_.masters);
            return;
        }
        // Walking in circles, a little apart.
        const double t = std::chrono::duration<double>(clock->now().time_since_epoch()).count();
        const auto phase = static_cast<float>(t * 0.8 + view * 0.37);
        const glm::vec3 position(6.0F * std::cos(phase), 0.02F, 6.0F * std::sin(phase));
        record.setTransform({position, glm::angleAxis(phase, glm::vec3(0, 1, 0))});
        const int minions = view % 7;
        record.write(10.0F);
        record.write(10.0F + static_cast<float>(minions));
        record.write(false);
        record.write(std::int32_t{0});
        record.write(true);
        record.write(std::int32_t{minions});
        record.write(view % 1000 != 1);
        record.write(std::int32_t{view % 54});
    }

  private:
    Client& client_;
    const MinionRegistry& registry_;
};

TEST(WireCost, AClassicMatchCostsAtMostTwoKilobytesASecondPerClient) {
    RoomLab lab;
    MinionRegistry registry;
    std::vector<Device*> humans;
    std::vector<std::unique_ptr<MatchBridge>> bridges;
    for (const char* name : {"a", "b", "c", "d"}) {
        Device& d = lab.connected(name);
        bridges.push_back(std::make_unique<MatchBridge>(d.client, registry));
        bridges.back()->clock = &lab.clock;
        d.client.setObjectHandler(bridges.back().get());
        d.client.registerSceneView(kRegistryView);
        humans.push_back(&d);
    }
    lab.gather(*humans[0], {humans[1], humans[2], humans[3]});

    std::vector<ViewId> fighters;
    for (Device* d : humans)
        fighters.push_back(d->client.spawn({.templateName = "Fighter"})->root());
    for (int bot = 0; bot < 3; ++bot) {
        fighters.push_back(
            humans[0]->client.spawn({.templateName = "Fighter", .roomObject = true})->root());
    }
    lab.run(seconds(2));

    std::vector<std::uint64_t> before;
    for (Device* d : humans) before.push_back(d->client.traffic().payloadBytesReceived);
    std::mt19937 random(9);
    constexpr int kSeconds = 20;
    for (int tick = 0; tick < kSeconds * 200; ++tick) {
        if (tick % 100 == 0) registry.captureOne(fighters);  // two captures a second
        if (tick % 40 == 0) {                                // five RPCs a second in the room
            Device& sender = *humans[random() % humans.size()];
            const ViewId target = fighters[random() % fighters.size()];
            sender.client.rpc(target, "hitPlayerRPC",
                              {std::int32_t{1}, std::int32_t{fighters[random() % 4]}});
        }
        lab.step();
    }

    std::vector<std::uint8_t> encoded;
    WireWriter out(encoded);
    writeValue(out, Value(registry.masters));
    std::printf("wire cost: the minion registry (%d of %d slots taken) takes %zu bytes, %d raw\n",
                kMinionsInPlay, kMinionSlots, encoded.size(), kMinionSlots * 4);
    EXPECT_LT(encoded.size(), 1132U / 10);

    double worst = 0;
    for (std::size_t i = 0; i < humans.size(); ++i) {
        const auto received = humans[i]->client.traffic().payloadBytesReceived - before[i];
        const double perSecond = static_cast<double>(received) / kSeconds;
        std::printf("wire cost: client %zu receives %.0f B/s of payload\n", i, perSecond);
        worst = std::max(worst, perSecond);
    }
    EXPECT_LE(worst, 2048.0);
    // Every other device sees every fighter move and the registry arrive.
    for (std::size_t i = 1; i < bridges.size(); ++i) {
        EXPECT_GT(bridges[i]->recordsRead, 6U * 9U * kSeconds) << "client " << i;
        EXPECT_GE(bridges[i]->registriesRead, 2U * kSeconds) << "client " << i;
    }
}

}  // namespace
}  // namespace net::testing
