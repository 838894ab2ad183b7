/*
 * Runs RedisDirectory against a real Redis process: one directory publishes rooms, and others find
 * them and claim seats in them. DirectoryLab owns the process and the log, and each directory it
 * makes stands for one server sharing that Redis. Rooms reach Redis through publishNow, which
 * ticks after publishing, while finds and claims are asked directly. Entries and claims run out in
 * real time, so the sleeps and tick loops are part of what is tested.
 */
#include "fleet/redis_directory.hpp"

#include <gtest/gtest.h>

#include <thread>

#include "fleet_lab.hpp"

namespace fleet::testing {
namespace {

using namespace std::chrono_literals;

// The address comes from the server's name, so "s1" gives "s1:1". A room starts open and visible;
// a test that needs otherwise clears the field before publishing.
RoomEntry roomOf(const std::string& name, std::uint8_t members, std::uint8_t max,
                 const std::string& server) {
    return RoomEntry{net::PlacedRoom{name, kPool, members, max, true, true}, server + ":1", server};
}

// Publishes and waits for Redis to have it, as another server's next call would.
void publishNow(RedisDirectory& owner, const RoomEntry& entry,
                std::span<const std::string> settled = {}) {
    owner.publish(entry, settled);
    owner.tick();
}

// The room a claim got a seat in; empty when it got none.
std::string claimed(Directory& directory, const std::string& pool, const char* claimId,
                    std::chrono::milliseconds hold) {
    // No seat becomes an empty string, so a failed claim shows up as a wrong name in EXPECT_EQ
    // instead of an empty optional being dereferenced.
    const auto seat = directory.claim(pool, claimId, hold);
    return seat ? seat->room : std::string();
}

// Ticks the directories for `total` of real time.
void tickFor(std::initializer_list<RedisDirectory*> directories, std::chrono::milliseconds total) {
    const auto end = std::chrono::steady_clock::now() + total;
    // The deadline is checked before each round, so the loop can overrun `total` by one round and
    // its pause.
    while (std::chrono::steady_clock::now() < end) {
        for (RedisDirectory* d : directories) d->tick();
        std::this_thread::sleep_for(10ms);
    }
}

// Tests declare the lab before the directories they take from it, so the directories are destroyed
// first, while Redis and the logger still exist.
struct DirectoryLab {
    test_support::RedisProcess redis;
    LogRecorder log{"directory", withDebugLines()};
    std::unique_ptr<RedisDirectory> directory() {
        return std::make_unique<RedisDirectory>(quickDirectory(redis.port()), log.logger);
    }
};

TEST(RedisDirectory, EntriesAppearStayWhileRefreshedAndExpireWhenTheirServerStops) {
    DirectoryLab lab;
    auto owner = lab.directory();
    auto other = lab.directory();
    owner->registerServer({"s1", "s1:1"});
    publishNow(*owner, roomOf("r1", 1, 4, "s1"), {});

    const auto seen = other->find("r1");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->address, "s1:1");
    EXPECT_EQ(seen->room.members, 1);
    EXPECT_EQ(seen->room.maxPlayers, 4);
    EXPECT_EQ(seen->room.pool, kPool);

    // Only the owner ticks, so it alone can be what keeps the entry alive.
    tickFor({owner.get()}, 1000ms);  // more than twice the time to live
    EXPECT_TRUE(other->find("r1")) << "refreshed entries stay";

