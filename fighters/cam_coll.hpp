#pragma once

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The camera's trigger volume: scenery tagged "Environment" that comes between the camera and
// the fighter turns translucent (white at 20 %) while the volume touches it, and opaque again
// when the contact ends. Each touched object's renderer keeps its own colour, so only that
// object changes.
class camColl : public engine::Component {
  public:
    void onTriggerEnter(engine::Component& other) override;
    void onTriggerExit(engine::Component& other) override;
};

void registerCamColl(engine::Registry& registry);
