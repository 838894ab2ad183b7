#include "arena/minion_rules.hpp"

namespace minion_rules {

int blockBase(int minionId) {
    if (minionId >= kLastBlockBase) return kLastBlockBase;
    if (minionId >= kFirstReplacementId) return kFirstReplacementId;
    return 0;
}

// The first two and last two ids of a block have no neighbours on one side, so they take
// theirs from the other.
std::array<int, 4> routeChildren(int minionId) {
    const int b = blockBase(minionId);
    const int n = minionId;
    if (n == b) return {b + 1, b + 2, b + 3, b};
    if (n == b + 1) return {b, b + 2, b + 3, b + 1};
    if (n == b + 81) return {b + 82, b + 80, b + 79, b + 81};
    if (n == b + 82) return {b + 81, b + 80, b + 79, b + 82};
    return {n + 2, n - 1, n + 1, n - 2};
}

int spawnChild(int minionId) {
    if (minionId >= kLastBlockBase) return minionId - kLastBlockBase;
    if (minionId >= kFirstReplacementId) return minionId - kFirstReplacementId;
    return minionId;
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