    // The time to live is under 500 ms by the figure above, so 600 ms without a tick outlasts it.
    std::this_thread::sleep_for(600ms);  // the owner stopped refreshing, as if killed
    EXPECT_FALSE(other->find("r1"));
    EXPECT_FALSE(other->claim(kPool, "c1", 5s)) << "an expired room has no seats";
}

TEST(RedisDirectory, ClaimsFillTheOldestRoomFirstAndNeverBeyondItsSeats) {
    DirectoryLab lab;
    auto owner = lab.directory();
    auto a = lab.directory();
    auto b = lab.directory();
    // Both rooms are in the same pool, and the order of these two calls makes "old" the older one.
    // With 2 of 4 members it has two seats to give.
    publishNow(*owner, roomOf("old", 2, 4, "s1"), {});
    publishNow(*owner, roomOf("new", 0, 4, "s1"), {});
    RoomEntry otherPool = roomOf("other-pool", 0, 4, "s1");
    // Four free seats under another pool name: no claim on kPool below may land here.
    otherPool.room.pool = std::string("brawl") + '\x1f' + "1.2";
    publishNow(*owner, otherPool, {});

    // Two servers asking in turn: the old room's two free seats go first, once each.
    EXPECT_EQ(claimed(*a, kPool, "c1", 5s), "old");
    EXPECT_EQ(claimed(*b, kPool, "c2", 5s), "old");
    EXPECT_EQ(claimed(*a, kPool, "c3", 5s), "new");

    // The clients of c1 and c2 came in: the room is full by its members now.
    const std::string settled[] = {"c1", "c2"};
    // Naming c1 and c2 as settled ends their claims as the members rise from 2 to 4. Were they
    // still counted, the next publication with 3 members would make 3 + 2 and leave no seat for
    // "short".
    publishNow(*owner, roomOf("old", 4, 4, "s1"), settled);
    EXPECT_EQ(claimed(*b, kPool, "c4", 5s), "new");

    // A claim whose client never came stops counting when it runs out.
    publishNow(*owner, roomOf("old", 3, 4, "s1"), {});
    // Three members and this claim fill the four seats, so c5 has to go to "new" until the 100 ms
    // are over.
    EXPECT_EQ(claimed(*a, kPool, "short", 100ms), "old");
    EXPECT_EQ(claimed(*b, kPool, "c5", 5s), "new");
    std::this_thread::sleep_for(150ms);
    publishNow(*owner, roomOf("old", 3, 4, "s1"), {});
    // "new" holds c3, c4 and c5 and still has one seat, so getting "old" shows that publishing a
    // room again does not cost it its place as the oldest.
    EXPECT_EQ(claimed(*b, kPool, "c6", 5s), "old");
}

TEST(RedisDirectory, ClosedAndHiddenRoomsAreNeverClaimedButAreFoundByName) {
    DirectoryLab lab;
    auto owner = lab.directory();
    RoomEntry hidden = roomOf("hidden", 1, 4, "s1");
    hidden.room.visible = false;
    RoomEntry closed = roomOf("closed", 1, 4, "s1");
    closed.room.open = false;
    publishNow(*owner, hidden, {});
    publishNow(*owner, closed, {});
    // Both rooms have three free seats in the right pool, so only the cleared flags can refuse
    // this claim.
    EXPECT_FALSE(owner->claim(kPool, "c1", 5s));
    EXPECT_TRUE(owner->find("hidden"));
    owner->withdraw("hidden");
    EXPECT_FALSE(owner->find("hidden"));
}

TEST(RedisDirectory, ARoomNamedLikeAnotherRoomsKeysTouchesNothingOfIt) {
    DirectoryLab lab;
    auto owner = lab.directory();
    publishNow(*owner, roomOf("r", 1, 2, "s1"), {});
    publishNow(*owner, roomOf("r:claims", 0, 2, "s1"), {});
    publishNow(*owner, roomOf("claims:r", 0, 2, "s1"), {});
    // "r" has a single free seat, so c1 fills it and c2 moves on to the next oldest room. All
    // three entries must still be readable after the claims are recorded.
    EXPECT_EQ(claimed(*owner, kPool, "c1", 5s), "r");
    EXPECT_EQ(claimed(*owner, kPool, "c2", 5s), "r:claims");
    for (const char* name : {"r", "r:claims", "claims:r"}) EXPECT_TRUE(owner->find(name)) << name;
}

TEST(RedisDirectory, ANamedRoomIsClaimedVisibleOrNotWithinItsSeatsAndOnlyWhileOpen) {
    DirectoryLab lab;
    auto owner = lab.directory();
    auto other = lab.directory();
    RoomEntry hidden = roomOf("private", 1, 2, "s1");
    hidden.room.visible = false;
    publishNow(*owner, hidden, {});
    SeatClaim seat;
    ASSERT_EQ(other->claimNamed("private", "c1", 5s, seat), NamedSeat::Taken);
    EXPECT_EQ(seat.address, "s1:1");
    EXPECT_EQ(seat.server, "s1");
    // One member and c1's claim make 2 of 2, though c1's client has not come in.
    EXPECT_EQ(other->claimNamed("private", "c2", 5s, seat), NamedSeat::Full);
    EXPECT_EQ(other->claimNamed("nowhere", "c3", 5s, seat), NamedSeat::NoSuchRoom);
    // c1's claim still holds the last seat, so the answer below also shows that Closed is reported
    // ahead of Full.
    hidden.room.open = false;
    publishNow(*owner, hidden, {});
    EXPECT_EQ(other->claimNamed("private", "c4", 5s, seat), NamedSeat::Closed);
}

TEST(RedisDirectory, ALostRedisIsTriedAgainWithBackOffAndTheEntriesAreWrittenAgain) {
    DirectoryLab lab;
    auto owner = lab.directory();
    publishNow(*owner, roomOf("r1", 1, 4, "s1"), {});
    lab.redis.kill(SIGKILL);
    // Long enough for the owner's ticks to notice that the connection is gone.
    tickFor({owner.get()}, 300ms);
    EXPECT_FALSE(owner->reachable());
    EXPECT_FALSE(owner->find("r1"));
    EXPECT_TRUE(lab.log.contains("directory: lost redis://127.0.0.1:"));
    publishNow(*owner, roomOf("r1", 2, 4, "s1"), {});  // kept for when it comes back

    lab.redis.start();  // empty: it kept nothing on disk
    // The ticks have to get past the back-off wait before the owner tries again and writes its
    // entries.
    tickFor({owner.get()}, 400ms);
    ASSERT_TRUE(owner->reachable());
    const auto back = owner->find("r1");
    ASSERT_TRUE(back);
    // Two members, not one: what was written again is the entry published during the outage.
    EXPECT_EQ(back->room.members, 2);
}

}  // namespace
}  // namespace fleet::testing
