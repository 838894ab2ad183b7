#include "engine/component.hpp"

#include "engine/device.hpp"

namespace engine {

Transform& Component::transform() const {
    return gameObject_->transform();
}
Device& Component::device() const {
    return gameObject_->device();
}

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    device().refreshEnabled(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !detached_ && gameObject_->activeInHierarchy();
}

RoutineId Component::startRoutine(Routine routine) {
    return device().startRoutine(*this, std::move(routine));
}
void Component::stopRoutine(RoutineId id) {
    device().stopRoutine(id);
}
void Component::stopAllRoutines() {
    device().stopAllRoutines(*this);
}

void Component::invoke(std::string_view method, float delaySeconds) {
    device().invoke(*this, method, delaySeconds, -1.0f);
}
void Component::invokeRepeating(std::string_view method, float delaySeconds, float repeatSeconds) {
    device().invoke(*this, method, delaySeconds, repeatSeconds);
}
void Component::cancelInvoke(std::string_view method) {
    device().cancelInvoke(*this, method);
}
void Component::cancelInvoke() {
    device().cancelInvoke(*this, std::nullopt);
}
bool Component::isInvoking(std::string_view method) const {
    return device().isInvoking(*this, method);
}

}  // namespace engine
