/*
 * Dresses a fighter model and, in the menu scene, turns it into a display mannequin. Awake quiets
 * the model, then start stiffens its ragdoll and fits the stored outfit. Stepping through outfits
 * and the first fit both end in fitOutfit, which copies the body's three materials into a list,
 * lets the accessory and garment steps change the scene and that list, and writes the list back at
 * the end. Materials are held by name in the device's table, and changed ones are stored under
 * names derived from their values.
 */
#include "frontend/item_change.hpp"

#include <fmt/format.h>

#include "anim/animator.hpp"
#include "arena/character_beat.hpp"
#include "engine/device.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "nav/nav_mesh_agent.hpp"
#include "physics_scene/collider.hpp"
#include "physics_scene/ragdoll_controller.hpp"
#include "physics_scene/rigidbody.hpp"
#include "render/skeleton_renderer.hpp"

namespace {
constexpr float kMannequinScale = 2.0f;
constexpr float kMannequinPinWeight = 0.65f;
constexpr float kMannequinMuscleWeight = 0.65f;
constexpr std::string_view kRagdollTag = "Ragdoll";
constexpr glm::vec4 kOwnColours{1.0f};  // the menu passes white, which is then ignored

// What the model does, as opposed to what it is: its look and its body stay on.
bool isBehaviour(const engine::Component& component) {
    // The pointer casts match derived classes too, so every kind of renderer or rigidbody is
    // spared.
    return dynamic_cast<const render::Renderer*>(&component) == nullptr &&
           dynamic_cast<const physics::Rigidbody*>(&component) == nullptr;
}

// Matching is by exact name: outfit 3 switches on each direct child called "3". Nothing is
// switched off here, so hiding is the caller's task.
void activateChildrenNamed(engine::GameObject* slot, const std::string& name) {
    if (slot == nullptr) return;
    for (engine::Transform* child : slot->transform().children())
        if (child->gameObject().name() == name) child->gameObject().setActive(true);
}

void setObjectActive(const engine::Ref<engine::GameObject>& object, bool active) {
    if (engine::GameObject* o = object.get()) o->setActive(active);
}

// Does no bounds check; fitOutfit calls validOutfit before any index gets here.
template <class T>
const T& at(const std::vector<T>& list, int index) {
    return list[static_cast<std::size_t>(index)];
}
}  // namespace

// The name is built from the values themselves: an opaque white material with texture "cloth" and
// scale 1 by 1 becomes "~cloth|1.0000,1.0000,1.0000,1.0000|1.000,1.000|0". Colours that agree to
// four decimals share an entry, so a new field in the material that affects its look must join the
// name, or different looks would overwrite each other.
std::string instanceMaterialName(const render::Material& m) {
    const glm::vec4 c = m.color;
    return fmt::format("~{}|{:.4f},{:.4f},{:.4f},{:.4f}|{:.3f},{:.3f}|{}", m.texture, c.x, c.y, c.z,
                       c.w, m.textureScale.x, m.textureScale.y, m.transparent ? 1 : 0);
}

// ---- the menu's mannequin

bool itemChange::inMenu() const {
    return device().scenes().activeSceneName() == kMenuScene;
}

void itemChange::awake() {
    if (inMenu()) setUpMannequin();
}

// The model only stands, turns and can be poked: everything that would make it fight is off.
void itemChange::setUpMannequin() {
    transform().setLocalScale(glm::vec3(kMannequinScale));
    // The sweep takes the animator and the beat down with the rest, so they are switched on again
    // after it; moving those lines above the loop would leave the mannequin frozen.
    for (const auto& component : gameObject().components())
        if (component.get() != this && isBehaviour(*component)) component->setEnabled(false);
    auto* animator = getComponent<anim::Animator>();
    if (animator) animator->setEnabled(true);
    if (auto* beat = getComponent<CharacterBeat>()) beat->setEnabled(true);
    if (animator) animator->setFloat("Speed", 0.0f);
    for (auto* collider : gameObject().getComponents<physics::Collider>())
        collider->setEnabled(false);
    if (animator) animator->setEnabled(true);
    if (auto* agent = getComponent<nav::NavMeshAgent>()) agent->setEnabled(false);
    setObjectActive(handColl1, false);
    setObjectActive(handColl2, false);
}

