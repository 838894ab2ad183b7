#pragma once

#include "engine/component.hpp"

// Common base of the game's components: an overridable destruction handler.
class BaseMono : public engine::Component {
  public:
    void onDestroy() override { OnDestroyed(); }
    virtual void OnDestroyed() {}
};
