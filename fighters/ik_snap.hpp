#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

namespace anim {
class Animator;
}

// Holds both hands of an animated figure at fixed points while useIK is set (a pose for a
// display figure, say).
class ikSnap : public engine::Component {
  public:
    bool useIK = false;                    // data
    glm::vec3 leftHandPos{0.0f};           // data, world space
    glm::vec3 rightHandPos{0.0f};          // data, world space
    engine::Ref<anim::Animator> animator;  // data

    // Before the frame's animation pass, which applies the hand goals.
    void update() override;
};

void registerIkSnap(engine::Registry& registry);
