#include "anim/two_bone_ik.hpp"

#include <algorithm>
#include <cmath>

namespace anim {

namespace {

constexpr float kTiny = 1e-6f;

// The part of `v` at right angles to the unit vector `axis`.
glm::vec3 perpendicular(const glm::vec3& v, const glm::vec3& axis) {
    return v - axis * glm::dot(v, axis);
}

// Any unit vector at right angles to the unit vector `axis`.
glm::vec3 anyPerpendicular(const glm::vec3& axis) {
    const glm::vec3 other = std::abs(axis.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
    return glm::normalize(glm::cross(axis, other));
}

// Rotation turning direction `from` onto direction `to` (neither needs to be unit length).
glm::quat turn(const glm::vec3& from, const glm::vec3& to) {
    const float a = glm::length(from);
    const float b = glm::length(to);
    if (a < kTiny || b < kTiny) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::vec3 u = from / a;
    const glm::vec3 v = to / b;
    const float cosine = glm::dot(u, v);
    if (cosine < -0.99999f) return glm::angleAxis(3.14159265f, anyPerpendicular(u));
    // Half-way quaternion: (1 + cos, sin * axis) normalised.
    const glm::vec3 axis = glm::cross(u, v);
    return glm::normalize(glm::quat(1.0f + cosine, axis.x, axis.y, axis.z));
}

// The unit direction in which the middle joint leaves the root-to-target line.
glm::vec3 bendDirection(const TwoBoneChain& chain, const glm::vec3& reach,
                        const glm::vec3& bendHint) {
    const glm::vec3 current = perpendicular(chain.mid - chain.root, reach);
    if (glm::length(current) > 1e-4f) return glm::normalize(current);
    const glm::vec3 hinted = perpendicular(bendHint, reach);
    if (glm::length(hinted) > 1e-4f) return glm::normalize(hinted);
    return anyPerpendicular(reach);
}

}  // namespace

TwoBoneSolution solveTwoBoneIk(const TwoBoneChain& chain, const glm::vec3& target,
                               const glm::vec3& bendHint) {
    const float upper = glm::length(chain.mid - chain.root);
    const float lower = glm::length(chain.tip - chain.mid);
    glm::vec3 toTarget = target - chain.root;
    if (glm::length(toTarget) < kTiny) toTarget = chain.tip - chain.root;
    if (glm::length(toTarget) < kTiny || upper < kTiny || lower < kTiny) {
        return {chain.rootRotation, chain.midRotation};
    }
    const glm::vec3 reach = glm::normalize(toTarget);
    // Stay a hair short of full stretch and of full fold, where the bend plane is undefined.
    const float span = std::clamp(glm::length(toTarget), std::abs(upper - lower) + 1e-4f,
                                  (upper + lower) * 0.9999f);
    const float cosRoot = std::clamp(
        (upper * upper + span * span - lower * lower) / (2.0f * upper * span), -1.0f, 1.0f);
    const float sinRoot = std::sqrt(1.0f - cosRoot * cosRoot);
    const glm::vec3 bend = bendDirection(chain, reach, bendHint);
    const glm::vec3 mid = chain.root + upper * (cosRoot * reach + sinRoot * bend);
    const glm::vec3 tip = chain.root + span * reach;

    const glm::quat rootTurn = turn(chain.mid - chain.root, mid - chain.root);
    const glm::vec3 tipAfterRootTurn = mid + rootTurn * (chain.tip - chain.mid);
    const glm::quat midTurn = turn(tipAfterRootTurn - mid, tip - mid);
    return {glm::normalize(rootTurn * chain.rootRotation),
            glm::normalize(midTurn * rootTurn * chain.midRotation)};
}

}  // namespace anim
