#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "render/material.hpp"

namespace physics {
class RagdollController;
}
namespace render {
class SkeletonRenderer;
}

// The outfit of a fighter model: body colour, head and torso accessories, and a shirt and
// trousers that are plain cloth on the body or a separate textured garment drawn over it.
// In a match it dresses each fighter once it knows its outfit; in the menu scene
// "Match-Launcher" it turns the model into the display mannequin and is the outfit selector.
class itemChange : public engine::Component {
  public:
    static constexpr std::string_view kMenuScene = "Match-Launcher";
    static constexpr std::string_view kStunEffect = "StunEffect";
    // The body's material list, as the garments replace its cloth.
    static constexpr std::size_t kBodySlot = 0, kTrousersSlot = 1, kShirtSlot = 2;

    // Template data.
    int totalOutfitCount = 0;  // the highest outfit index
    engine::Ref<engine::GameObject> headTransform, torsoTransform;
    int currentOutfit = 0;
    engine::Ref<render::SkeletonRenderer> skin, skinT, skinP;
    engine::Ref<engine::GameObject> handColl1, handColl2;
    std::vector<glm::vec4> colors;
    std::vector<std::string> shirtTextures, pantTextures;
    engine::Ref<physics::RagdollController> ragdoll;
    std::string skinShirtMat, skinPantMat, transMat;

    void awake() override;
    void start() override;

    // Dresses the model for outfit `index`: in colour `c` when `isC`, else in the outfit's own.
    void fitOutfit(int index, const glm::vec4& c, bool isC);
    void nextOutfit();
    void previousOutfit();
    // Confirms the shown outfit for the next match and stores it.
    void startButton();

  private:
    using MaterialList = std::array<render::Material, 3>;
    struct Garment {
        std::span<const int> worn;  // non-zero: the separate garment is worn
        engine::Ref<render::SkeletonRenderer>& mesh;
        const std::vector<std::string>& textures;
        const std::string& plainMaterial;
        std::size_t slot;
    };

    bool inMenu() const;
    bool validOutfit(int index) const;
    void setUpMannequin();
    void tagRagdollBodies();
    void showHeadAccessory(int index);
    void showTorsoAccessory(int index);
    void dressGarment(const Garment& garment, int index, MaterialList& list, const glm::vec4& c,
                      bool isC);
    void showOutfit();
    MaterialList readBodyMaterials();
    void writeBodyMaterials(const MaterialList& list);
    render::Material namedMaterial(const std::string& name);
};

// Keeps the follower's material the same as the leader's, frame by frame, so that an extra
// mesh of a model follows the body's material.
class SkinMatch : public engine::Component {
  public:
    engine::Ref<render::SkeletonRenderer> mainRnd, rnd;  // template data
    void update() override;
};

// The name under which a material value is kept in the device's material table: equal
// materials share one entry, so dressing fighters again and again adds no entries.
std::string instanceMaterialName(const render::Material& material);

void registerOutfits(engine::Registry& registry);
