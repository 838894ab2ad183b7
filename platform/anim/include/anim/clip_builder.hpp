#pragma once

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "anim/clip.hpp"

namespace anim {

// Writes clips by hand: keys given as Euler angles in degrees (applied Z, then X, then Y) in any
// order; build() sorts them into tracks.
class ClipBuilder {
  public:
    explicit ClipBuilder(std::string name) : name_(std::move(name)) {}

    ClipBuilder& key(int bone, float phase, const glm::vec3& degrees);
    // The same key at several phases, for poses held across a clip.
    ClipBuilder& hold(int bone, std::initializer_list<float> phases, const glm::vec3& degrees);
    ClipBuilder& root(float phase, const glm::vec3& offset);
    Clip build() const;

  private:
    std::string name_;
    std::map<int, std::vector<RotationKey>> tracks_;
    std::vector<OffsetKey> rootKeys_;
};

glm::quat eulerDegrees(const glm::vec3& degrees);

}  // namespace anim
