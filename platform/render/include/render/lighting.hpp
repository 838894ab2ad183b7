#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/ref.hpp"

namespace engine {
class Device;
}

namespace render {

// The light of a scene: one sun, a sky-to-ground ambient, distance fog and the blob shadows'
// ground. The defaults suit a bright, casual arena under a clear sky.
struct Lighting {
    glm::vec3 sunDirection =
        glm::normalize(glm::vec3(-0.35f, -1.0f, 0.45f));  // as the light travels
    glm::vec3 sunColor{1.0f, 0.96f, 0.88f};
    float sunIntensity = 0.75f;
    glm::vec3 skyAmbient{0.62f, 0.68f, 0.78f};
    glm::vec3 groundAmbient{0.42f, 0.40f, 0.36f};
    glm::vec4 backgroundColor{0.56f, 0.80f, 0.97f, 1.0f};  // where nothing is drawn
    bool fog = true;
    glm::vec3 fogColor{0.74f, 0.87f, 0.97f};
    float fogStart = 35.0f;  // world units from the camera
    float fogEnd = 110.0f;
    float shadowGroundHeight = 0.0f;  // blob shadows lie on this horizontal plane
    float shadowOpacity = 0.35f;
};

// Scene data for the light; the first active, enabled one on the device is used.
class SceneLighting : public engine::Component {
  public:
    glm::vec3 sunDirection = Lighting{}.sunDirection;
    glm::vec3 sunColor = Lighting{}.sunColor;
    float sunIntensity = Lighting{}.sunIntensity;
    glm::vec3 skyAmbient = Lighting{}.skyAmbient;
    glm::vec3 groundAmbient = Lighting{}.groundAmbient;
    glm::vec4 backgroundColor = Lighting{}.backgroundColor;
    bool fog = Lighting{}.fog;
    glm::vec3 fogColor = Lighting{}.fogColor;
    float fogStart = Lighting{}.fogStart;
    float fogEnd = Lighting{}.fogEnd;
    float shadowGroundHeight = Lighting{}.shadowGroundHeight;
    float shadowOpacity = Lighting{}.shadowOpacity;

    // The settings, made safe to draw with (unit sun direction, fog end beyond its start).
    Lighting settings() const;

    void awake() override;
};

// The scene lights of a device, in the order they woke (device.state<SceneLightings>()).
struct SceneLightings {
    std::vector<engine::Ref<SceneLighting>> lights;
};

// The device's current light: its first active SceneLighting, else the defaults.
Lighting currentLighting(const engine::Device& device);

}  // namespace render
