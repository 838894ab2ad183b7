#pragma once

#include <vector>

#include "engine/ref.hpp"
#include "engine/system.hpp"
#include "render/camera.hpp"
#include "render/renderer.hpp"

namespace engine {
class Device;
}

namespace render {

// The cameras and renderers of a device, and the visibility pass: once per frame, after the
// late ticks, every renderer is tested against every active, enabled camera and the objects
// whose renderers changed are told so, after the whole pass has been computed.
class CameraSystem : public engine::System {
  public:
    explicit CameraSystem(engine::Device&) {}

    // Cameras and renderers register themselves when they wake; destroyed ones drop out.
    void add(Camera& camera) { cameras_.emplace_back(camera); }
    void add(Renderer& renderer) { renderers_.emplace_back(renderer); }

    Camera* mainCamera() const;
    // The registered renderers; handles of destroyed ones read empty until the next pass.
    const std::vector<engine::Ref<Renderer>>& renderers() const { return renderers_; }
    void afterLateUpdate() override { updateVisibility(); }
    void updateVisibility();

  private:
    bool seenByAnyCamera(Renderer& renderer) const;
    void notify(Renderer& renderer, bool visible);

    std::vector<engine::Ref<Camera>> cameras_;
    std::vector<engine::Ref<Renderer>> renderers_;
    std::vector<ViewVolume> views_;
    std::vector<engine::Ref<Renderer>> changed_;
};

// Registers the Camera (fieldOfView, nearClipPlane, farClipPlane) and Renderer (boundsCenter,
// boundsSize) component types and adds the camera system. Call once at device set-up.
void installCameras(engine::Device& device);

}  // namespace render
