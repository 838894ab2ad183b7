// Rooms that stream on a cadence: members align their ticks to the room's phase, so that each
// receives the whole room's tick in one packet; records wait for the rest of their tick no
// longer than the hold, and reliable messages never wait.
#include <gtest/gtest.h>

#include <algorithm>

#include "room_lab.hpp"

namespace net::testing {
namespace {

using std::chrono::milliseconds;

constexpr Duration kLabStep = milliseconds(5);

struct Room4 {
    explicit Room4(ServerConfig config) : lab(config) {
        for (const char* name : {"a", "b", "c", "d"}) members.push_back(&lab.connected(name));
        lab.gather(*members[0], {members[1], members[2], members[3]});
    }

    RoomLab lab;
    std::vector<Device*> members;
};

ServerConfig withCadence(Duration period, Duration hold = milliseconds(3)) {
    ServerConfig config;
    config.streamPeriod = period;
    config.streamHold = hold;
    return config;
}

struct PacketsPerTickCase {
    const char* name;
    Duration period;
    std::uint64_t maxPacketsPerSecond;
    std::uint64_t minPacketsPerSecond;
};

class PacketsPerTick : public ::testing::TestWithParam<PacketsPerTickCase> {};

TEST_P(PacketsPerTick, EachMemberReceivesTheRoomsTickInOnePacketWhenPhased) {
    Room4 room(withCadence(GetParam().period));
    std::vector<ViewId> fighters;
    for (Device* d : room.members) {
        auto spawned = d->client.spawn({.templateName = "Fighter"});
        ASSERT_TRUE(spawned.ok());
        d->bridge.counters[spawned->root()] = 1;
        fighters.push_back(spawned->root());
    }
    room.lab.run(milliseconds(500));

    Device& b = *room.members[1];
    const std::uint64_t packetsBefore = b.client.traffic().packetsReceived;
    std::size_t recordsBefore = 0;
    for (const ViewId v : fighters) recordsBefore += b.bridge.received[v].size();
    room.lab.run(milliseconds(1000));
    const std::uint64_t packets = b.client.traffic().packetsReceived - packetsBefore;
    std::size_t records = 0;
    for (const ViewId v : fighters) records += b.bridge.received[v].size();

    // Ten ticks a second of three others' records, all of them received either way.
    EXPECT_NEAR(static_cast<double>(records - recordsBefore), 30.0, 3.0);
    EXPECT_LE(packets, GetParam().maxPacketsPerSecond);
    EXPECT_GE(packets, GetParam().minPacketsPerSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Cadence, PacketsPerTick,
    ::testing::Values(PacketsPerTickCase{"Phased", milliseconds(100), 11, 9},
                      // Each member keeps the phase of its joining: a packet per sender.
                      PacketsPerTickCase{"Unphased", Duration{0}, 31, 20}),
    [](const auto& p) { return std::string(p.param.name); });

// Streams its own time in every record, and keeps how long the records of the watched view
// and every "ping" (which carries its sending time) took to arrive.
class Stamped final : public ObjectHandler {
  public:
    Stamped(Client& client, const Clock& clock) : client_(client), clock_(clock) {}

    ViewId watched = kNoView;
    std::vector<Duration> recordDelays;
    std::vector<Duration> rpcDelays;

    void onSpawned(const NetworkObject& object) override {
        client_.registerRpc(object.root(), "ping", {ValueType::Int});
    }
    void onDestroyed(ViewId) override {}
    void onRpc(const RpcCall& call) override {
        if (!call.local) rpcDelays.push_back(since(std::get<std::int32_t>(call.args[0])));
    }
    void onStream(ViewId view, StreamReader& record) override {
        std::int32_t sentMs = 0;
        if (view == watched && record.read(sentMs)) recordDelays.push_back(since(sentMs));
    }
    void writeStream(ViewId, StreamWriter& record) override { record.write(nowMs()); }

    std::int32_t nowMs() const {
        return static_cast<std::int32_t>(
            std::chrono::duration_cast<milliseconds>(clock_.now().time_since_epoch()).count());
    }

  private:
    Duration since(std::int32_t sentMs) const { return milliseconds(nowMs() - sentMs); }

    Client& client_;
    const Clock& clock_;
};

struct HoldCase {
    const char* name;
    bool silentMember;  // one member sends nothing, so no tick is ever complete
    Duration minRecordDelay;
    Duration maxRecordDelay;
};

class Hold : public ::testing::TestWithParam<HoldCase> {};

TEST_P(Hold, RecordsWaitForTheirTickNoLongerThanTheHoldAndRpcsNeverWait) {
    constexpr Duration kHold = milliseconds(20);
    Room4 room(withCadence(milliseconds(100), kHold));
    Device& a = *room.members[0];
    Device& b = *room.members[1];
    Stamped sender(a.client, room.lab.clock);
    Stamped receiver(b.client, room.lab.clock);
    a.client.setObjectHandler(&sender);
    b.client.setObjectHandler(&receiver);
    auto fighter = a.client.spawn({.templateName = "Fighter"});
    ASSERT_TRUE(fighter.ok());
    receiver.watched = fighter->root();
    ASSERT_TRUE(b.client.spawn({.templateName = "Fighter"}).ok());  // b streams its time too
    for (Device* d : {room.members[2], room.members[3]}) {
        auto spawned = d->client.spawn({.templateName = "Fighter"});
        ASSERT_TRUE(spawned.ok());
        d->bridge.counters[spawned->root()] = 1;
    }
    if (GetParam().silentMember) room.lab.frozen.push_back(room.members[3]);
    room.lab.run(milliseconds(300));
    receiver.recordDelays.clear();
    for (int i = 0; i < 10; ++i) {
        room.lab.run(milliseconds(37));  // off the cadence, into held ticks too
        a.client.rpc(fighter->root(), "ping", {sender.nowMs()});
    }
    room.lab.run(milliseconds(50));

    ASSERT_GE(receiver.recordDelays.size(), 3U);
    const auto [fastest, slowest] =
        std::minmax_element(receiver.recordDelays.begin(), receiver.recordDelays.end());
    EXPECT_GE(*fastest, GetParam().minRecordDelay);
    EXPECT_LE(*slowest, GetParam().maxRecordDelay);
    ASSERT_EQ(receiver.rpcDelays.size(), 10U);
    for (const Duration d : receiver.rpcDelays) EXPECT_LE(d, kLabStep);
}

INSTANTIATE_TEST_SUITE_P(Cadence, Hold,
                         ::testing::Values(
                             // Everyone's records in: they leave at the server's next step.
                             HoldCase{"CompleteTicksLeaveAtOnce", false, Duration{0}, kLabStep},
                             // One member silent: the others' records wait out the hold, then go.
                             HoldCase{"IncompleteTicksWaitOutTheHold", true,
                                      milliseconds(20) - kLabStep, milliseconds(20) + kLabStep}),
                         [](const auto& p) { return std::string(p.param.name); });

// Packets `to` receives in one second of the lab.
std::uint64_t packetsInASecond(RoomLab& lab, Device& to) {
    const std::uint64_t before = to.client.traffic().packetsReceived;
    lab.run(milliseconds(1000));
    return to.client.traffic().packetsReceived - before;
}

TEST(Cadence, AMemberThatHeardThePhaseLateIsBroughtBackInStep) {
    ServerConfig config = withCadence(milliseconds(100));
    config.rephaseInterval = std::chrono::seconds(3);
    RoomLab lab(config);
    Device& a = lab.connected("a");
    Device& b = lab.connected("b");
    Device& c = lab.connected("c");
    lab.gather(a, {&b});
    // c's messages wait while it loads, so it hears the room's phase 130 ms late.
    c.client.setMessageQueueRunning(false);
    c.client.joinRandomRoom();
    lab.run(milliseconds(130));
    c.client.setMessageQueueRunning(true);
    ASSERT_TRUE(lab.runUntil([&] { return c.client.isInRoom(); }));
    for (Device* d : {&a, &b, &c}) {
        auto spawned = d->client.spawn({.templateName = "Fighter"});
        ASSERT_TRUE(spawned.ok());
        d->bridge.counters[spawned->root()] = 1;
    }
    lab.run(milliseconds(300));
    EXPECT_GE(packetsInASecond(lab, a), 18U);  // b's tick and c's apart

    lab.run(std::chrono::seconds(3));
    EXPECT_LE(packetsInASecond(lab, a), 11U);  // one tick again
}

}  // namespace
}  // namespace net::testing
