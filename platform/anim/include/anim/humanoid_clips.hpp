#pragma once

#include "anim/clip.hpp"

// The hand-keyed motion of the humanoid skeleton, one clip per animator state of the fighter
// and the minion: "idle", "walk", "punch_right", "punch_left", "pickup", "carry", "throw",
// "carried", "thrown" (getting up), "saved" and "hit".
namespace anim {

ClipSet makeHumanoidClips();

}  // namespace anim
