#pragma once

#include "engine/component.hpp"

// A minion: roams until captured, then follows its master and fights for it. Its behaviour
// comes with the minion concern; the match spine needs its identity, state and target.
class MinionScript : public engine::Component {
  public:
    int minionID = -1;
    int state = 0;  // 0: free or following; 1: attacking `target`
    engine::Ref<engine::GameObject> target;
    engine::Ref<engine::GameObject> master;
    int hp = 5;  // hit points; a fighter's punch takes 3
};
