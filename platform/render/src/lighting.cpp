/*
 * Turns the scene's authored light fields into render-ready values. Each SceneLighting registers
 * itself in the device's shared SceneLightings state when it awakes. currentLighting walks that
 * list in registration order and returns the settings of the first active, enabled entry, or a
 * default Lighting when there is none.
 */
#include "render/lighting.hpp"

#include <algorithm>
#include <cmath>

#include "engine/device.hpp"

namespace render {

namespace {

glm::vec3 unitOr(const glm::vec3& v, const glm::vec3& fallback) {
    const float length = glm::length(v);
    return std::isfinite(length) && length > 1e-6f ? v / length : fallback;
}

}  // namespace

Lighting SceneLighting::settings() const {
    Lighting l;
    // The default already in l is the fallback for a zero-length or non-finite direction.
    l.sunDirection = unitOr(sunDirection, l.sunDirection);
    l.sunColor = glm::max(sunColor, glm::vec3(0.0f));
    l.sunIntensity = std::max(sunIntensity, 0.0f);
    l.skyAmbient = glm::max(skyAmbient, glm::vec3(0.0f));
    l.groundAmbient = glm::max(groundAmbient, glm::vec3(0.0f));
    l.backgroundColor = glm::clamp(backgroundColor, 0.0f, 1.0f);
    l.fog = fog;
    l.fogColor = glm::clamp(fogColor, 0.0f, 1.0f);
    l.fogStart = std::max(fogStart, 0.0f);
    // Keeps the fog range from collapsing or inverting: start 10 with end 5 gives an end of
    // 10.001.
    l.fogEnd = std::max(fogEnd, l.fogStart + 1e-3f);
    l.shadowGroundHeight = shadowGroundHeight;
    l.shadowOpacity = std::clamp(shadowOpacity, 0.0f, 1.0f);
    return l;
}

void SceneLighting::awake() {
    auto& lights = device().state<SceneLightings>().lights;
    // Drops references to destroyed components first, so the list does not keep growing with dead
    // entries.
    std::erase_if(lights, [](const engine::Ref<SceneLighting>& ref) { return !ref; });
    lights.emplace_back(*this);
}

Lighting currentLighting(const engine::Device& device) {
    if (const auto* registered = device.findState<SceneLightings>()) {
        for (const engine::Ref<SceneLighting>& ref : registered->lights)
            if (const SceneLighting* light = ref.get(); light && light->isActiveAndEnabled())
                return light->settings();
    }
    return Lighting{};
}

}  // namespace render
