/*
 * Populates the arena with minions and replaces captured ones. Both paths end in create, which
 * stands one template copy at a child of the container and gives it the id held in `spawned`. The
 * first wave is made at once, while a replacement waits out its delay in a routine that a minion's
 * first capture starts.
 */
#include "arena/minion_spawner.hpp"

#include "arena/minion_rules.hpp"
#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "match/minion_ids.hpp"
#include "match/statics.hpp"
#include "physics_scene/physics_system.hpp"

namespace {
// Route markers matter to minions only: on every other layer pair they would only cost.
void markersTouchMinionsOnly(engine::Device& device) {
    auto* physics = device.findSystem<physics::PhysicsSystem>();
    if (!physics) return;
    for (int layer = 0; layer < 32; ++layer)
        physics->setLayerCollision(minion_rules::kMarkerLayer, layer,
                                   layer == minion_rules::kMinionLayer);
}
}  // namespace

void minionSpawner::awake() {
    markersTouchMinionsOnly(device());
}

void minionSpawner::spawn() {
    // Must precede the loop: each minion reads its route points from here when it starts, and
    // without a container it would take its own position for them.
    Statics::of(device()).minionTransforms = minionTransforms;
    while (spawned < minion_ids::kFirstWave) create(spawned);
    // A later call must not turn the counter back: at 104 it stays 104, so no replacement id is
    // handed out twice.
    if (spawned < minion_ids::kFirstReplacement) spawned = minion_ids::kFirstReplacement;
}

void minionSpawner::respawn(int respawnPos, float respawnTime) {
    if (budgetLeft())
        startRoutine(replacement(minion_ids::firstBlockIndex(respawnPos), respawnTime));
}

engine::Routine minionSpawner::replacement(int spawnChild, float respawnTime) {
    co_await engine::WaitForSeconds{respawnTime};
    // Delays overlap, so the budget is asked again: two waits begun at 182 both passed the first
    // check, but the first to end takes 182 and the second creates nothing.
    if (budgetLeft()) create(spawnChild);
}

bool minionSpawner::budgetLeft() const {
    return spawned <= minion_ids::kLastReplacement;
}

// The id is set before the minion's first frame, whose creation step reads its route by it.
void minionSpawner::create(int child) {
    engine::Transform* container = minionTransforms ? &minionTransforms->transform() : nullptr;
    engine::Transform* point = container ? container->child(child) : nullptr;
    if (!point) {
        device().log().error("MinionSpawner: no spawn point {}", child);
        // A failed creation uses up its id too; otherwise the loop in spawn would try the same
        // child forever.
        ++spawned;
        return;
    }
    engine::GameObject* made = device().instantiate(minionPrefab.name, point->position());
    auto* minion = made ? made->getComponent<MinionScript>() : nullptr;
    if (!minion) {
        device().log().error("MinionSpawner: template '{}' makes no minion", minionPrefab.name);
        ++spawned;
        return;
    }
    minion->minionID = spawned;
    Statics::of(device()).minions[static_cast<std::size_t>(spawned)] =
        engine::Ref<MinionScript>(minion);
    ++spawned;
}

void registerMinionSpawner(engine::Registry& registry) {
    registry.add<minionSpawner>("minionSpawner")
        .field("minionPrefab", &minionSpawner::minionPrefab)
        .field("minionTransforms", &minionSpawner::minionTransforms)
        .method("spawn", &minionSpawner::spawn);
}
