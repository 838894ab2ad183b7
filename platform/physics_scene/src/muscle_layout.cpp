/*
 * Turns a skeleton and its rest pose into one capsule per chosen bone, with its joint rotation,
 * volume and parent muscle. layoutMuscles checks the input, picks the bones and fills a
 * bone-to-muscle table. Both the capsule lengths and the parent search read that table, so it must
 * be complete before the first muscle is shaped. On failure the result is empty and the error text
 * says why.
 */
#include "muscle_layout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/gtx/quaternion.hpp>

namespace physics {
namespace {

// The humanoid's limbs by bone name (without the ".L" / ".R" side): their thickness, and where
// the last bone of a chain ends, in its own frame.
struct BoneLook {
    std::string_view name;
    float radius;
    glm::vec3 leafExtent;
};

constexpr std::array<BoneLook, 10> kLooks{{
    {"hips", 0.14f, {0.0f, 0.1f, 0.0f}},
    {"spine", 0.12f, {0.0f, 0.15f, 0.0f}},
    {"chest", 0.15f, {0.0f, 0.2f, 0.0f}},
    {"head", 0.11f, {0.0f, 0.22f, 0.0f}},
    {"upperArm", 0.05f, {0.0f, -0.25f, 0.0f}},
    {"forearm", 0.045f, {0.0f, -0.22f, 0.0f}},
    {"hand", 0.04f, {0.0f, -0.12f, 0.0f}},
    {"thigh", 0.08f, {0.0f, -0.4f, 0.0f}},
    {"shin", 0.06f, {0.0f, -0.4f, 0.0f}},
    {"foot", 0.05f, {0.0f, 0.0f, 0.16f}},
}};

// Cuts the name at its first dot, so "forearm.L" finds "forearm"; a name without a dot is compared
// whole. Case matters.
const BoneLook* lookOf(std::string_view boneName) {
    const std::string_view base = boneName.substr(0, boneName.find('.'));
    for (const BoneLook& look : kLooks) {
        if (look.name == base) return &look;
    }
    return nullptr;
}

// Looks only past the bone itself, so it relies on children having higher indices than their
// parent. That also makes the walk in endBone end, as the index rises at each step.
int firstChild(const anim::Skeleton& skeleton, int bone) {
    for (int i = bone + 1; i < skeleton.boneCount(); ++i) {
        if (skeleton.bone(i).parent == bone) return i;
    }
    return -1;
}

// The bone whose origin ends this muscle: the first named one down the chain of first
// children, else the bone's own first child; -1 for the end of a chain.
int endBone(const anim::Skeleton& skeleton, int bone, const std::vector<int>& muscleOfBone) {
    // In a chain a, b, c where only a and c are muscles, a reaches to c and covers b.
    for (int c = firstChild(skeleton, bone); c >= 0; c = firstChild(skeleton, c)) {
        if (muscleOfBone[static_cast<std::size_t>(c)] >= 0) return c;
    }
    return firstChild(skeleton, bone);
}

// The vector from the bone's origin to its far end, in the bone's own rest frame. With no child to
// end at, it falls back to the table, then to a short upright stub for a root.
glm::vec3 extentOf(const anim::Skeleton& skeleton, const anim::ModelPose& rest, int bone,
                   const std::vector<int>& muscleOfBone) {
    const auto at = static_cast<std::size_t>(bone);
    const glm::quat toBone = glm::inverse(rest.rotations[at]);
    if (const int end = endBone(skeleton, bone, muscleOfBone); end >= 0) {
        return toBone * (rest.positions[static_cast<std::size_t>(end)] - rest.positions[at]);
    }
    if (const BoneLook* look = lookOf(skeleton.bone(bone).name)) return look->leafExtent;
    const int parent = skeleton.bone(bone).parent;
    if (parent < 0) return {0.0f, 0.1f, 0.0f};
    // Carries on in the direction from the parent for half that distance: a bone 0.3 from its
    // parent gets an extent of 0.15.
    return 0.5f *
           (toBone * (rest.positions[at] - rest.positions[static_cast<std::size_t>(parent)]));
}

// X wins ties, so a zero vector gives X; Y wins a tie with Z alone.
CapsuleDirection dominantAxis(const glm::vec3& v) {
    const glm::vec3 a = glm::abs(v);
    if (a.x >= a.y && a.x >= a.z) return CapsuleDirection::X;
    return a.z > a.y ? CapsuleDirection::Z : CapsuleDirection::Y;
}

// Cylinder plus two half spheres. Radius 0.1 and height 0.4 leave a cylinder of 0.2, giving about
// 0.0105.
float capsuleVolume(float radius, float height) {
    const float cylinder = std::max(0.0f, height - 2.0f * radius);
    return glm::pi<float>() * radius * radius * (cylinder + 4.0f / 3.0f * radius);
}

MuscleLayout shapeMuscle(const anim::Skeleton& skeleton, const anim::ModelPose& rest, int bone,
                         const std::vector<int>& muscleOfBone) {
    MuscleLayout m;
    m.bone = bone;
    m.name = skeleton.bone(bone).name;
    const glm::vec3 extent = extentOf(skeleton, rest, bone, muscleOfBone);
    const float length = glm::length(extent);
    const BoneLook* look = lookOf(m.name);
    m.radius = look != nullptr ? look->radius : std::clamp(0.25f * length, 0.03f, 0.15f);
    // The height includes both caps, so it cannot be less than the diameter: radius 0.04 with
    // length 0.05 gives 0.08, a sphere.
    m.height = std::max(length, 2.0f * m.radius);
    m.center = 0.5f * extent;
    m.direction = dominantAxis(extent);
    m.volume = capsuleVolume(m.radius, m.height);
    // Turns the joint's X axis onto the bone's exact direction, which the capsule only follows to
    // the nearest axis. A near-zero extent has no direction to divide out, so the default rotation
    // stays.
    if (length > 1e-6f)
        m.jointRotation = glm::rotation(glm::vec3{1.0f, 0.0f, 0.0f}, extent / length);
    return m;
}

// The bones to make muscles of, or empty with `error` set.
std::vector<int> chosenBones(const anim::Skeleton& skeleton, const std::vector<std::string>& names,
                             std::string& error) {
    std::vector<int> bones;
    if (names.empty()) {
        for (int i = 0; i < skeleton.boneCount(); ++i) bones.push_back(i);
        return bones;
    }
    for (const std::string& name : names) {
        const int bone = skeleton.findBone(name);
        if (bone < 0) {
            error = "the skeleton has no bone '" + name + "'";
            return {};
        }
        // The table holds one muscle per bone, so a second entry would overwrite the first.
        if (std::find(bones.begin(), bones.end(), bone) != bones.end()) {
            error = "bone '" + name + "' is named twice";
            return {};
        }
        bones.push_back(bone);
    }
    return bones;
}

}  // namespace

std::vector<MuscleLayout> layoutMuscles(const anim::Skeleton& skeleton, const anim::ModelPose& rest,
                                        const std::vector<std::string>& names, std::string& error) {
    error.clear();
    if (skeleton.boneCount() == 0 ||
        rest.positions.size() != static_cast<std::size_t>(skeleton.boneCount()) ||
        rest.rotations.size() != rest.positions.size()) {
        error = "the skeleton has no bones or no rest pose";
        return {};
    }
    const std::vector<int> bones = chosenBones(skeleton, names, error);
    if (bones.empty()) return {};
    std::vector<int> muscleOfBone(static_cast<std::size_t>(skeleton.boneCount()), -1);
    for (std::size_t i = 0; i < bones.size(); ++i) {
        muscleOfBone[static_cast<std::size_t>(bones[i])] = static_cast<int>(i);
    }
    std::vector<MuscleLayout> muscles;
    for (std::size_t i = 0; i < bones.size(); ++i) {
        MuscleLayout m = shapeMuscle(skeleton, rest, bones[i], muscleOfBone);
        // Climbs past bones without a muscle to the nearest ancestor that has one.
        for (int a = skeleton.bone(bones[i]).parent; a >= 0; a = skeleton.bone(a).parent) {
            if (muscleOfBone[static_cast<std::size_t>(a)] >= 0) {
                m.parent = muscleOfBone[static_cast<std::size_t>(a)];
                break;
            }
        }
        // Muscle 0 must have no parent and every other muscle must have one, which rules out a
        // second root.
        if ((i == 0) != (m.parent < 0)) {
            error = "the first muscle must hold all the others ('" + m.name + "' does not fit)";
            return {};
        }
        // Keeps each parent's index below its child's, so the result can be worked through front
        // to back.
        if (m.parent >= static_cast<int>(i)) {
            error = "muscle '" + m.name + "' comes before its parent";
            return {};
        }
        muscles.push_back(std::move(m));
    }
    return muscles;
}

}  // namespace physics
