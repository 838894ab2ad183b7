#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

// Vector and rotation helpers with the meaning game engines give them. Angles in these
// helpers are degrees; Euler angles apply Z, then X, then Y (roll, pitch, yaw), Y up,
// left-handed forward along +Z, as the scene data is written.
namespace engine::math {

constexpr float kPi = 3.14159265358979f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr glm::vec3 kForward{0.0f, 0.0f, 1.0f};
inline constexpr glm::vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr glm::vec3 kRight{1.0f, 0.0f, 0.0f};

glm::quat euler(const glm::vec3& degrees);
glm::vec3 eulerAngles(const glm::quat& q);  // each component in [0, 360)
glm::quat angleAxis(float degrees, const glm::vec3& axis);
float angle(const glm::quat& a, const glm::quat& b);         // degrees between two rotations
float angleBetween(const glm::vec3& a, const glm::vec3& b);  // degrees, 0..180

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDistance);
float moveTowards(float current, float target, float maxDelta);
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);  // t clamped to [0, 1]
glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t);   // t clamped to [0, 1]
float lerp(float a, float b, float t);                             // t clamped to [0, 1]
float clamp01(float v);

// Rotation whose forward is `forward` and whose up is as close to `up` as possible; identity
// for a zero forward.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = kUp);

}  // namespace engine::math
