/*
 * Timed endings for objects: SelfDestroy waits in a routine begun by start(), while the other
 * three are called back through the method names their invoke calls pass.
 */
#include "arena/self_removal.hpp"

#include "engine/device.hpp"

void SelfDestroy::start() {
    startRoutine(removeLater());
}

engine::Routine SelfDestroy::removeLater() {
    co_await engine::WaitForSeconds{delay};
    device().destroy(gameObject());
}

void effectDestroy::dst() {
    device().destroy(gameObject());
}

void killPopScript::dst() {
    device().destroy(gameObject());
}

void hitEffectDisable::dis() {
    gameObject().setActive(false);
}

void registerSelfRemoval(engine::Registry& registry) {
    registry.add<SelfDestroy>("SelfDestroy").field("delay", &SelfDestroy::delay);
    // The string is the one awake() hands to invoke, so the two have to change together.
    registry.add<effectDestroy>("effectDestroy").method("dst", &effectDestroy::dst);
    registry.add<killPopScript>("killPopScript")
        .field("text", &killPopScript::text)
        .method("dst", &killPopScript::dst);
    registry.add<hitEffectDisable>("hitEffectDisable").method("dis", &hitEffectDisable::dis);
}
