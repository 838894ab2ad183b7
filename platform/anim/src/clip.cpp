/*
 * Samples keyframed clips into a pose and looks clips up by name. Sampling starts from the rest
 * pose and overwrites just the bones that have tracks, so the others stay at rest. Keys must be
 * sorted by phase, because segmentAt scans them forward.
 */
#include "anim/clip.hpp"

#include <cassert>

namespace anim {

namespace {

// Index of the last key at or before `phase` (0 when phase precedes every key) and the blend
// factor toward the key after it.
template <class Key>
std::pair<size_t, float> segmentAt(const std::vector<Key>& keys, float phase) {
    // With keys at 0, 0.5 and 1, phase 0.75 stops at index 1 with a factor of 0.5. Of several keys
    // sharing a phase the last one is taken, which gives a sudden step there.
    size_t i = 0;
    while (i + 1 < keys.size() && keys[i + 1].phase <= phase) ++i;
    if (i + 1 >= keys.size() || phase <= keys[i].phase) return {i, 0.0f};
    const float span = keys[i + 1].phase - keys[i].phase;
    return {i, span > 0.0f ? (phase - keys[i].phase) / span : 0.0f};
}

glm::quat sampleRotation(const std::vector<RotationKey>& keys, float phase) {
    const auto [i, t] = segmentAt(keys, phase);
    // Returning here also keeps keys[i + 1] from being read when i is the last key.
    if (t <= 0.0f) return keys[i].rotation;
    return glm::slerp(keys[i].rotation, keys[i + 1].rotation, t);
}

glm::vec3 sampleOffset(const std::vector<OffsetKey>& keys, float phase) {
    const auto [i, t] = segmentAt(keys, phase);
    if (t <= 0.0f) return keys[i].offset;
    return glm::mix(keys[i].offset, keys[i + 1].offset, t);
}

}  // namespace

void Clip::sample(const Skeleton& skeleton, float phase, Pose& out) const {
    out.setToRest(skeleton);
    for (const BoneTrack& track : tracks) {
        assert(!track.keys.empty());
        if (track.bone < 0 || track.bone >= skeleton.boneCount() || track.keys.empty()) continue;
        const size_t bone = static_cast<size_t>(track.bone);
        // Keys are relative to the rest rotation, so an identity key leaves the bone at rest.
        out.rotations[bone] =
            skeleton.bone(track.bone).restRotation * sampleRotation(track.keys, phase);
    }
    if (!rootKeys.empty()) out.rootOffset = sampleOffset(rootKeys, phase);
}

int ClipSet::find(std::string_view name) const {
    for (size_t i = 0; i < clips_.size(); ++i) {
        if (clips_[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

std::vector<std::string> ClipSet::names() const {
    std::vector<std::string> result;
    result.reserve(clips_.size());
    for (const Clip& clip : clips_) result.push_back(clip.name);
    return result;
}

}  // namespace anim
