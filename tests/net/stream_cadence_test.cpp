// Rooms that stream on a cadence: members align their ticks to the room's phase, so that each
// receives the whole room's tick in one packet; records wait for the rest of their tick no
// longer than the hold, RPCs wait for the room's next tick (or not at all, when so set) and
// other reliable messages never wait.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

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

ServerConfig withCadence(Duration period, Duration hold = milliseconds(3), bool rpcsOnTick = true) {
    ServerConfig config;
    config.streamPeriod = period;
    config.streamHold = hold;
    config.rpcsOnTick = rpcsOnTick;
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
    int spawns = 0;
    std::set<std::int32_t> arrivals;  // the times anything arrived, in ms

    void onSpawned(const NetworkObject& object) override {
        ++spawns;
        client_.registerRpc(object.root(), "ping", {ValueType::Int});
    }
    void onDestroyed(ViewId) override {}
    void onRpc(const RpcCall& call) override {
        if (call.local) return;
        rpcDelays.push_back(since(std::get<std::int32_t>(call.args[0])));
        arrivals.insert(nowMs());
    }
    void onStream(ViewId view, StreamReader& record) override {
        arrivals.insert(nowMs());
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

TEST_P(Hold, RecordsWaitForTheirTickNoLongerThanTheHoldAndRpcsSentAtOnceNeverWait) {
    constexpr Duration kHold = milliseconds(20);
    Room4 room(withCadence(milliseconds(100), kHold, false));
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

// Four members streaming, `a` streaming the times it sends; what `b` receives of them.
struct StampedRoom {
    explicit StampedRoom(ServerConfig config)
        : room(config),
          sender(room.members[0]->client, room.lab.clock),
          receiver(room.members[1]->client, room.lab.clock) {
        room.members[0]->client.setObjectHandler(&sender);
        room.members[1]->client.setObjectHandler(&receiver);
        for (Device* d : room.members) {
            auto spawned = d->client.spawn({.templateName = "Fighter"});
            EXPECT_TRUE(spawned.ok());
            if (d == room.members[0]) fighter = spawned->root();
            if (d != room.members[0] && d != room.members[1])
                d->bridge.counters[spawned->root()] = 1;
        }
        receiver.watched = fighter;
        room.lab.run(milliseconds(300));
        receiver.recordDelays.clear();
    }

    Room4 room;
    Stamped sender;
    Stamped receiver;
    ViewId fighter = kNoView;
};

struct RideCase {
    const char* name;
    bool serverWaits;
    bool clientWaits;
};

class RpcsRide : public ::testing::TestWithParam<RideCase> {};

TEST_P(RpcsRide, TheRoomsNextTickInItsPacket) {
    constexpr Duration kPeriod = milliseconds(100);
    StampedRoom stamped(withCadence(kPeriod, milliseconds(3), GetParam().serverWaits));
    Device& a = *stamped.room.members[0];
    a.client.setRpcsOnTick(GetParam().clientWaits);
    stamped.receiver.arrivals.clear();
    for (int i = 0; i < 25; ++i) {
        stamped.room.lab.run(milliseconds(37));  // off the cadence
        a.client.rpc(stamped.fighter, "ping", {stamped.sender.nowMs()});
    }
    stamped.room.lab.run(milliseconds(120));

    // What b received came at ten moments a second, the room's ticks, the RPCs among them.
    EXPECT_LE(stamped.receiver.arrivals.size(), 11U);
    ASSERT_EQ(stamped.receiver.rpcDelays.size(), 25U);
    for (const Duration d : stamped.receiver.rpcDelays) EXPECT_LE(d, kPeriod + 2 * kLabStep);
    // Sent at all times of the period, they waited for the tick: some long, some not at all.
    const auto [fastest, slowest] =
        std::minmax_element(stamped.receiver.rpcDelays.begin(), stamped.receiver.rpcDelays.end());
    EXPECT_LE(*fastest, milliseconds(20));
    EXPECT_GE(*slowest, milliseconds(60));
}

// Either side's wait is enough: an RPC the client holds for its tick arrives on the room's.
INSTANTIATE_TEST_SUITE_P(Cadence, RpcsRide,
                         ::testing::Values(RideCase{"ServerWaits", true, false},
                                           RideCase{"ClientWaits", false, true},
                                           RideCase{"BothWait", true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(Cadence, OtherMessagesTakeWaitingRpcsAlongAndARoomThatStopsStreamingHasThemAtOnce) {
    StampedRoom stamped(withCadence(milliseconds(100)));
    Device& a = *stamped.room.members[0];
    Stamped& receiver = stamped.receiver;
    stamped.room.lab.run(milliseconds(50));  // mid-period
    a.client.rpc(stamped.fighter, "ping", {stamped.sender.nowMs()});
    stamped.room.lab.run(milliseconds(20));
    const int spawnsBefore = receiver.spawns;
    ASSERT_TRUE(a.client.spawn({.templateName = "Fighter"}).ok());
    stamped.room.lab.run(kLabStep * 2);
    // The spawn left at once and took the waiting RPC with it.
    EXPECT_EQ(receiver.spawns, spawnsBefore + 1);
    ASSERT_EQ(receiver.rpcDelays.size(), 1U);
    EXPECT_LE(receiver.rpcDelays[0], milliseconds(20) + 2 * kLabStep);

    // Nobody streams any more: no tick is coming, nothing waits for one.
    for (Device* d : stamped.room.members) d->client.setSerialisationRate(0.2);
    stamped.room.lab.run(milliseconds(300));
    a.client.rpc(stamped.fighter, "ping", {stamped.sender.nowMs()});
    stamped.room.lab.run(kLabStep * 2);
    ASSERT_EQ(receiver.rpcDelays.size(), 2U);
    EXPECT_LE(receiver.rpcDelays[1], kLabStep);
}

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