void itemChange::start() {
    // Outside the menu nothing is fitted here: whoever knows a fighter's outfit calls fitOutfit
    // itself.
    if (!inMenu()) return;
    if (physics::RagdollController* r = ragdoll.get()) {
        r->setMode(physics::RagdollMode::Active);
        for (std::size_t m = 0; m < r->muscleCount(); ++m) {
            r->setPinWeight(m, kMannequinPinWeight);
            r->setMuscleWeight(m, kMannequinMuscleWeight);
        }
    }
    tagRagdollBodies();
    currentOutfit = prefs(device()).getInt(settings_keys::kSelectedModel);
    fitOutfit(currentOutfit, kOwnColours, false);
}

// The menu's poke toy pushes bodies tagged "Ragdoll": the mannequin's muscles.
void itemChange::tagRagdollBodies() {
    physics::RagdollController* r = ragdoll.get();
    if (r == nullptr) return;
    for (std::size_t m = 0; m < r->muscleCount(); ++m)
        if (engine::GameObject* body = r->muscle(m).object) body->setTag(std::string(kRagdollTag));
}

// ---- stepping and confirmation

void itemChange::nextOutfit() {
    // totalOutfitCount is the highest index, not a count, so the comparison lets that index be
    // shown. With 4 there are five outfits: 3 steps to 4, and 4 wraps to 0; previousOutfit wraps
    // from 0 to 4.
    currentOutfit = currentOutfit >= totalOutfitCount ? 0 : currentOutfit + 1;
    showOutfit();
}

void itemChange::previousOutfit() {
    currentOutfit = currentOutfit <= 0 ? totalOutfitCount : currentOutfit - 1;
    showOutfit();
}

// Browsing changes the model and the session's selection only; the stored preference waits for
// startButton.
void itemChange::showOutfit() {
    fitOutfit(currentOutfit, kOwnColours, false);
    Statics::of(device()).selectedModelPrefab = currentOutfit;
}

void itemChange::startButton() {
    // Written twice for two readers: the session's statics for the running game, and the store,
    // which start reads when the menu is next opened.
    Statics::of(device()).selectedModelPrefab = currentOutfit;
    prefs(device()).setInt(settings_keys::kSelectedModel, currentOutfit);
}

// ---- fitting

// An index reaches the fitter from the store and from other devices' records, so one beyond
// the tables is refused rather than read.
bool itemChange::validOutfit(int index) const {
    // A negative index wraps to a huge value here, but the return tests the sign first.
    // totalOutfitCount comes from template data and may exceed the tables, so each is tested as
    // well: with a highest index of 5 but only four shirt textures, index 4 is refused.
    const auto n = static_cast<std::size_t>(index);
    return index >= 0 && index <= totalOutfitCount && n < Statics::kOutfits && n < colors.size() &&
           n < shirtTextures.size() && n < pantTextures.size();
}

void itemChange::fitOutfit(int index, const glm::vec4& c, bool isC) {
    if (!validOutfit(index)) {
        device().log().warn("itemChange: no outfit {} (0 to {}), the model keeps its own", index,
                            totalOutfitCount);
        return;
    }
    // Without a skin this is a list of default materials, and the fit still goes on: accessories
    // and garment meshes are dressed, and only the write at the end reports the missing skin.
    MaterialList list = readBodyMaterials();
    list[kBodySlot].color = isC ? c : at(colors, index);
    showHeadAccessory(index);
    showTorsoAccessory(index);
    const Statics& statics = Statics::of(device());
    // Shirt and trousers share one routine and differ only in this bundle. It holds a span and
    // references, not copies, so it must not outlive the call.
    dressGarment({statics.shirts, skinT, shirtTextures, skinShirtMat, kShirtSlot}, index, list, c,
                 isC);
    dressGarment({statics.pants, skinP, pantTextures, skinPantMat, kTrousersSlot}, index, list, c,
                 isC);
    writeBodyMaterials(list);
}

// Hides the previous accessory before showing the new one, except the stun effect, which hangs on
// the same parent and is switched elsewhere. The index is recorded even when the model has no head
// object.
void itemChange::showHeadAccessory(int index) {
    engine::GameObject* head = headTransform.get();
    if (head != nullptr)
        for (engine::Transform* child : head->transform().children())
            if (child->gameObject().name() != kStunEffect) child->gameObject().setActive(false);
    currentOutfit = index;
    activateChildrenNamed(head, std::to_string(index));
}

// The torso slot has no hide pass: an accessory shown by an earlier fit stays.
void itemChange::showTorsoAccessory(int index) {
    activateChildrenNamed(torsoTransform.get(), std::to_string(index));
}

