/*
 * Both trigger callbacks pass the touching component to fade, which switches its object's renderer
 * between two fixed looks.
 */
#include "fighters/cam_coll.hpp"

#include <glm/glm.hpp>

#include "engine/game_object.hpp"
#include "render/mesh_renderer.hpp"

namespace {
constexpr glm::vec4 kSeeThrough{1.0f, 1.0f, 1.0f, 0.2f};
constexpr glm::vec4 kSolid{1.0f, 1.0f, 1.0f, 1.0f};

void fade(engine::Component& other, bool seeThrough) {
    engine::GameObject& scenery = other.gameObject();
    if (scenery.tag() != "Environment") return;
    auto* look = scenery.getComponent<render::MeshRenderer>();
    if (look == nullptr) return;
    look->transparent = seeThrough;
    // Both looks are constants, so the exit needs no record of what the enter replaced.
    look->color = seeThrough ? kSeeThrough : kSolid;
}
}  // namespace

void camColl::onTriggerEnter(engine::Component& other) {
    fade(other, true);
}

void camColl::onTriggerExit(engine::Component& other) {
    fade(other, false);
}

void registerCamColl(engine::Registry& registry) {
    registry.add<camColl>("camColl");
}
