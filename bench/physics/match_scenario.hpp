#pragma once

#include "physics/ragdoll.hpp"

// The match both physics benchmarks measure: seven ragdoll fighters, each on a layer of its
// own, and the minions of a full arena, stepped at the game's physics rate. The fighters'
// ragdolls are active and pinned as the fighter template has them: their joints are solved
// every step, as in a match.
namespace physics::bench {

constexpr float kStep = 0.02f;
constexpr int kFighters = 7;
constexpr int kMinions = 283;
constexpr int kFighterLayer = 15;  // fighter i is on layer 15 + i
constexpr int kMinionLayer = 8;
constexpr float kArena = 15.0f;  // half width
constexpr RagdollMode kFighterRagdoll = RagdollMode::Active;
constexpr float kFighterPinWeight = 0.8f;

}  // namespace physics::bench
