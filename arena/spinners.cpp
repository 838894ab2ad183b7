/*
 * Turns objects by a step scaled with the frame's time, and registers the four components whose
 * update() asks for it.
 */
#include "arena/spinners.hpp"

#include "engine/device.hpp"
#include "engine/math.hpp"

void spinLocally(engine::Component& spinner, const glm::vec3& axis, float degreesPerSecond) {
    engine::Transform& t = spinner.transform();
    const float degrees = degreesPerSecond * spinner.device().time().deltaTime;
    // Multiplying on the right makes the axis the object's own: -1000 degrees a second over 0.02 s
    // turns it -20 degrees.
    t.setLocalRotation(t.localRotation() * engine::math::angleAxis(degrees, axis));
}

void registerSpinners(engine::Registry& registry) {
    registry.add<Rotate>("Rotate");
    registry.add<Rotate1>("Rotate1");
    registry.add<Rotator>("Rotator").field("rotationSpeed", &Rotator::rotationSpeed);
    registry.add<spin>("spin").field("RotationSpeed", &spin::RotationSpeed);
}
