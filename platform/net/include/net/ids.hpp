#pragma once

#include <cstdint>

namespace net {

// A member's number within its room: 1 for the first member, never reused in that room.
using ActorNumber = std::int32_t;

// A networked view: owner actor * kViewsPerActor + n with 1 <= n < kViewsPerActor. Ids below
// kViewsPerActor belong to the scene and are owned by the room's master client.
using ViewId = std::int32_t;

constexpr ActorNumber kNoActor = 0;
constexpr ViewId kNoView = 0;
constexpr std::int32_t kViewsPerActor = 1000;
constexpr ActorNumber kMaxActor = 2'000'000;  // keeps view ids inside 32 bits

constexpr ActorNumber actorOfView(ViewId view) {
    return view / kViewsPerActor;
}
constexpr bool isSceneView(ViewId view) {
    return view > 0 && view < kViewsPerActor;
}
constexpr bool isValidViewId(ViewId view) {
    return view > 0 && view % kViewsPerActor != 0 && actorOfView(view) <= kMaxActor;
}

}  // namespace net
