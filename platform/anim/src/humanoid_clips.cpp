#include "anim/humanoid_clips.hpp"

#include "anim/clip_builder.hpp"
#include "anim/humanoid.hpp"

// Signs, for limbs hanging down: a negative X angle swings a thigh or upper arm forward and
// bends an elbow; a positive X angle bends a knee back and leans the spine, chest or head
// forward. A Z angle lifts an arm sideways (positive for the right arm); Y turns the torso
// (positive toward the right).
namespace anim {

namespace {

// One side of the body; `sign` mirrors the sideways angles (Y and Z) of the other side.
struct Side {
    int upperArm, forearm, thigh, shin;
    float sign;
    glm::vec3 mirror(const glm::vec3& rightDegrees) const {
        return {rightDegrees.x, sign * rightDegrees.y, sign * rightDegrees.z};
    }
};
constexpr Side kRight{kUpperArmR, kForearmR, kThighR, kShinR, 1.0f};
constexpr Side kLeft{kUpperArmL, kForearmL, kThighL, kShinL, -1.0f};

// Fists up near the chin, as between punches.
void guard(ClipBuilder& clip, const Side& side, std::initializer_list<float> phases) {
    clip.hold(side.upperArm, phases, side.mirror({-45.0f, 0.0f, 15.0f}));
    clip.hold(side.forearm, phases, {-110.0f, 0.0f, 0.0f});
}

// Both legs in one step pose: `forward` leg ahead, the other behind with a bent knee.
void stride(ClipBuilder& clip, float phase, const Side& forward, const Side& back, float swing) {
    clip.key(forward.thigh, phase, {-swing, 0.0f, 0.0f});
    clip.key(forward.shin, phase, {swing * 0.3f, 0.0f, 0.0f});
    clip.key(back.thigh, phase, {swing, 0.0f, 0.0f});
    clip.key(back.shin, phase, {swing * 1.2f, 0.0f, 0.0f});
}

Clip idle() {
    ClipBuilder clip("idle");
    clip.key(kChest, 0.0f, {0.0f, 0.0f, 0.0f}).key(kChest, 0.5f, {3.0f, 0.0f, 0.0f});
    clip.key(kChest, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kHead, 0.0f, {0.0f, 0.0f, 0.0f}).key(kHead, 0.5f, {-3.0f, 0.0f, 0.0f});
    clip.key(kHead, 1.0f, {0.0f, 0.0f, 0.0f});
    for (const Side& side : {kLeft, kRight}) {
        clip.key(side.upperArm, 0.0f, side.mirror({0.0f, 0.0f, 6.0f}));
        clip.key(side.upperArm, 0.5f, side.mirror({-4.0f, 0.0f, 9.0f}));
        clip.key(side.upperArm, 1.0f, side.mirror({0.0f, 0.0f, 6.0f}));
        clip.hold(side.forearm, {0.0f}, {-12.0f, 0.0f, 0.0f});
    }
    return clip.build();
}

Clip walk() {
    ClipBuilder clip("walk");
    stride(clip, 0.0f, kLeft, kRight, 25.0f);
    stride(clip, 0.5f, kRight, kLeft, 25.0f);
    stride(clip, 1.0f, kLeft, kRight, 25.0f);
    // Arms swing against the legs.
    for (const float phase : {0.0f, 0.5f, 1.0f}) {
        const float s = phase == 0.5f ? -1.0f : 1.0f;
        clip.key(kUpperArmL, phase, kLeft.mirror({20.0f * s, 0.0f, 8.0f}));
        clip.key(kUpperArmR, phase, kRight.mirror({-20.0f * s, 0.0f, 8.0f}));
    }
    clip.hold(kForearmL, {0.0f}, {-25.0f, 0.0f, 0.0f})
        .hold(kForearmR, {0.0f}, {-25.0f, 0.0f, 0.0f});
    clip.hold(kSpine, {0.0f}, {6.0f, 0.0f, 0.0f});
    for (const float phase : {0.0f, 0.5f, 1.0f}) clip.root(phase, {0.0f, -0.03f, 0.0f});
    for (const float phase : {0.25f, 0.75f}) clip.root(phase, {0.0f, 0.02f, 0.0f});
    return clip.build();
}

// The striking arm shoots straight forward at mid-clip, when the blow lands, while the torso
// turns into it and the other fist stays up.
Clip punch(const char* name, const Side& hitting, const Side& other) {
    ClipBuilder clip(name);
    guard(clip, hitting, {0.0f, 1.0f});
    clip.key(hitting.upperArm, 0.5f, hitting.mirror({-88.0f, -10.0f, 0.0f}));
    clip.key(hitting.forearm, 0.5f, {-5.0f, 0.0f, 0.0f});
    guard(clip, other, {0.0f});
    clip.key(kChest, 0.0f, hitting.mirror({5.0f, 0.0f, 0.0f}));
    clip.key(kChest, 0.5f, hitting.mirror({10.0f, -25.0f, 0.0f}));
    clip.key(kChest, 1.0f, hitting.mirror({5.0f, 0.0f, 0.0f}));
    stride(clip, 0.0f, other, hitting, 12.0f);
    return clip.build();
}

Clip pickup() {
    ClipBuilder clip("pickup");
    clip.key(kSpine, 0.0f, {0.0f, 0.0f, 0.0f}).key(kSpine, 0.5f, {20.0f, 0.0f, 0.0f});
    clip.key(kSpine, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kChest, 0.0f, {0.0f, 0.0f, 0.0f}).key(kChest, 0.5f, {30.0f, 0.0f, 0.0f});
    clip.key(kChest, 1.0f, {-8.0f, 0.0f, 0.0f});
    for (const Side& side : {kLeft, kRight}) {
        clip.key(side.upperArm, 0.0f, side.mirror({0.0f, 0.0f, 6.0f}));
        clip.key(side.upperArm, 0.5f, side.mirror({-70.0f, 0.0f, 10.0f}));
        clip.key(side.forearm, 0.5f, {-20.0f, 0.0f, 0.0f});
        clip.key(side.thigh, 0.5f, {-30.0f, 0.0f, 0.0f}).key(side.shin, 0.5f, {45.0f, 0.0f, 0.0f});
        clip.key(side.thigh, 1.0f, {0.0f, 0.0f, 0.0f}).key(side.shin, 1.0f, {0.0f, 0.0f, 0.0f});
    }
    // Ends with the right arm overhead, where the carry holds it.
    clip.key(kUpperArmR, 1.0f, kRight.mirror({-165.0f, 0.0f, 0.0f}));
    clip.key(kForearmR, 1.0f, {-15.0f, 0.0f, 0.0f});
    clip.key(kUpperArmL, 1.0f, kLeft.mirror({0.0f, 0.0f, 30.0f}));
    return clip.build();
}

Clip carry() {
    ClipBuilder clip("carry");
    clip.hold(kUpperArmR, {0.0f}, kRight.mirror({-165.0f, 0.0f, 0.0f}));
    clip.hold(kForearmR, {0.0f}, {-15.0f, 0.0f, 0.0f});
    clip.key(kUpperArmL, 0.0f, kLeft.mirror({0.0f, 0.0f, 30.0f}));
    clip.key(kUpperArmL, 0.5f, kLeft.mirror({-10.0f, 0.0f, 36.0f}));
    clip.key(kUpperArmL, 1.0f, kLeft.mirror({0.0f, 0.0f, 30.0f}));
    clip.hold(kChest, {0.0f}, {-8.0f, 0.0f, 0.0f});
    stride(clip, 0.0f, kLeft, kRight, 12.0f);
    stride(clip, 0.5f, kRight, kLeft, 12.0f);
    stride(clip, 1.0f, kLeft, kRight, 12.0f);
    return clip.build();
}

// Wind-up behind the head, the arm comes over at mid-clip (the release), then settles.
Clip throwing() {
    ClipBuilder clip("throw");
    clip.key(kUpperArmR, 0.0f, kRight.mirror({-175.0f, 0.0f, 0.0f}));
    clip.key(kUpperArmR, 0.5f, kRight.mirror({-70.0f, 0.0f, 0.0f}));
    clip.key(kUpperArmR, 1.0f, kRight.mirror({-5.0f, 0.0f, 6.0f}));
    clip.key(kForearmR, 0.0f, {-40.0f, 0.0f, 0.0f}).key(kForearmR, 0.5f, {-5.0f, 0.0f, 0.0f});
    clip.key(kForearmR, 1.0f, {-12.0f, 0.0f, 0.0f});
    clip.key(kChest, 0.0f, {-15.0f, 0.0f, 0.0f}).key(kChest, 0.5f, {25.0f, 0.0f, 0.0f});
    clip.key(kChest, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kUpperArmL, 0.0f, kLeft.mirror({-40.0f, 0.0f, 25.0f}));
    clip.key(kUpperArmL, 1.0f, kLeft.mirror({0.0f, 0.0f, 6.0f}));
    stride(clip, 0.0f, kLeft, kRight, 15.0f);
    stride(clip, 1.0f, kLeft, kRight, 0.0f);
    return clip.build();
}

// Dangling from the carrier's hand: arms and legs flail in opposition.
Clip carried() {
    ClipBuilder clip("carried");
    for (const float phase : {0.0f, 0.5f, 1.0f}) {
        const float s = phase == 0.5f ? -1.0f : 1.0f;
        clip.key(kUpperArmL, phase, kLeft.mirror({-30.0f * s, 0.0f, 70.0f}));
        clip.key(kUpperArmR, phase, kRight.mirror({30.0f * s, 0.0f, 70.0f}));
        clip.key(kThighL, phase, {-30.0f * s, 0.0f, 0.0f});
        clip.key(kThighR, phase, {30.0f * s, 0.0f, 0.0f});
        clip.key(kHead, phase, {-10.0f, 8.0f * s, 0.0f});
    }
    clip.hold(kShinL, {0.0f}, {35.0f, 0.0f, 0.0f}).hold(kShinR, {0.0f}, {35.0f, 0.0f, 0.0f});
    clip.hold(kChest, {0.0f}, {-10.0f, 0.0f, 0.0f});
    return clip.build();
}

// Getting up after a landing or an escape: from a crouch to standing.
Clip thrown() {
    ClipBuilder clip("thrown");
    clip.root(0.0f, {0.0f, -0.4f, 0.0f}).root(0.6f, {0.0f, -0.1f, 0.0f}).root(1.0f, {});
    for (const Side& side : {kLeft, kRight}) {
        clip.key(side.thigh, 0.0f, {-85.0f, 0.0f, 0.0f}).key(side.thigh, 1.0f, {0.0f, 0.0f, 0.0f});
        clip.key(side.shin, 0.0f, {115.0f, 0.0f, 0.0f}).key(side.shin, 1.0f, {0.0f, 0.0f, 0.0f});
        clip.key(side.upperArm, 0.0f, side.mirror({-35.0f, 0.0f, 20.0f}));
        clip.key(side.upperArm, 1.0f, side.mirror({0.0f, 0.0f, 6.0f}));
    }
    clip.key(kChest, 0.0f, {40.0f, 0.0f, 0.0f}).key(kChest, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kHead, 0.0f, {-20.0f, 0.0f, 0.0f}).key(kHead, 1.0f, {0.0f, 0.0f, 0.0f});
    return clip.build();
}

// The carrier whose victim wriggled free stumbles back with its arms out.
Clip saved() {
    ClipBuilder clip("saved");
    clip.key(kChest, 0.0f, {0.0f, 0.0f, 0.0f}).key(kChest, 0.3f, {-20.0f, 0.0f, 0.0f});
    clip.key(kChest, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kHead, 0.3f, {-12.0f, 0.0f, 0.0f}).key(kHead, 1.0f, {0.0f, 0.0f, 0.0f});
    for (const Side& side : {kLeft, kRight}) {
        clip.key(side.upperArm, 0.0f, side.mirror({0.0f, 0.0f, 6.0f}));
        clip.key(side.upperArm, 0.3f, side.mirror({-20.0f, 0.0f, 55.0f}));
        clip.key(side.upperArm, 1.0f, side.mirror({0.0f, 0.0f, 6.0f}));
    }
    stride(clip, 0.3f, kLeft, kRight, 15.0f);
    stride(clip, 1.0f, kLeft, kRight, 0.0f);
    return clip.build();
}

// A blow to the face: the head snaps back and the arms fly up, then everything settles.
Clip hit() {
    ClipBuilder clip("hit");
    clip.key(kHead, 0.0f, {0.0f, 0.0f, 0.0f}).key(kHead, 0.25f, {-28.0f, 0.0f, 0.0f});
    clip.key(kHead, 1.0f, {0.0f, 0.0f, 0.0f});
    clip.key(kChest, 0.0f, {0.0f, 0.0f, 0.0f}).key(kChest, 0.25f, {-15.0f, 0.0f, 0.0f});
    clip.key(kChest, 1.0f, {0.0f, 0.0f, 0.0f});
    for (const Side& side : {kLeft, kRight}) {
        clip.key(side.upperArm, 0.0f, side.mirror({0.0f, 0.0f, 6.0f}));
        clip.key(side.upperArm, 0.25f, side.mirror({-25.0f, 0.0f, 30.0f}));
        clip.key(side.upperArm, 1.0f, side.mirror({0.0f, 0.0f, 6.0f}));
    }
    return clip.build();
}

}  // namespace

ClipSet makeHumanoidClips() {
    ClipSet clips;
    clips.add(idle());
    clips.add(walk());
    clips.add(punch("punch_right", kRight, kLeft));
    clips.add(punch("punch_left", kLeft, kRight));
    clips.add(pickup());
    clips.add(carry());
    clips.add(throwing());
    clips.add(carried());
    clips.add(thrown());
    clips.add(saved());
    clips.add(hit());
    return clips;
}

}  // namespace anim
