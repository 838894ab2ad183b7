#pragma once

#include "physics/ids.hpp"
#include "physics/pose.hpp"

namespace physics {

// A ball joint with a swing cone and a twist range. It acts while both of its bodies are dynamic
// and enabled; the colliders of two jointed bodies never touch each other.
struct JointDef {
    BodyId parent;
    BodyId child;
    // The joint's world frame with both bodies at their current poses; its local X axis is the
    // twist axis, swings turn about its Z (span 1) and Y (span 2) axes.
    Pose frame;
    float swingSpan1 = 0.5f;  // radians
    float swingSpan2 = 0.5f;  // radians
    float twistSpan = 0.5f;   // radians
};

}  // namespace physics
