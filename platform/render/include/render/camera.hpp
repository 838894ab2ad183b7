#pragma once

#include <array>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.hpp"

namespace engine {
class Device;
}

namespace render {

// An axis-aligned box in world space.
struct Bounds {
    glm::vec3 center{0.0f};
    glm::vec3 extents{0.0f};  // half the size along each axis
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

// What a perspective camera's projections depend on, apart from any scene object. The camera
// looks along its local +Z with +Y up; the view covers the whole screen.
struct CameraView {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    int pixelWidth = 1280;
    int pixelHeight = 720;

    float aspect() const;
};

// A world point in the camera's frame (no scale): x right, y up, z the depth along forward.
glm::vec3 cameraSpacePoint(const CameraView& view, const glm::vec3& world);

// Viewport coordinates: x and y run from 0 to 1 across the view (0, 0 bottom left); z is the
// depth in world units along the camera's forward, negative behind the camera. A point behind
// the camera comes out mirrored through the view's centre, as a perspective divide by a
// negative depth gives; callers that place edge markers rely on exactly that.
glm::vec3 worldToViewportPoint(const CameraView& view, const glm::vec3& world);
// Screen coordinates: the viewport scaled to pixels, z unchanged.
glm::vec3 worldToScreenPoint(const CameraView& view, const glm::vec3& world);
glm::vec3 viewportToScreenPoint(const CameraView& view, const glm::vec3& viewport);
// The ray from the camera through a pixel (x, y; z ignored).
Ray screenPointToRay(const CameraView& view, const glm::vec3& screen);

// Whether any part of the box may lie inside the view (between the clip planes and within the
// field of view). Conservative: a box near a corner of the view may count as seen.
bool boundsInView(const CameraView& view, const Bounds& bounds);

// A view's planes worked out once, for testing many boxes against it: contains(box) answers
// exactly as boundsInView(view, box).
class ViewVolume {
  public:
    explicit ViewVolume(const CameraView& view);
    bool contains(const Bounds& bounds) const;

  private:
    std::array<float, 6> planeDistances(const glm::vec3& cameraSpace) const;
    bool cornersInside(const Bounds& bounds) const;

    CameraView view_;
    glm::quat toCamera_;
    float slopeY_;
    float slopeX_;
    float normX_;
    float normY_;
};

// The scene's camera component. Its view follows its object's transform; the screen size is
// the device's. Projections are computed headless too.
class Camera : public engine::Component {
  public:
    // Scene data.
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;

    void awake() override;

    CameraView view() const;
    int pixelWidth() const;
    int pixelHeight() const;
    glm::vec3 worldToViewportPoint(const glm::vec3& world) const;
    glm::vec3 worldToScreenPoint(const glm::vec3& world) const;
    Ray screenPointToRay(const glm::vec3& screen) const;
    // The point in the camera object's local space (its transform's inverse, scale included).
    glm::vec3 worldToCameraLocal(const glm::vec3& world) const;

    // The device's main camera: the first active, enabled camera whose object is tagged
    // "MainCamera"; nullptr when there is none.
    static Camera* main(engine::Device& device);
};

}  // namespace render
