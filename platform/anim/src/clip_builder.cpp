/*
 * Collects rotation and root keys in any order and turns them into a clip whose keys are sorted by
 * phase, as sampling requires. build copies from the builder, which can therefore be extended and
 * built again.
 */
#include "anim/clip_builder.hpp"

#include <algorithm>

namespace anim {

// Applied to a vector, the turn about Z comes first, then X, then Y; another order gives other
// poses from the same angles.
glm::quat eulerDegrees(const glm::vec3& degrees) {
    const glm::vec3 r = glm::radians(degrees);
    return glm::angleAxis(r.y, glm::vec3(0.0f, 1.0f, 0.0f)) *
           glm::angleAxis(r.x, glm::vec3(1.0f, 0.0f, 0.0f)) *
           glm::angleAxis(r.z, glm::vec3(0.0f, 0.0f, 1.0f));
}

ClipBuilder& ClipBuilder::key(int bone, float phase, const glm::vec3& degrees) {
    tracks_[bone].push_back(RotationKey{phase, eulerDegrees(degrees)});
    return *this;
}

ClipBuilder& ClipBuilder::hold(int bone, std::initializer_list<float> phases,
                               const glm::vec3& degrees) {
    for (const float phase : phases) key(bone, phase, degrees);
    return *this;
}

ClipBuilder& ClipBuilder::root(float phase, const glm::vec3& offset) {
    rootKeys_.push_back(OffsetKey{phase, offset});
    return *this;
}

Clip ClipBuilder::build() const {
    const auto byPhase = [](const auto& a, const auto& b) { return a.phase < b.phase; };
    Clip clip;
    clip.name = name_;
    for (const auto& [bone, keys] : tracks_) {
        BoneTrack track{bone, keys};
        // Stable, so keys of equal phase keep the order they were added in and the later one wins
        // from that phase on.
        std::stable_sort(track.keys.begin(), track.keys.end(), byPhase);
        clip.tracks.push_back(std::move(track));
    }
    clip.rootKeys = rootKeys_;
    std::stable_sort(clip.rootKeys.begin(), clip.rootKeys.end(), byPhase);
    return clip;
}

}  // namespace anim
