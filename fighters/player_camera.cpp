// The follow camera of the local fighter: a fixed view direction, an offset that widens with
// the fighter's following, a zoom while locked onto another fighter, and the shake on top.
#include "arena/camera_shake.hpp"
#include "engine/device.hpp"
#include "engine/math.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_manager.hpp"
#include "render/camera.hpp"

namespace {
constexpr float kFollowSpeed = 50.0f;  // units per second
constexpr float kZoomStep = 0.5f;      // degrees per late tick
constexpr float kCloseView = 50.0f;
constexpr float kWideView = 60.0f;

CameraShake* shakerOf(engine::Device& device) {
    GameManager* gm = GameManager::Instance(device);
    engine::GameObject* holder = gm ? gm->camShake.get() : nullptr;
    return holder ? holder->getComponent<CameraShake>() : nullptr;
}
}  // namespace

void PlayerManager::cameraLateSteps() {
    camFollow();
    cameraZoom();
}

// The camera keeps its orientation and moves toward the fighter plus the widened offset, unless
// a shake runs: then the shake owns the camera and only learns the new rest point.
void PlayerManager::camFollow() {
    render::Camera* camera = render::Camera::main(device());
    if (camera == nullptr) return;
    camPos = camOffset * (1.0f + 0.005f * static_cast<float>(minionCount));
    const glm::vec3 rest = transform().position() + camPos;
    CameraShake* shake = shakerOf(device());
    if (shake) shake->originalPos = rest;
    if (shake && shake->shakeDuration > 0.0f) return;
    engine::Transform& view = camera->transform();
    view.setPosition(
        engine::math::moveTowards(view.position(), rest, kFollowSpeed * device().time().deltaTime));
}

// Only a fighter lock brings the view in; the step is per late tick, whatever the frame time.
void PlayerManager::cameraZoom() {
    render::Camera* camera = render::Camera::main(device());
    if (camera == nullptr) return;
    if (lockedPlayer && camera->fieldOfView > kCloseView)
        camera->fieldOfView -= kZoomStep;
    else if (!lockedPlayer && camera->fieldOfView < kWideView)
        camera->fieldOfView += kZoomStep;
}
