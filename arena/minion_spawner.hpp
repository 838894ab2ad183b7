#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"

// Creates the minions of a minion-mode match on each device and their replacements. Ids go
// out by a fixed rule, so devices agree on them: the first wave takes 0..82 at the container's
// children of the same index, replacements take 100, 101, ... up to 182 in the order their
// timers end.
class minionSpawner : public engine::Component {
  public:
    // Data.
    engine::TemplateRef minionPrefab;
    engine::Ref<engine::GameObject> minionTransforms;  // spawn and route points, by index

    int spawned = 0;  // the next id to hand out

    // Publishes the container and creates the first wave; a second call creates nothing.
    void spawn();
    // One replacement for the minion `respawnPos`, `respawnTime` seconds from now, while the
    // budget of ids lasts.
    void respawn(int respawnPos, float respawnTime);

    void awake() override;

  private:
    engine::Routine replacement(int spawnChild, float respawnTime);
    bool budgetLeft() const;
    void create(int child);
};

void registerMinionSpawner(engine::Registry& registry);
