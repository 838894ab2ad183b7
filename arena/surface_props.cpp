/*
 * Per-frame adjustments to a texture offset, a scale and a facing, each worked out anew or
 * advanced in update().
 */
#include "arena/surface_props.hpp"

#include "engine/device.hpp"
#include "render/mesh_renderer.hpp"

void MaterialOffsetMove::awake() {
    material = engine::Ref<render::MeshRenderer>(getComponent<render::MeshRenderer>());
}

void MaterialOffsetMove::update() {
    // Without a renderer there is nothing to scroll and the frame is skipped.
    if (render::MeshRenderer* surface = material.get())
        surface->textureOffset += movement * device().time().deltaTime;
}

// A root of scale 0 on x leaves the scale as it was rather than dividing by zero.
void LocationScaler::update() {
    const float rootScale = transform().root().localScale().x;
    if (rootScale == 0.0f) return;
    // With v1 = 1 under a root of scale 2 the local scale becomes 0.5, and 0.5 * 2 gives 1 again.
    // This holds while the parents in between have scale 1.
    transform().setLocalScale(v1 / rootScale);
}

void lookAtScript::update() {
    transform().lookAt(transform().position() + glm::vec3(0.0f, 1.0f, 0.0f));
}

void registerSurfaceProps(engine::Registry& registry) {
    registry.add<MaterialOffsetMove>("MaterialOffsetMove")
        .field("movement", &MaterialOffsetMove::movement);
    registry.add<LocationScaler>("LocationScaler").field("v1", &LocationScaler::v1);
    registry.add<lookAtScript>("lookAtScript");
}
