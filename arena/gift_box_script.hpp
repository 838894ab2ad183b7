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
    int lastOutcome = -1;
    int openings = 0;
};