void itemChange::dressGarment(const Garment& garment, int index, MaterialList& list,
                              const glm::vec4& c, bool isC) {
    render::SkeletonRenderer* mesh = garment.mesh.get();
    if (garment.worn[static_cast<std::size_t>(index)] != 0) {
        if (mesh != nullptr) {
            mesh->gameObject().setActive(true);
            // Starts from the mesh's present material, so its scale and transparency carry over
            // and only the texture changes.
            render::Material cloth = namedMaterial(mesh->material);
            cloth.texture = at(garment.textures, index);
            mesh->material = instanceMaterialName(cloth);
            device().state<render::MaterialTable>().set(mesh->material, cloth);
        }
        // The body's own cloth gives way to transMat in this slot, since the separate mesh now
        // stands in for it.
        list[garment.slot] = namedMaterial(transMat);
        return;
    }
    if (mesh != nullptr) mesh->gameObject().setActive(false);
    // With a given colour only the tint changes and the slot keeps the texture it was read with;
    // otherwise the plain material replaces the slot and takes the outfit's colour.
    if (isC) {
        list[garment.slot].color = c;
        return;
    }
    list[garment.slot] = namedMaterial(garment.plainMaterial);
    list[garment.slot].color = at(colors, index);
}

// Returns a copy, so callers can edit it without touching the table; an unknown name yields a
// default material.
render::Material itemChange::namedMaterial(const std::string& name) {
    const render::Material* found = device().state<render::MaterialTable>().find(name);
    return found != nullptr ? *found : render::Material{};
}

itemChange::MaterialList itemChange::readBodyMaterials() {
    const render::SkeletonRenderer* body = skin.get();
    if (body == nullptr) return {};
    return {namedMaterial(body->material), namedMaterial(body->trousersMaterial),
            namedMaterial(body->shirtMaterial)};
}

void itemChange::writeBodyMaterials(const MaterialList& list) {
    render::SkeletonRenderer* body = skin.get();
    if (body == nullptr) {
        device().log().error("<Color=Red><b>Missing</b></Color> skin Reference.");
        return;
    }
    render::MaterialTable& table = device().state<render::MaterialTable>();
    // This order must agree with the slot constants: body 0, trousers 1, shirt 2. Swapping two
    // entries would put one garment's cloth on the other. Each value goes in under its own name,
    // so the entries the body used before stay as they were for other models.
    std::array<std::string*, 3> names{&body->material, &body->trousersMaterial,
                                      &body->shirtMaterial};
    for (std::size_t slot = 0; slot < list.size(); ++slot) {
        *names[slot] = instanceMaterialName(list[slot]);
        table.set(*names[slot], list[slot]);
    }
}

// ---- SkinMatch

void SkinMatch::update() {
    const render::SkeletonRenderer* leader = mainRnd.get();
    render::SkeletonRenderer* follower = rnd.get();
    // Comparing names is enough, because a changed look gets a new name. Only the body material is
    // followed, not the trousers or shirt.
    if (leader != nullptr && follower != nullptr && follower->material != leader->material)
        follower->material = leader->material;
}

void registerOutfits(engine::Registry& registry) {
    registry.add<itemChange>("itemChange")
        .field("totalOutfitCount", &itemChange::totalOutfitCount)
        .field("headTransform", &itemChange::headTransform)
        .field("torsoTransform", &itemChange::torsoTransform)
        .field("skin", &itemChange::skin)
        .field("skinT", &itemChange::skinT)
        .field("skinP", &itemChange::skinP)
        .field("handColl1", &itemChange::handColl1)
        .field("handColl2", &itemChange::handColl2)
        .field("colors", &itemChange::colors)
        .field("shirtTextures", &itemChange::shirtTextures)
        .field("pantTextures", &itemChange::pantTextures)
        .field("ragdoll", &itemChange::ragdoll)
        .field("skinShirtMat", &itemChange::skinShirtMat)
        .field("skinPantMat", &itemChange::skinPantMat)
        .field("transMat", &itemChange::transMat)
        .method("nextOutfit", &itemChange::nextOutfit)
        .method("previousOutfit", &itemChange::previousOutfit)
        .method("startButton", &itemChange::startButton);
    registry.add<SkinMatch>("SkinMatch")
        .field("mainRnd", &SkinMatch::mainRnd)
        .field("rnd", &SkinMatch::rnd);
}
