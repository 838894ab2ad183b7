#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/field_codec.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"

// One effect a gift box's animation plays: a particle template and where it sits on the box.
struct FX {
    engine::TemplateRef fx;  // empty: skipped
    glm::vec3 Offset{0.0f};
};

// Plays the effect lists of a gift box model, called by the model's animation events.
class PresentFXPlayer : public engine::Component {
  public:
    std::vector<FX> idleFX, breathFX, jumpFX, openFX, explodeFX;  // data

    void PlayIdleFX() { PlayFX(idleFX); }
    void PlayBreathFX() { PlayFX(breathFX); }
    void PlayJumpFX() { PlayFX(jumpFX); }
    void PlayOpenFX() { PlayFX(openFX); }
    void PlayExplodeFX() { PlayFX(explodeFX); }

    // Each entry with a template: a copy parented here, turned by this object's rotation, at
    // its offset, playing.
    void PlayFX(const std::vector<FX>& list);
};

void registerPresentFXPlayer(engine::Registry& registry);

namespace engine {
// An effect entry in data: {"fx": "TemplateName", "Offset": [x, y, z]}, both optional.
template <>
struct FieldCodec<FX> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx);
    static void apply(FX& f, const nlohmann::json& j, const LoadContext& ctx);
};
}  // namespace engine
