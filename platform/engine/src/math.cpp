/*
 * Builds and decomposes rotations and steps or blends values, with angles in degrees at the
 * interface and radians towards glm. euler and eulerAngles are a pair and must keep the same axis
 * order. rotateTowards takes its total from angle, and the blends share clamp01 to hold t within 0
 * and 1.
 */
#include "engine/math.hpp"

#include <algorithm>
#include <cmath>

namespace engine::math {

glm::quat euler(const glm::vec3& d) {
    const glm::quat qx = glm::angleAxis(d.x * kDeg2Rad, kRight);
    const glm::quat qy = glm::angleAxis(d.y * kDeg2Rad, kUp);
    const glm::quat qz = glm::angleAxis(d.z * kDeg2Rad, kForward);
    // Read right to left: a vector turns about z first, then x, then y.
    return glm::normalize(qy * qx * qz);
}

namespace {
float wrap360(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    if (w < 0.0f) w += 360.0f;
    // Adding 360 to a tiny negative such as -1e-8 rounds to 360.0f, so values this close to a full
    // turn become 0.
    if (w >= 360.0f - 1e-4f) w = 0.0f;
    return w;
}
}  // namespace

glm::vec3 eulerAngles(const glm::quat& q) {
    const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto r = [&](int row, int col) { return m[col][row]; };
    const float sx = std::clamp(-r(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(r(0, 2), r(2, 2));
        z = std::atan2(r(1, 0), r(1, 1));
    } else {
        // With x at 90 or 270 degrees, y and z turn about the same axis and cannot be told apart,
        // so z is set to 0 and y carries the whole turn.
        y = std::atan2(-r(2, 0), r(0, 0));
        z = 0.0f;
    }
    return {wrap360(x * kRad2Deg), wrap360(y * kRad2Deg), wrap360(z * kRad2Deg)};
}

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

float angle(const glm::quat& a, const glm::quat& b) {
    // q and -q are the same rotation, hence the absolute value. The cutoff below reads differences
    // under about 0.16 degrees as 0, which makes rotateTowards land on its target.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

float angleBetween(const glm::vec3& a, const glm::vec3& b) {
    const float denom = std::sqrt(glm::dot(a, a) * glm::dot(b, b));
    if (denom < 1e-15f) return 0.0f;
    return std::acos(std::clamp(glm::dot(a, b) / denom, -1.0f, 1.0f)) * kRad2Deg;
}

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance) {
    const glm::vec3 delta = target - current;
    const float distance = glm::length(delta);
    if (distance <= maxDistance || distance == 0.0f) return target;
    return current + delta / distance * maxDistance;
}

float moveTowards(float current, float target, float maxDelta) {
    if (std::abs(target - current) <= maxDelta) return target;
    return current + (target > current ? maxDelta : -maxDelta);
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float total = angle(from, to);
    if (total == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / total));
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::slerp(a, b, clamp01(t));
}

glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (glm::dot(forward, forward) < 1e-12f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = glm::normalize(forward);
    glm::vec3 r = glm::cross(up, f);
    // An up parallel to f gives a zero cross product, which cannot be normalized, so another axis
    // stands in: kForward when f is nearly vertical, else kUp.
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.9f ? kUp : kForward, f);
    r = glm::normalize(r);
    const glm::vec3 u = glm::cross(f, r);
    return glm::normalize(glm::quat_cast(glm::mat3(r, u, f)));
}

}  // namespace engine::math
