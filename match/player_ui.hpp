#pragma once

#include <limits>
#include <string>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"

class PlayerManager;
namespace render {
class Renderer;
}

// The floating display of one fighter: nickname, health bar and group size, drawn on the
// match canvas above the fighter's head in its body colour, shown while the fighter's body is
// seen. It learns its fighter through the "SetTarget" message and the name to show through
// "SetName", and goes when its fighter goes.
class PlayerUI : public engine::Component {
  public:
    glm::vec3 screenOffset{0.0f, 30.0f, 0.0f};     // data: pixels added to the head's projection
    float characterControllerHeight = 2.0f;        // data: the head above the fighter's position
    engine::Ref<engine::GameObject> nameText;      // data: the label showing the name
    engine::Ref<engine::GameObject> healthSlider;  // data: health / maximum health
    engine::Ref<engine::GameObject> bar;           // data: the health bar, hidden for oneself
    engine::Ref<engine::GameObject> top;           // data: the upper block, lower for oneself
    engine::Ref<engine::GameObject> countText;     // data: the group size
    engine::Ref<engine::GameObject> target;
    engine::Ref<render::Renderer> targetRenderer;  // on the fighter's root, if it has one
    std::string shownName;
    glm::vec3 targetPosition{0.0f};

    void SetTarget(engine::Ref<engine::GameObject> fighter);
    void SetName(std::string name);
    void awake() override;
    void update() override;
    void lateUpdate() override;

  private:
    PlayerManager* fighter() const;
    void paint(const glm::vec4& colour);
    void showWhileSeen();
    void showHealth(float share);

    float shownHealth_ = std::numeric_limits<float>::quiet_NaN();  // what the bar shows
};

void registerPlayerUI(engine::Registry& registry);
