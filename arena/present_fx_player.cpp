/*
 * Attaches particle effects to a gift box model when its animation events ask for them. Each event
 * hands its own list to PlayFX, which makes a fresh copy of every usable entry and starts its
 * emitters. The codec at the end checks and reads those entries from JSON data.
 */
#include "arena/present_fx_player.hpp"

#include "engine/device.hpp"
#include "render/particles.hpp"

void PresentFXPlayer::PlayFX(const std::vector<FX>& list) {
    for (const FX& entry : list) {
        if (entry.fx.empty()) continue;
        engine::GameObject* copy = device().instantiate(entry.fx.name);
        if (!copy) continue;
        engine::Transform& t = copy->transform();
        t.setParent(&transform(), true);
        // The order of the factors matters, as quaternion products do not commute: the copy's own
        // rotation stands on the left.
        t.setRotation(t.rotation() * transform().rotation());
        // Set after the parenting, because a local position is measured from the parent.
        t.setLocalPosition(entry.Offset);
        for (auto* emitter : copy->getComponentsInChildren<render::ParticleEmitter>())
            emitter->play();
    }
}

void registerPresentFXPlayer(engine::Registry& registry) {
    registry.add<PresentFXPlayer>("PresentFXPlayer")
        .field("idleFX", &PresentFXPlayer::idleFX)
        .field("breathFX", &PresentFXPlayer::breathFX)
        .field("jumpFX", &PresentFXPlayer::jumpFX)
        .field("openFX", &PresentFXPlayer::openFX)
        .field("explodeFX", &PresentFXPlayer::explodeFX)
        .method("PlayIdleFX", &PresentFXPlayer::PlayIdleFX)
        .method("PlayBreathFX", &PresentFXPlayer::PlayBreathFX)
        .method("PlayJumpFX", &PresentFXPlayer::PlayJumpFX)
        .method("PlayOpenFX", &PresentFXPlayer::PlayOpenFX)
        .method("PlayExplodeFX", &PresentFXPlayer::PlayExplodeFX);
}

namespace engine {

// An empty result means the entry is valid; otherwise the text says what was expected. Keys are
// case-sensitive, so "offset" is refused as an unknown key.
std::string FieldCodec<FX>::check(const nlohmann::json& j, const LoadContext& ctx) {
    if (!j.is_object()) return "an effect entry {\"fx\": template, \"Offset\": [x, y, z]}";
    for (const auto& [key, value] : j.items()) {
        if (key == "fx") {
            if (auto e = FieldCodec<TemplateRef>::check(value, ctx); !e.empty()) return "fx: " + e;
        } else if (key == "Offset") {
            if (auto e = FieldCodec<glm::vec3>::check(value, ctx); !e.empty())
                return "Offset: " + e;
        } else {
            return "an effect entry without the unknown key '" + key + "'";
        }
    }
    return {};
}

// A key left out keeps the field's present value, so a fresh entry with only an "Offset" has no
// template and PlayFX passes over it.
void FieldCodec<FX>::apply(FX& f, const nlohmann::json& j, const LoadContext& ctx) {
    if (j.contains("fx")) FieldCodec<TemplateRef>::apply(f.fx, j["fx"], ctx);
    if (j.contains("Offset")) FieldCodec<glm::vec3>::apply(f.Offset, j["Offset"], ctx);
}

}  // namespace engine
