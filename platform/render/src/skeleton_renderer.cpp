/*
 * Draws a humanoid figure as capsules strung between bones, with optional eyes and a blob shadow.
 * On collect, placeBones fills pose_ with world-space bones from the rest pose or an animator,
 * which a pose source may then override. Next one surface per body part is resolved, and a limb
 * table is walked to emit the capsules. The later steps read pose_, so placeBones has to run
 * first. Material lookups are cached by name in the renderer between calls.
 */
#include "render/skeleton_renderer.hpp"

#include <algorithm>
#include <cmath>

#include "anim/animator.hpp"
#include "anim/pose.hpp"
#include "engine/device.hpp"
#include "engine/game_object.hpp"
#include "render/draw_list.hpp"
#include "render/draw_quality.hpp"

namespace render {

namespace {

using namespace anim;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid and figures without an animator share one pose.
const ModelPose& restModelPose() {
    static const ModelPose rest = [] {
        const Skeleton skeleton = makeHumanoidSkeleton();
        Pose pose;
        pose.setToRest(skeleton);
        ModelPose model;
        computeModelPose(skeleton, pose, model);
        return model;
    }();
    return rest;
}

// The eyes in the head bone's frame (y up, z forward): open, a round dot each; shut, a short
// line across where the dot was.
constexpr glm::vec3 kEyeOffset{0.065f, 0.17f, 0.13f};
// The eye centre lies about 0.147 from the centre of the head ball, whose radius is 0.16 at
// thickness 1, so an open dot stands out by about 0.023. Check these values again when the head
// limb changes.
constexpr float kEyeRadius = 0.036f;
constexpr float kShutEyeHalfWidth = 0.03f;
constexpr float kShutEyeRadius = 0.013f;

// The cube root of the volume factor is the geometric mean of the three axis scales: 1, 2 and 4
// give 8, hence 2. The absolute value lets mirrored matrices through, and a flat or non-finite
// matrix gives 0, which collect takes as nothing to draw.
float uniformScale(const glm::mat4& m) {
    const float volume = std::abs(glm::determinant(glm::mat3(m)));
    return std::isfinite(volume) && volume > 0.0f ? std::cbrt(volume) : 0.0f;
}

}  // namespace

// Entries whose two bones are the same become balls, moved by the offset in that bone's own frame.
// The offset is ignored for entries that join two bones.
const std::array<Limb, 15>& humanoidLimbs() {
    static const std::array<Limb, 15> limbs{{
        {kHips, kSpine, 0.17f, LimbPart::Trousers, {}},
        {kSpine, kHead, 0.2f, LimbPart::Shirt, {}},
        {kHead, kHead, 0.16f, LimbPart::Skin, {0.0f, 0.15f, 0.0f}},
        {kUpperArmL, kForearmL, 0.075f, LimbPart::Shirt, {}},
        {kForearmL, kHandL, 0.065f, LimbPart::Skin, {}},
        {kHandL, kHandL, 0.105f, LimbPart::Skin, {0.0f, -0.05f, 0.0f}},
        {kUpperArmR, kForearmR, 0.075f, LimbPart::Shirt, {}},
        {kForearmR, kHandR, 0.065f, LimbPart::Skin, {}},
        {kHandR, kHandR, 0.105f, LimbPart::Skin, {0.0f, -0.05f, 0.0f}},
        {kThighL, kShinL, 0.1f, LimbPart::Trousers, {}},
        {kShinL, kFootL, 0.085f, LimbPart::Trousers, {}},
        {kFootL, kFootL, 0.09f, LimbPart::Shoes, {0.0f, 0.03f, 0.05f}},
        {kThighR, kShinR, 0.1f, LimbPart::Trousers, {}},
        {kShinR, kFootR, 0.085f, LimbPart::Trousers, {}},
        {kFootR, kFootR, 0.09f, LimbPart::Shoes, {0.0f, 0.03f, 0.05f}},
    }};
    return limbs;
}

// Six capsules in place of fifteen. Arms and legs run straight from the first bone to the last, so
// bent elbows and knees do not show, and hands and feet have no ball of their own.
const std::array<Limb, 6>& simpleHumanoidLimbs() {
    static const std::array<Limb, 6> limbs{{
        {kHips, kHead, 0.19f, LimbPart::Shirt, {}},
        {kHead, kHead, 0.16f, LimbPart::Skin, {0.0f, 0.15f, 0.0f}},
        {kUpperArmL, kHandL, 0.075f, LimbPart::Shirt, {}},
        {kUpperArmR, kHandR, 0.075f, LimbPart::Shirt, {}},
        {kThighL, kFootL, 0.095f, LimbPart::Trousers, {}},
        {kThighR, kFootR, 0.095f, LimbPart::Trousers, {}},
    }};
    return limbs;
}

void SkeletonRenderer::awake() {
    // Standing figure: feet at the origin, head top near 1.85.
    boundsCenter = {0.0f, 0.95f, 0.0f};
    // Around the centre at 0.95 the height spans -0.025 to 1.925, which leaves a little room below
    // the feet and above the head.
    boundsSize = {1.3f, 1.95f, 1.3f};
    Renderer::awake();
}

// The search is repeated on later calls while it finds nothing, so an animator added after this
// renderer is still picked up.
const anim::Animator* SkeletonRenderer::animator() {
    if (!animator_) animator_ = gameObject().getComponentInParent<anim::Animator>();
    return animator_.get();
}

void SkeletonRenderer::placeBones(const glm::mat4& localToWorld) {
    const ModelPose* model = &restModelPose();
    glm::mat4 objectMatrix = localToWorld;
    glm::quat objectRotation = transform().rotation();
    // The size test keeps the bone loop below from reading past the end of a pose with too few
    // bones; such a pose is passed over for the rest pose.
    if (const anim::Animator* a = animator();
        a && a->modelPose() && a->modelPose()->positions.size() >= kHumanoidBoneCount) {
        model = a->modelPose();
        // A model pose is relative to the animator's object, so with an animator further up the
        // hierarchy that object's matrix places the bones, not this one's.
        if (&a->gameObject() != &gameObject()) {
            objectMatrix = a->transform().localToWorldMatrix();
            objectRotation = a->transform().rotation();
        }
    }
    for (int bone = 0; bone < kHumanoidBoneCount; ++bone) {
        const auto i = static_cast<std::size_t>(bone);
        pose_.positions[i] = glm::vec3(objectMatrix * glm::vec4(model->positions[i], 1.0f));
        pose_.rotations[i] = objectRotation * model->rotations[i];
    }
    // Sources run last and receive the pose already filled in, so they can adjust it or replace
    // it. The first one to return true ends the search.
    if (const auto* sources = device().findState<HumanoidPoseSources>()) {
        for (const auto& source : sources->sources)
            if (source && source->pose(gameObject(), pose_)) return;
    }
}

// Skin uses `material`, and so does a clothing part whose own name is empty.
MaterialId SkeletonRenderer::partMaterial(MaterialTable& table, LimbPart part) {
    const std::string* name = &material;
    if (part == LimbPart::Shirt && !shirtMaterial.empty()) name = &shirtMaterial;
    if (part == LimbPart::Trousers && !trousersMaterial.empty()) name = &trousersMaterial;
    if (part == LimbPart::Shoes && !shoesMaterial.empty()) name = &shoesMaterial;
    ResolvedMaterial& slot = materials_[static_cast<std::size_t>(part)];
    // The name is compared on each call, so a material changed at run time is looked up again. The
    // resolved flag is needed because a new slot's empty name would otherwise match an empty
    // material name.
    if (!slot.resolved || slot.name != *name) {
        slot.id = table.idOf(*name);
        slot.name = *name;
        slot.resolved = true;
    }
    return slot.id;
}

void SkeletonRenderer::collectLimbs(DrawCollector& out, std::span<const Limb> limbs,
                                    std::span<const Surface> surfaces, float scale) {
    // Thickness widens limbs without moving them, and a negative value counts as 0. At scale 2 and
    // thickness 1.5 the head's 0.16 becomes 0.48.
    const float radiusScale = scale * std::max(thickness, 0.0f);
    for (const Limb& limb : limbs) {
        const auto from = static_cast<std::size_t>(limb.from);
        const Surface& surface = surfaces[static_cast<std::size_t>(limb.part)];
        glm::vec3 a = pose_.positions[from];
        glm::vec3 b = pose_.positions[static_cast<std::size_t>(limb.to)];
        // Bone rotations carry no scale, so the offset has to be scaled here: the head's 0.15
        // becomes 0.3 at scale 2.
        if (limb.from == limb.to) a = b = a + pose_.rotations[from] * (limb.offset * scale);
        out.capsule(a, b, limb.radius * radiusScale, surface);
    }
}

void SkeletonRenderer::collect(DrawCollector& out, const glm::mat4& localToWorld) {
    placeBones(localToWorld);
    const float scale = uniformScale(localToWorld);
    if (scale <= 0.0f) return;
    std::array<Surface, 4> surfaces;
    for (std::size_t part = 0; part < surfaces.size(); ++part) {
        const MaterialId id = partMaterial(out.materials(), static_cast<LimbPart>(part));
        const Material& m = out.materials().material(id);
        surfaces[part].color = m.color * color;
        surfaces[part].texture = out.materials().textureOf(id);
        surfaces[part].uvTransform = {m.textureScale, 0.0f, 0.0f};
        // The small margin keeps an alpha that rounding left just under 1 from making the figure
        // transparent.
        surfaces[part].transparent = m.transparent || surfaces[part].color.w < 0.999f;
    }
    // Both conditions are needed, so a figure not marked as crowd keeps its full detail at every
    // quality setting.
    if (crowd && out.list().quality.crowdDetail == FigureDetail::Simple)
        collectLimbs(out, simpleHumanoidLimbs(), surfaces, scale);
    else
        collectLimbs(out, humanoidLimbs(), surfaces, scale);
    if (!faceMaterial.empty()) drawFace(out, scale);
    if (castShadow) out.blobShadow(pose_.positions[kHips], 0.42f * scale);
}

void SkeletonRenderer::drawFace(DrawCollector& out, float scale) {
    if (!face_.resolved || face_.name != faceMaterial) {
        face_.id = out.materials().idOf(faceMaterial);
        face_.name = faceMaterial;
        face_.resolved = true;
    }
    Surface eye;
    // Of the face material only the colour is used, tinted like the rest of the figure.
    eye.color = out.materials().material(face_.id).color * color;
    const glm::vec3 head = pose_.positions[kHead];
    const glm::quat turn = pose_.rotations[kHead];
    for (const float side : {-1.0f, 1.0f}) {
        // Side flips x alone, so the eyes sit at -0.065 and 0.065 times the scale, at equal height
        // and depth.
        const glm::vec3 at = head + turn * (kEyeOffset * glm::vec3(side, 1.0f, 1.0f) * scale);
        if (!eyesClosed) {
            out.capsule(at, at, kEyeRadius * scale, eye);
            continue;
        }
        const glm::vec3 across = turn * glm::vec3(kShutEyeHalfWidth * scale, 0.0f, 0.0f);
        out.capsule(at - across, at + across, kShutEyeRadius * scale, eye);
    }
}

}  // namespace render
