#pragma once

#include <array>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>

#include "physics/ragdoll.hpp"

// A 15-bone standing humanoid, about 1.8 units tall with its feet at y = 0, in the usual muscle
// order: pelvis, left leg (3), right leg (3), spine, head, left arm (3), right arm (3).
namespace physics::testing {

inline RagdollDef humanoidRagdoll(const glm::vec3& at, int layer = 0) {
    struct Bone {
        int parent;
        glm::vec3 origin;  // relative to `at`
        glm::vec3 toEnd;   // the bone's extent; its capsule runs along it
        float radius;
        float mass;
    };
    const std::array<Bone, 15> bones{{
        {-1, {0.0f, 1.0f, 0.0f}, {0.0f, 0.15f, 0.0f}, 0.14f, 8.0f},     // 0 pelvis
        {0, {-0.12f, 0.95f, 0.0f}, {0.0f, -0.45f, 0.0f}, 0.08f, 4.0f},  // 1 left thigh
        {1, {-0.12f, 0.5f, 0.0f}, {0.0f, -0.42f, 0.0f}, 0.06f, 3.0f},   // 2 left calf
        {2, {-0.12f, 0.08f, 0.0f}, {0.0f, 0.0f, 0.18f}, 0.05f, 1.0f},   // 3 left foot
        {0, {0.12f, 0.95f, 0.0f}, {0.0f, -0.45f, 0.0f}, 0.08f, 4.0f},   // 4 right thigh
        {4, {0.12f, 0.5f, 0.0f}, {0.0f, -0.42f, 0.0f}, 0.06f, 3.0f},    // 5 right calf
        {5, {0.12f, 0.08f, 0.0f}, {0.0f, 0.0f, 0.18f}, 0.05f, 1.0f},    // 6 right foot
        {0, {0.0f, 1.15f, 0.0f}, {0.0f, 0.4f, 0.0f}, 0.15f, 12.0f},     // 7 spine
        {7, {0.0f, 1.58f, 0.0f}, {0.0f, 0.2f, 0.0f}, 0.11f, 3.0f},      // 8 head
        {7, {-0.2f, 1.5f, 0.0f}, {-0.28f, 0.0f, 0.0f}, 0.05f, 1.5f},    // 9 left upper arm
        {9, {-0.5f, 1.5f, 0.0f}, {-0.26f, 0.0f, 0.0f}, 0.045f, 1.0f},   // 10 left forearm
        {10, {-0.78f, 1.5f, 0.0f}, {-0.1f, 0.0f, 0.0f}, 0.04f, 0.5f},   // 11 left hand
        {7, {0.2f, 1.5f, 0.0f}, {0.28f, 0.0f, 0.0f}, 0.05f, 1.5f},      // 12 right upper arm
        {12, {0.5f, 1.5f, 0.0f}, {0.26f, 0.0f, 0.0f}, 0.045f, 1.0f},    // 13 right forearm
        {13, {0.78f, 1.5f, 0.0f}, {0.1f, 0.0f, 0.0f}, 0.04f, 0.5f},     // 14 right hand
    }};
    RagdollDef def;
    def.layer = layer;
    for (const Bone& b : bones) {
        BoneDef bone;
        bone.parent = b.parent;
        bone.rest.position = at + b.origin;
        const float length = glm::length(b.toEnd);
        // The capsule lies along the bone: turn the capsule's Y axis onto the bone's extent.
        const glm::quat along(glm::vec3{0.0f, 1.0f, 0.0f}, b.toEnd / length);
        bone.shape = CapsuleShape{b.radius, length};
        bone.shapeOffset = Pose{0.5f * b.toEnd, along};
        bone.jointRotation = along * glm::angleAxis(glm::half_pi<float>(), glm::vec3{0, 0, 1});
        bone.mass = b.mass;
        def.bones.push_back(bone);
    }
    return def;
}

}  // namespace physics::testing
