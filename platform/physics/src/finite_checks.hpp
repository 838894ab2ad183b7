// Whether a vector or pose from outside holds only finite numbers: the world refuses the rest
// before it reaches Bullet.
#pragma once

#include <cmath>

#include <glm/vec3.hpp>

#include "physics/pose.hpp"

namespace physics {

inline bool isFinite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

inline bool isFinite(const Pose& p) {
    return isFinite(p.position) && std::isfinite(p.rotation.w) && std::isfinite(p.rotation.x) &&
           std::isfinite(p.rotation.y) && std::isfinite(p.rotation.z);
}

}  // namespace physics
