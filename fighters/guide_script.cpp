/*
 * Flies a ball from its launch velocity, which goes to the rigid body if there is one and is
 * otherwise integrated in update. The timed removal is set in start, and touching the ground
 * object ends the flight sooner.
 */
#include "fighters/guide_script.hpp"

#include "engine/device.hpp"
#include "fighters/body_parts.hpp"
#include "fighters/fight_rules.hpp"

void guideScript::launch(const glm::vec3& velocity) {
    velocity_ = velocity;
    body_parts::setVelocity(gameObject(), velocity);
}

// The ball flies through the fighters, its victim and thrower included, and meets only the
// scenery.
void guideScript::awake() {
    gameObject().setLayer(fight::kGuideLayer);
    for (int k = 0; k < fight::kFighterLayers; ++k)
        body_parts::setLayersCollide(device(), fight::kGuideLayer, fight::kFirstFighterLayer + k,
                                     false);
}

void guideScript::start() {
    device().destroy(gameObject(), fight::kGuideLifetime);
}

void guideScript::update() {
    transform().rotate({0.0f, fight::kGuideSpinDegrees, 0.0f});
    // A simulated body is moved by the physics; stepping it here too would move it twice.
    if (body_parts::hasDynamicBody(gameObject())) return;
    const float dt = device().time().deltaTime;
    transform().setPosition(transform().position() + velocity_ * dt);
    velocity_.y -= kGravity * dt;
}

void guideScript::onCollisionEnter(engine::Component& other) {
    if (other.gameObject().name() == "GroundLevel") device().destroy(gameObject());
}
