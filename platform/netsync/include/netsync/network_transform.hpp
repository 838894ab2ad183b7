#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.hpp"
#include "netsync/observed.hpp"

namespace netsync {

// Streams its object's position and rotation from the owner; other copies move smoothly to
// the last received placement.
class NetworkTransform : public engine::Component, public Observed {
  public:
    float smoothing = 15.0f;  // data: how fast copies close the gap, per second

    void onSerialize(net::StreamWriter& out) override;
    void onDeserialize(net::StreamReader& in) override;
    void update() override;

  private:
    bool hasTarget_ = false;
    glm::vec3 targetPosition_{0.0f};
    glm::quat targetRotation_{1, 0, 0, 0};
};

}  // namespace netsync
