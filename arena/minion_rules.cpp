/*
 * Answers the minions' small questions from plain numbers: which route to walk, which contacts to
 * ignore, whether to stop, strike or change target. The functions keep no state; the one timer is
 * the caller's and is passed by reference.
 */
#include "arena/minion_rules.hpp"

#include "fighters/fight_rules.hpp"
#include "match/minion_ids.hpp"

namespace minion_rules {

std::array<int, 4> routeChildren(int minionId) {
    const int b = minion_ids::blockBase(minionId);
    const int n = minionId;
    if (n == b) return {b + 1, b + 2, b + 3, b};
    if (n == b + 1) return {b, b + 2, b + 3, b + 1};
    if (n == b + 81) return {b + 82, b + 80, b + 79, b + 81};
    if (n == b + 82) return {b + 81, b + 80, b + 79, b + 82};
    // Id 105 walks 107, 104, 106, 103. The cases above exist because n - 2 or n + 2 would leave
    // the ids b to b + 82.
    return {n + 2, n - 1, n + 1, n - 2};
}

namespace {

constexpr std::uint32_t kRoamingGroup = 1;
// Bit 0 is the roaming group and bit seat + 1 belongs to a seat, so seat 2 gives 8. One less than
// the next free bit sets them all.
constexpr std::uint32_t kAllMinionGroups = (kRoamingGroup << (fight::kFighterLayers + 1)) - 1;

std::uint32_t seatGroup(int seat) {
    if (seat < 0 || seat >= fight::kFighterLayers) return 0;
    return kRoamingGroup << (seat + 1);
}

}  // namespace

physics::ContactGroups roamingContacts() {
    return {kRoamingGroup, kRoamingGroup};
}

physics::ContactGroups ownedContacts(int masterSeat) {
    return {seatGroup(masterSeat), seatGroup(masterSeat)};
}

physics::ContactGroups touchVolumeContacts(int seat) {
    return {0, seatGroup(seat)};
}

physics::ContactGroups handContacts() {
    return {0, kAllMinionGroups};
}

FollowMove followMove(float distanceToSlot) {
    if (distanceToSlot < kFollowStop) return FollowMove::Stop;
    if (distanceToSlot > kFollowWalk) return FollowMove::Walk;
    return FollowMove::Hold;
}

AttackMove attackMove(float distanceToTarget) {
    if (distanceToTarget < kStrikeStanding) return AttackMove::StrikeStanding;
    if (distanceToTarget < kStrikeMoving) return AttackMove::StrikeMoving;
    return AttackMove::Approach;
}

bool outOfBounds(float height) {
    return height < kLowest || height > kHighest;
}

bool targetChangeAllowed(bool masterIsBot, float& targetTimer) {
    if (!masterIsBot) return true;
    // At exactly 2.0 the bot still waits; 2.1 passes and the timer restarts from 0.
    if (targetTimer <= kBotTargetInterval) return false;
    targetTimer = 0.0f;
    return true;
}

}  // namespace minion_rules
