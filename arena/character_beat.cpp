/*
 * Turns a press into a ray from the camera and pushes the first tagged body it finds; one press
 * moves at most one body.
 */
#include "arena/character_beat.hpp"

#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "render/camera.hpp"
#include "ui/ui_system.hpp"

void CharacterBeat::update() {
    auto* ui = device().findSystem<ui::UiSystem>();
    auto* physics = device().findSystem<physics::PhysicsSystem>();
    render::Camera* camera = render::Camera::main(device());
    if (!ui || !physics || !camera || !ui->pointers().pressedThisFrame(0)) return;
    const glm::vec2 at = ui->pointers().position(0);
    const render::Ray ray = camera->screenPointToRay(glm::vec3(at, 0.0f));
    for (const physics::RaycastHit& hit : physics->raycastAll(ray.origin, ray.direction, kReach)) {
        if (!hit.gameObject || !hit.gameObject->compareTag("Ragdoll")) continue;
        device().log().debug("beat");
        const glm::vec3 away = hit.gameObject->transform().position() - hit.point;
        // Normalizing divides by the length, so a hit exactly at the body's position is left out.
        // The velocity is set, not added: the speed is 25 at whatever distance, and repeated pokes
        // do not build up.
        if (auto* body = hit.gameObject->getComponent<physics::Rigidbody>();
            body && glm::dot(away, away) > 0.0f)
            body->setVelocity(kPush * glm::normalize(away));
        return;
    }
}

void registerCharacterBeat(engine::Registry& registry) {
    registry.add<CharacterBeat>("CharacterBeat");
}
