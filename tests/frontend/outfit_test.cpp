// Outfits on one device: fitting a fighter and the menu's mannequin, stepping, confirming,
// the head slot's names, and the material follower.
#include <set>

#include <gtest/gtest.h>

#include "arena/character_beat.hpp"
#include "fighters/player_manager.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "menu_lab.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "render/camera.hpp"
#include "render/material.hpp"
#include "render/skeleton_renderer.hpp"
#include "ui/ui_system.hpp"

namespace {
using menu_testing::MenuDevice;
constexpr glm::vec4 kWhite{1.0f};

// A name that is not in the table gives kNone, whose colour of -1 matches no colour the tests
// expect, so a missing material fails a comparison instead of crashing. It is static because the
// function returns a reference to it.
const render::Material& material(engine::Device& device, const std::string& name) {
    const render::Material* m = device.state<render::MaterialTable>().find(name);
    static const render::Material kNone{glm::vec4(-1.0f), "(none)", glm::vec2(1.0f), false};
    return m != nullptr ? *m : kNone;
}

// Both parts are needed: an alpha of 0 counts as hidden only on a material that is marked
// transparent.
bool hidden(const render::Material& m) {
    return m.transparent && m.color.w == 0.0f;
}

// What the body wears at its three material positions, and which garments are shown.
struct Worn {
    // These are copies, so what was read stays unchanged when the model is dressed again or the
    // material table changes.
    render::Material body, trousers, shirt;
    bool shirtMesh, trouserMesh;
    std::string shirtTexture, trouserTexture;
};

// Cloth can be worn in two ways, and this reads both: as a material on the body's own renderer, or
// as a separate garment mesh, which counts as shown while its object is active.
Worn wornBy(engine::Device& device, itemChange& outfit) {
    const render::SkeletonRenderer& skin = *outfit.skin.get();
    const render::SkeletonRenderer& shirt = *outfit.skinT.get();
    const render::SkeletonRenderer& trousers = *outfit.skinP.get();
    // The values follow the order of Worn's members: trousers come before the shirt among the
    // materials, but the shirt comes first among the flags and textures. Swapping two neighbours
    // of the same type would still compile.
    return {material(device, skin.material),
            material(device, skin.trousersMaterial),
            material(device, skin.shirtMaterial),
            shirt.gameObject().activeSelf(),
            trousers.gameObject().activeSelf(),
            material(device, shirt.material).texture,
            material(device, trousers.material).texture};
}

// Looks at direct children only and at each one's own active flag. Returning a set makes the
// comparison independent of child order.
std::set<std::string> activeChildren(const engine::Ref<engine::GameObject>& slot) {
    std::set<std::string> names;
    for (engine::Transform* child : slot.get()->transform().children())
        if (child->gameObject().activeSelf()) names.insert(child->gameObject().name());
    return names;
}

TEST(OutfitFit, TheGarmentTablesChooseTexturedMeshesOrPlainClothInTheOutfitsColours) {
    struct Case {
        int outfit;
        bool shirtMesh, trouserMesh;
    };
    MenuDevice d;
    d.open();
    itemChange& m = d.mannequin();
    // The four outfits cover the four combinations of shirt mesh and trouser mesh.
    for (const Case& c :
         {Case{2, true, true}, Case{3, true, false}, Case{1, false, true}, Case{4, false, false}}) {
        // With false as the last argument the white passed in is not used: the body takes the
        // outfit's own colour from the table.
        m.fitOutfit(c.outfit, kWhite, false);
        const Worn w = wornBy(d.device, m);
        const glm::vec4 own = m.colors[static_cast<std::size_t>(c.outfit)];
        SCOPED_TRACE("outfit " + std::to_string(c.outfit));
        EXPECT_EQ(w.body.color, own);
        EXPECT_EQ(w.shirtMesh, c.shirtMesh);
        EXPECT_EQ(w.trouserMesh, c.trouserMesh);
        if (c.shirtMesh) {
            // Where a garment mesh is shown, the body's cloth at that position turns transparent;
            // otherwise the cloth stays visible in the outfit's colour.
            EXPECT_TRUE(hidden(w.shirt));
            EXPECT_EQ(w.shirtTexture, m.shirtTextures[static_cast<std::size_t>(c.outfit)]);
        } else {
            EXPECT_EQ(w.shirt.color, own);
        }
        if (c.trouserMesh) {
            EXPECT_TRUE(hidden(w.trousers));
            EXPECT_EQ(w.trouserTexture, m.pantTextures[static_cast<std::size_t>(c.outfit)]);
        } else {
            EXPECT_EQ(w.trousers.color, own);
        }
    }
}

// A fighter of the match, made from the template outside the menu scene.
itemChange& matchFighter(MenuDevice& d) {
    // What itemChange does depends on the scene: in the menu it turns its model into the
    // mannequin, so a fighter has to be made in another one.
    d.device.scenes().loadScene("Loading");
    engine::GameObject* fighter = d.device.instantiate("Fighter");
    return *fighter->getComponent<itemChange>();
}

TEST(OutfitFit, AFighterKeepsItsMatchColourOnBodyAndClothWhileAccessoriesFollowTheOutfit) {
    MenuDevice d;
    itemChange& f = matchFighter(d);
    const glm::vec4 blue{0.22f, 0.49f, 0.95f, 1.0f};
    // With true as the last argument the colour passed in replaces the outfit's own. Outfit 4 has
    // no garment mesh, so the body, shirt and trousers all show it.
    f.fitOutfit(4, blue, true);
    Worn w = wornBy(d.device, f);
    EXPECT_EQ(w.body.color, blue);
    EXPECT_EQ(w.shirt.color, blue);
    EXPECT_EQ(w.trousers.color, blue);
    f.fitOutfit(5, blue, true);  // an accessory and a shirt mesh
    w = wornBy(d.device, f);
    EXPECT_EQ(w.body.color, blue);
    EXPECT_TRUE(w.shirtMesh);
    EXPECT_EQ(activeChildren(f.headTransform), (std::set<std::string>{"5"}));
}

TEST(OutfitFit, OnlyTheOutfitsOwnHeadAccessoryAndAnActiveStunEffectStayShown) {
    MenuDevice d;
    itemChange& f = matchFighter(d);
    engine::GameObject& head = *f.headTransform.get();
    ASSERT_NE(head.transform().find("StunEffect"), nullptr);
    engine::GameObject* stun = &head.transform().find("StunEffect")->gameObject();
    // A child named with a leading zero is never taken for outfit 7.
    d.device.createObject("07", &head.transform()).setActive(false);
    // The loop includes totalOutfitCount because that is the last index, not the number of
    // outfits.
    for (int outfit = 0; outfit <= f.totalOutfitCount; ++outfit) {
        for (engine::Transform* child : head.transform().children())
            child->gameObject().setActive(true);  // a previous fit's leftovers, all at once
        // Set after the loop above, which has just switched it on with the rest. It is on for even
        // outfits and off for odd ones, so the test notices a fit that changes it in either
        // direction.
        stun->setActive(outfit % 2 == 0);
        f.fitOutfit(outfit, kWhite, false);
        std::set<std::string> expected;
        // Not every outfit needs a head accessory. One without a child of its own name must leave
        // the slot empty apart from the stun effect.
        if (head.transform().find(std::to_string(outfit)) != nullptr)
            expected.insert(std::to_string(outfit));
        if (outfit % 2 == 0) expected.insert("StunEffect");
        EXPECT_EQ(activeChildren(f.headTransform), expected) << "outfit " << outfit;
    }
}

TEST(OutfitFit, AnOutfitBeyondTheTablesIsRefusedAndTheModelKeepsItsClothes) {
    MenuDevice d;
    itemChange& f = matchFighter(d);
    f.fitOutfit(3, kWhite, false);
    // One below the first index, one past the last (54), and one far outside.
    for (int bad : {-1, 55, 1 << 20}) {
        f.fitOutfit(bad, kWhite, false);
        EXPECT_EQ(f.currentOutfit, 3);
        // Outfit 3 wears a shirt mesh, so seeing it still shown means that the refused fit changed
        // no clothes.
        EXPECT_TRUE(wornBy(d.device, f).shirtMesh);
    }
    EXPECT_TRUE(d.log.contains("no outfit 55"));
}

TEST(OutfitFit, DressingAgainAndAgainAddsNoMaterials) {
    MenuDevice d;
    itemChange& f = matchFighter(d);
    auto dressAll = [&] {
        for (int i = 0; i <= f.totalOutfitCount; ++i) f.fitOutfit(i, kWhite, false);
    };
    dressAll();
    // The first round may add materials, so the size is taken after it. From then on each outfit
    // has to reuse what exists, or the table would grow with every change of clothes.
    const std::size_t size = d.device.state<render::MaterialTable>().size();
    dressAll();
    dressAll();
    EXPECT_EQ(d.device.state<render::MaterialTable>().size(), size);
}

TEST(OutfitMenu, OutsideTheMenuSceneTheModelStaysAFighter) {
    MenuDevice d;
    itemChange& f = matchFighter(d);
    // One frame lets the component start, which is when a model in the menu would be turned into
    // the mannequin.
    d.frames(1);
    engine::GameObject& fighter = f.gameObject();
    EXPECT_EQ(fighter.transform().localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(fighter.getComponent<PlayerManager>()->enabled());
    for (auto* collider : fighter.getComponents<physics::Collider>())
        EXPECT_TRUE(collider->enabled());
    EXPECT_TRUE(f.handColl1.get()->activeSelf());
    // A fighter keeps 0.8, while the mannequin in the next test is pinned at 0.65.
    EXPECT_FLOAT_EQ(f.ragdoll.get()->pinWeight(0), 0.8f);
}

TEST(OutfitMenu, TheMannequinStandsStillLargeAndPokeableInTheStoredOutfit) {
    MenuDevice d;
    // Without the marker, opening the menu would erase the stored outfit 9 and the mannequin would
    // wear 0.
    d.store().setInt(settings_keys::kDataVersion, 1);
    d.store().setInt(settings_keys::kSelectedModel, 9);
    d.open();
    itemChange& m = d.mannequin();
    engine::GameObject& model = m.gameObject();
    EXPECT_EQ(model.transform().localScale(), glm::vec3(2.0f));
    EXPECT_FALSE(model.getComponent<PlayerManager>()->enabled());
    EXPECT_TRUE(model.getComponent<render::SkeletonRenderer>()->enabled());  // still drawn
    for (auto* collider : model.getComponents<physics::Collider>())
        EXPECT_FALSE(collider->enabled());
    EXPECT_FALSE(m.handColl1.get()->activeSelf());
    EXPECT_FALSE(m.handColl2.get()->activeSelf());
    const physics::RagdollController& ragdoll = *m.ragdoll.get();
    EXPECT_EQ(ragdoll.mode(), physics::RagdollMode::Active);
    EXPECT_FLOAT_EQ(ragdoll.pinWeight(0), 0.65f);
    EXPECT_EQ(ragdoll.muscle(0).object->tag(), "Ragdoll");
    EXPECT_EQ(m.currentOutfit, 9);
    EXPECT_EQ(wornBy(d.device, m).body.color, m.colors[9]);
    EXPECT_EQ(Statics::of(d.device).selectedModelPrefab, 0);  // not chosen until stepped
}

TEST(OutfitMenu, ATapOnTheMannequinPushesItsRagdoll) {
    MenuDevice d;
    d.open();
    d.frames(30);  // the ragdoll settles on the stage
    const physics::RagdollController& ragdoll = *d.mannequin().ragdoll.get();
    // The highest speed of all the muscles, so the push is noticed whichever part it moves most.
    const auto fastest = [&] {
        float speed = 0.0f;
        for (std::size_t m = 0; m < ragdoll.muscleCount(); ++m)
            speed = std::max(speed, glm::length(ragdoll.muscle(m).rigidbody->velocity()));
        return speed;
    };
    // The baseline: the ragdoll has to be slow before the tap for the speed afterwards to be put
    // down to it.
    EXPECT_LT(fastest(), 5.0f);
    const int spine = ragdoll.muscleIndex("spine");
    ASSERT_GE(spine, 0);
    render::Camera* camera = render::Camera::main(d.device);
    // The tap is aimed by projecting the spine's current position onto the screen, so it hits the
    // body wherever the ragdoll has settled.
    const glm::vec3 at = camera->worldToScreenPoint(
        ragdoll.muscle(static_cast<std::size_t>(spine)).object->transform().position());
    auto* ui = d.device.findSystem<ui::UiSystem>();
    ui->pointerDown(0, {at.x, at.y});
    ui->pointerUp(0, {at.x, at.y});
    d.frames(1);
    // Measured after a frame of simulation, hence the margin: a fifth of the push may be gone by
    // then.
    EXPECT_GT(fastest(), CharacterBeat::kPush * 0.8f);
}

TEST(OutfitMenu, SteppingWrapsAroundBothWaysAndMakesTheShownOutfitTheSelectedOne) {
    struct Case {
        int from;
        bool next;
        int to;
    };
    MenuDevice d;
    d.open();
    itemChange& m = d.mannequin();
    // The last index, which makes 55 outfits: next from 54 gives 0, and previous from 0 gives 54.
    ASSERT_EQ(m.totalOutfitCount, 54);
    for (const Case& c :
         {Case{54, true, 0}, Case{0, false, 54}, Case{10, true, 11}, Case{10, false, 9}}) {
        // Sets the index without dressing the model. The step starts from this number, so the
        // colour checked below has to come from the step itself.
        m.currentOutfit = c.from;
        c.next ? m.nextOutfit() : m.previousOutfit();
        EXPECT_EQ(m.currentOutfit, c.to) << c.from << (c.next ? " next" : " previous");
        EXPECT_EQ(Statics::of(d.device).selectedModelPrefab, c.to);
        EXPECT_EQ(wornBy(d.device, m).body.color, m.colors[static_cast<std::size_t>(c.to)]);
    }
    m.currentOutfit = 0;
    m.previousOutfit();
    m.nextOutfit();
    EXPECT_EQ(m.currentOutfit, 0);
}

TEST(OutfitMenu, ConfirmingStoresTheOutfitAndTheNextMenuShowsIt) {
    MenuDevice d;
    d.open();
    d.mannequin().nextOutfit();
    d.mannequin().nextOutfit();
    // Stepping has already changed the selected outfit in Statics, but the store still holds the
    // first run's 0.
    EXPECT_EQ(d.store().getInt(settings_keys::kSelectedModel), 0);  // only on confirmation
    d.mannequin().startButton();
    EXPECT_EQ(d.store().getInt(settings_keys::kSelectedModel), 2);
    EXPECT_EQ(Statics::of(d.device).selectedModelPrefab, 2);
    // The first opening has written the marker, so this one keeps the store and dresses the
    // mannequin from the confirmed outfit.
    d.open();
    EXPECT_EQ(d.mannequin().currentOutfit, 2);
    EXPECT_TRUE(wornBy(d.device, d.mannequin()).shirtMesh);
}

TEST(SkinMatchFollower, TakesTheLeadersMaterialFromTheNextFrameAndKeepsIt) {
    MenuDevice d;
    d.device.scenes().loadScene("Loading");
    auto& leader = d.device.createObject("Leader").addComponent<render::SkeletonRenderer>();
    auto& follower = d.device.createObject("Follower").addComponent<render::SkeletonRenderer>();
    // Both start with the same material, so the first frame has nothing visible to change and the
    // later switch to blue stands out.
    leader.material = "FighterRed";
    follower.material = "FighterRed";
    auto& match = d.device.createObject("Match").addComponent<SkinMatch>();
    match.mainRnd = engine::Ref<render::SkeletonRenderer>(&leader);
    match.rnd = engine::Ref<render::SkeletonRenderer>(&follower);
    d.frames(1);
    EXPECT_EQ(follower.material, "FighterRed");
    leader.material = "FighterBlue";
    // The leader has changed but no frame has run: the follower copies the material during a
    // frame, not at the moment of the change.
    EXPECT_EQ(follower.material, "FighterRed");
    d.frames(1);
    EXPECT_EQ(follower.material, "FighterBlue");
}

}  // namespace
