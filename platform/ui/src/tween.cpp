/*
 * Animates an object's scale and opacity from lists of keys, x being the time in seconds and y the
 * value. onEnable restarts the clock, update advances it, and both call pose to apply the sampled
 * values.
 */
#include "ui/tween.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "ui/canvas_group.hpp"

namespace ui {

float Tween::sample(const std::vector<glm::vec2>& keys, float seconds) {
    if (keys.empty()) return 1.0f;
    if (seconds <= keys.front().x) return keys.front().y;
    // Finds the first key not yet passed and blends from the one before it, so keys must be in
    // order of time. With keys (0, 0) and (0.5, 1), 0.25 seconds gives 0.5.
    for (std::size_t i = 1; i < keys.size(); ++i) {
        const glm::vec2 a = keys[i - 1];
        const glm::vec2 b = keys[i];
        if (seconds > b.x) continue;
        const float span = b.x - a.x;
        return span > 0.0f ? glm::mix(a.y, b.y, (seconds - a.x) / span) : b.y;
    }
    return keys.back().y;
}

bool Tween::finished() const {
    const auto end = [](const std::vector<glm::vec2>& keys) {
        return keys.empty() ? 0.0f : keys.back().x;
    };
    return elapsed_ >= std::max(end(scaleKeys), end(alphaKeys));
}

void Tween::onEnable() {
    elapsed_ = 0.0f;
    pose();
}

void Tween::update() {
    // A negative delta counts as zero, so the animation never runs backwards.
    elapsed_ += std::max(device().time().deltaTime, 0.0f);
    pose();
}

void Tween::pose() {
    // An empty list leaves the scale alone rather than setting it to the 1.0 that sample would
    // return.
    if (!scaleKeys.empty()) transform().setLocalScale(glm::vec3(sample(scaleKeys, elapsed_)));
    if (alphaKeys.empty()) return;
    auto* group = getComponent<CanvasGroup>();
    if (group == nullptr) group = &gameObject().addComponent<CanvasGroup>();
    group->alpha = std::clamp(sample(alphaKeys, elapsed_), 0.0f, 1.0f);
}

}  // namespace ui
