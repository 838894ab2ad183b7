/*
 * Feeds two fixed hand goals to an animator on each update, at full weight or none.
 */
#include "fighters/ik_snap.hpp"

#include "anim/animator.hpp"

void ikSnap::update() {
    anim::Animator* a = animator.get();
    if (!a) return;
    const float weight = useIK ? 1.0f : 0.0f;
    a->setIKPositionWeight(anim::Hand::Left, weight);
    a->setIKPositionWeight(anim::Hand::Right, weight);
    // The zero weights are already written by now, so clearing useIK lets go of the hands.
    if (!useIK) return;
    a->setIKPosition(anim::Hand::Left, leftHandPos);
    a->setIKPosition(anim::Hand::Right, rightHandPos);
}

void registerIkSnap(engine::Registry& registry) {
    registry.add<ikSnap>("ikSnap")
        .field("useIK", &ikSnap::useIK)
        .field("leftHandPos", &ikSnap::leftHandPos)
        .field("rightHandPos", &ikSnap::rightHandPos)
        .field("animator", &ikSnap::animator);
}
