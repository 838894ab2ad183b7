#pragma once

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

// What the menu's Play button calls: starts matchmaking by switching on the quick-match
// object, which connects, finds a room and loads the match. A second press while it runs
// does nothing.
class MenuPlay : public engine::Component {
  public:
    engine::Ref<engine::GameObject> matchmaker;  // scene data: starts inactive

    void Connect();
    int presses() const { return presses_; }

  private:
    int presses_ = 0;
};

void registerMenuPlay(engine::Registry& registry);
