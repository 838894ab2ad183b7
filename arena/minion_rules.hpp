#pragma once

#include <array>
#include <cstdint>

#include "physics/collider_def.hpp"

// The numbers and small decisions of minions, apart from the components so that they read
// (and test) as tables: ids and routes, the follow and attack bands, speeds and timers.
namespace minion_rules {

// Collision layers: minions touch each other, the fighters' volumes and hands, and scenery;
// each minion's route marker touches minions only.
constexpr int kMinionLayer = 11;
constexpr int kMarkerLayer = 12;

// Contact groups: one for the roaming minions and one for the minions of each fighter seat.
// Roaming minions heed no contact with a minion, minions of one master never fight each other,
// a fighter's touch volume heeds only the minions of others and its hands no minion at all, so
// none of those pairs is ever tested. A seat out of range has no group and filters nothing.
physics::ContactGroups roamingContacts();
physics::ContactGroups ownedContacts(int masterSeat);
physics::ContactGroups touchVolumeContacts(int seat);
physics::ContactGroups handContacts();

// Ids and their blocks are in match/minion_ids.hpp.
constexpr float kReplacementDelay = 20.0f;  // seconds from a first capture to its replacement

// The minion's own route: four children of the route-point container, walked in turn. Each
// block (0, 100, 200) keeps its routes inside itself; the first two and the last two ids of a
// block take their points from the side that has them.
std::array<int, 4> routeChildren(int minionId);

// Following the slot point: stop when close, walk when farther than the outer edge, and
// leave the agent as it is in between (both edges included).
enum class FollowMove { Stop, Walk, Hold };
constexpr float kFollowStop = 0.6f;
constexpr float kFollowWalk = 1.0f;
FollowMove followMove(float distanceToSlot);

// Fighting the target: strike standing, strike while moving, or walk up to it.
enum class AttackMove { StrikeStanding, StrikeMoving, Approach };
constexpr float kStrikeStanding = 0.6f;
constexpr float kStrikeMoving = 1.5f;
AttackMove attackMove(float distanceToTarget);

// An attacking minion farther than this from its slot gives up its target.
constexpr float kLeash = 6.0f;
// A minion this far below or above the ground is put back beside its master.
constexpr float kLowest = -5.0f;
constexpr float kHighest = 10.0f;
bool outOfBounds(float height);

// Agent and hit points.
constexpr float kRoamSpeed = 1.0f;
constexpr float kFollowSpeed = 6.0f;
constexpr float kAttackSpeed = 8.0f;
constexpr float kRoamRadius = 0.2f;
constexpr float kOwnedRadius = 0.4f;
constexpr int kOwnedPriority = 2;
// A follower's slot moves a little every frame; a new destination closer than this to the one
// being walked to changes nothing one could see (a follower stops well short of its slot, a
// striker well short of its target), and finding it on the mesh costs a search.
constexpr float kRetargetDistance = 0.2f;
constexpr int kOwnedHp = 3;
constexpr int kBlowDamage = 1;
constexpr float kCaptureBonus = 1.0f;  // health and ceiling a first capture gives the master
constexpr float kHitEffectRise = 1.0f;
constexpr float kHitEffectShownFor = 0.25f;

// A bot's minion changes its target at most this often; a human's at once.
constexpr float kBotTargetInterval = 2.0f;
// Whether a target change may go out now; a bot's minion restarts its timer when it may.
bool targetChangeAllowed(bool masterIsBot, float& targetTimer);

}  // namespace minion_rules
