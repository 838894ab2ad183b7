#pragma once

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

// The train's run along its track: from `from` to `to` at `speed`, then from `from` again,
// for as long as the object is active.
class TrainRun : public engine::Component {
  public:
    glm::vec3 from{0.0f};  // data
    glm::vec3 to{0.0f};    // data
    float speed = 10.0f;   // data: units per second

    void awake() override;
    void update() override;
};

void registerTrainRun(engine::Registry& registry);
