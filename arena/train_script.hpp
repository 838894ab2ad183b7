#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

class PlayerManager;

// The train: a trigger tagged "Train" that runs over what it meets. A fighter dies when one of
// its hands ("Hand") touches it on the fighter's owning device, and in Arena on any body
// contact ("Player") on any device; the kill goes to the fighter's last thrower, if any.
// Minions see the tag themselves.
class trainScript : public engine::Component {
  public:
    static constexpr int kDamage = 500;  // more than any health the game reaches

    void onTriggerEnter(engine::Component& other) override;

  private:
    void runOver(PlayerManager& fighter);
};

void registerTrain(engine::Registry& registry);
