#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace anim {

// One bone at rest, placed in its parent's space. Model space has Y up, the character facing
// +Z and its right hand on the +X side.
struct Bone {
    std::string name;
    int parent = -1;  // -1 for the root; always a lower index than the bone itself
    glm::vec3 restPosition{0.0f};
    glm::quat restRotation{1.0f, 0.0f, 0.0f, 0.0f};
};

// A bone hierarchy, parents before children so one forward pass builds the model-space pose.
class Skeleton {
  public:
    explicit Skeleton(std::vector<Bone> bones);

    int boneCount() const { return static_cast<int>(bones_.size()); }
    const Bone& bone(int index) const { return bones_[static_cast<size_t>(index)]; }
    const std::vector<Bone>& bones() const { return bones_; }
    int findBone(std::string_view name) const;  // -1 when absent

  private:
    std::vector<Bone> bones_;
};

}  // namespace anim
