/*
 * Moves an object towards `to` by speed times frame time; the frame after arrival only puts it
 * back at `from`.
 */
#include "arena/train_run.hpp"

#include "engine/device.hpp"
#include "engine/math.hpp"

void TrainRun::awake() {
    transform().setPosition(from);
}

void TrainRun::update() {
    const glm::vec3 here = transform().position();
    // The exact comparison relies on moveTowards returning `to` itself once a step covers the
    // remaining distance.
    if (here == to) {
        transform().setPosition(from);
        return;
    }
    transform().setPosition(engine::math::moveTowards(here, to, speed * device().time().deltaTime));
}

void registerTrainRun(engine::Registry& registry) {
    registry.add<TrainRun>("TrainRun")
        .field("from", &TrainRun::from)
        .field("to", &TrainRun::to)
        .field("speed", &TrainRun::speed);
}
