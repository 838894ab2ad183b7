#pragma once

#include "engine/component.hpp"

// A gift box of the arena: opened on contact, heals or explodes, comes back later.
class GiftBoxScript : public engine::Component {
  public:
    // The opening chosen by the opener's device: 1 heals, 0 is a bomb.
    void pickedUp(int outcome) {
        lastOutcome = outcome;
        ++openings;
    }
    int slotIndex = 0;  // the box's index in the match manager's gift list
    int lastOutcome = -1;
    int openings = 0;
};
