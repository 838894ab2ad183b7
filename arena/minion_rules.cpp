#include "arena/minion_rules.hpp"

#include "match/minion_ids.hpp"

namespace minion_rules {

std::array<int, 4> routeChildren(int minionId) {
    const int b = minion_ids::blockBase(minionId);
    const int n = minionId;
    if (n == b) return {b + 1, b + 2, b + 3, b};
    if (n == b + 1) return {b, b + 2, b + 3, b + 1};
    if (n == b + 81) return {b + 82, b + 80, b + 79, b + 81};
    if (n == b + 82) return {b + 81, b + 80, b + 79, b + 82};
    return {n + 2, n - 1, n + 1, n - 2};
}

std::uint32_t ownedGroup(int masterViewId) {
    return kRoamingGroup + 1 + static_cast<std::uint32_t>(masterViewId);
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
    if (targetTimer <= kBotTargetInterval) return false;
    targetTimer = 0.0f;
    return true;
}

}  // namespace minion_rules
