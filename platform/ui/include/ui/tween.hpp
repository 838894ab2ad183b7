#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"

namespace ui {

// A short animation of an element's scale and fade, played from its start each time the
// element is shown. Keys are [seconds, value] pairs in ascending time, interpolated linearly
// and held after the last; an empty track leaves its property alone. The fade writes the
// alpha of the CanvasGroup on the element (one is added when missing), so the element's
// children fade with it. The tween runs on the frame's scaled time.
class Tween : public engine::Component {
  public:
    std::vector<glm::vec2> scaleKeys;  // data: uniform scale over time
    std::vector<glm::vec2> alphaKeys;  // data: fade over time

    float elapsed() const { return elapsed_; }
    // Past the last key of both tracks.
    bool finished() const;

    void onEnable() override;
    void update() override;

    // The value of a key track at `seconds` (1 for an empty track).
    static float sample(const std::vector<glm::vec2>& keys, float seconds);

  private:
    void pose();
    float elapsed_ = 0.0f;
};

}  // namespace ui
