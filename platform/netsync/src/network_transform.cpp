/*
 * Writes the object's pose into the stream and, where another actor owns the object, eases it
 * toward the last pose received.
 */
#include "netsync/network_transform.hpp"

#include <cmath>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "netsync/network_view.hpp"

namespace netsync {

void NetworkTransform::onSerialize(net::StreamWriter& out) {
    out.setTransform({transform().position(), transform().rotation()});
}

void NetworkTransform::onDeserialize(net::StreamReader& in) {
    if (!in.transform()) return;
    targetPosition_ = in.transform()->position;
    targetRotation_ = in.transform()->rotation;
    // The first pose, also the first after a spell of local ownership, is taken at once instead of
    // gliding in from a stale place.
    if (!hasTarget_) transform().setPositionAndRotation(targetPosition_, targetRotation_);
    hasTarget_ = true;
}

void NetworkTransform::update() {
    if (!hasTarget_) return;
    auto* view = getComponent<NetworkView>();
    if (view && view->isMine()) {
        hasTarget_ = false;  // the owner moves its object itself
        return;
    }
    // The exponential makes the pace independent of frame rate: at smoothing 10, one 0.1 s frame
    // leaves e^-1, about 0.37, of the gap, and so do two of 0.05 s.
    const float t = 1.0f - std::exp(-smoothing * device().time().deltaTime);
    transform().setPosition(engine::math::lerp(transform().position(), targetPosition_, t));
    transform().setRotation(engine::math::slerp(transform().rotation(), targetRotation_, t));
}

}  // namespace netsync
