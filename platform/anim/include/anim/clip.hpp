#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "anim/pose.hpp"
#include "anim/skeleton.hpp"

namespace anim {

// A key of one bone's motion: its rotation relative to its rest rotation at a phase (0..1) of
// the clip. Clips are timed in phase, so the state that plays one decides its length in seconds.
struct RotationKey {
    float phase = 0.0f;
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct BoneTrack {
    int bone = 0;
    std::vector<RotationKey> keys;  // ascending phase, at least one
};

struct OffsetKey {
    float phase = 0.0f;
    glm::vec3 offset{0.0f};
};

// Keyframed motion of a skeleton. Between keys rotations are slerped and the root offset is
// interpolated linearly; before the first key and after the last the nearest key holds.
struct Clip {
    std::string name;
    std::vector<BoneTrack> tracks;
    std::vector<OffsetKey> rootKeys;  // ascending phase; empty keeps the root at rest

    // Writes the clip's pose at `phase` into `out`; bones without a track take their rest
    // rotation. `out` is resized to the skeleton.
    void sample(const Skeleton& skeleton, float phase, Pose& out) const;
};

// The clips of one skeleton, found by name.
class ClipSet {
  public:
    void add(Clip clip) { clips_.push_back(std::move(clip)); }
    int find(std::string_view name) const;  // -1 when absent
    const Clip& clip(int index) const { return clips_[static_cast<size_t>(index)]; }
    int size() const { return static_cast<int>(clips_.size()); }
    std::vector<std::string> names() const;

  private:
    std::vector<Clip> clips_;
};

}  // namespace anim
