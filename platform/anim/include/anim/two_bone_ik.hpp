#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace anim {

// A limb of two bones in model space: root joint (shoulder), middle joint (elbow) and tip
// (hand), with the model-space rotations of the two bones that move.
struct TwoBoneChain {
    glm::vec3 root{0.0f};
    glm::vec3 mid{0.0f};
    glm::vec3 tip{0.0f};
    glm::quat rootRotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::quat midRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct TwoBoneSolution {
    glm::quat rootRotation;
    glm::quat midRotation;
};

// New model-space rotations of the two bones that put the tip on `target`, or as close as the
// limb reaches (fully stretched toward it). The middle joint bends in the plane of the limb's
// current bend; a straight limb bends toward `bendHint`. Bone lengths are kept.
TwoBoneSolution solveTwoBoneIk(const TwoBoneChain& chain, const glm::vec3& target,
                               const glm::vec3& bendHint);

}  // namespace anim
