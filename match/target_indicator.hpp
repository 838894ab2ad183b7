#pragma once

#include <string>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"

class PlayerManager;
namespace render {
class Camera;
}
namespace ui {
class Image;
class Text;
}  // namespace ui

// Where an edge marker goes for a point seen at `viewport` (x, y from 0 to 1 across the view,
// z negative behind the camera): whether the point is off screen, judged before a point
// behind the camera is mirrored and pushed out to the view's border, and the marker's place
// in pixels, kept `edgeBuffer` pixels inside the screen's borders.
struct EdgeMarkerPlace {
    bool offScreen = false;
    glm::vec2 screen{0.0f};
};
EdgeMarkerPlace edgeMarkerPlace(glm::vec3 viewport, glm::vec2 screenSize, float edgeBuffer);
// The arrow's roll (degrees about z) toward a point at `cameraLocal` in the camera's space.
float edgeArrowRoll(const glm::vec3& cameraLocal);

// Sits on a fighter's body: while the fighter is outside the camera's view it shows a marker at
// the nearest screen edge, in the fighter's colour, with an arrow toward it and its group size
// (the arrow alone in Arena). Its body's visibility switches the fighter's ragdoll on and off.
class targetIndicator : public engine::Component {
  public:
    engine::Ref<render::Camera> mainCamera;
    engine::Ref<engine::GameObject> m_icon;  // the marker, on the canvas
    engine::Ref<ui::Image> m_iconImage;
    engine::Ref<engine::GameObject> mainCanvas;
    engine::TemplateRef arrow;  // data: its child 0 carries the arrow's image
    engine::Ref<engine::GameObject> m_arrow;
    engine::TemplateRef count;  // data: the group-size label
    engine::Ref<engine::GameObject> m_count;
    engine::Ref<ui::Text> m_count_text;
    std::string m_targetIconOnScreen;   // data: sprite
    std::string m_targetIconOffScreen;  // data: sprite
    float m_edgeBuffer = 40.0f;         // data: pixels from the screen's borders
    glm::vec3 m_targetIconScale{1.0f};  // data
    bool ShowDebugLines = false;        // data: logs the viewport point every frame
    bool PointTarget = true;            // data: the arrow turns toward the fighter
    bool m_outOfScreen = false;
    engine::Ref<PlayerManager> player;

    void start() override;
    void update() override;
    void onBecameVisible() override;
    void onBecameInvisible() override;
    void onDestroy() override;

  private:
    void makeMarker(const glm::vec4& colour);
    void makeIcon(engine::GameObject& canvas, const glm::vec4& colour);
    engine::GameObject* attachToMarker(const engine::TemplateRef& which);
    void placeMarker(const render::Camera& camera, engine::GameObject& icon);
    void pointArrow(const render::Camera& camera);
};

void registerTargetIndicator(engine::Registry& registry);
