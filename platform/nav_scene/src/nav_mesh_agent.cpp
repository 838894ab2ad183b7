/*
 * Lets game code steer one object through the navigation system's crowd. Settings live in the
 * component, so they can change at any time: a change is pushed if the agent is in a crowd, and
 * otherwise waits until params() is read on joining. The NavigationSystem hands out `id_`, and
 * crowd() turns it into the pointer that the movement calls test before forwarding. Enabling and
 * disabling attach and detach the agent, which works only once awake has found the system.
 */
#include "nav/nav_mesh_agent.hpp"

#include <cmath>

#include "engine/device.hpp"
#include "engine/math.hpp"
#include "nav/navigation_system.hpp"

namespace nav {

namespace {

// True when the value changed. Game code sets speeds and radii every frame, mostly to the
// value they already have; such calls cost nothing.
template <class T, class Rule>
bool assignChecked(Checked<T, Rule>& field, T value, const NavMeshAgent& agent, const char* name) {
    // Equality is tested before the rule, so repeating the present value neither logs nor pushes.
    // NaN equals nothing and therefore reaches the rule.
    if (field.value == value) return false;
    if (!Rule::accepts(value)) {
        agent.device().log().error("NavMeshAgent on '{}': {} {} refused (expected {})",
                                   agent.gameObject().name(), name, value, Rule::expected);
        return false;
    }
    field.value = value;
    return true;
}

}  // namespace

void NavMeshAgent::setSpeed(float speed) {
    if (assignChecked(speed_, speed, *this, "speed")) pushParams();
}

// Nothing is pushed: params() does not carry the turning speed, which placeObjects reads from the
// agent each frame.
void NavMeshAgent::setAngularSpeed(float degreesPerSecond) {
    assignChecked(angularSpeed_, degreesPerSecond, *this, "angularSpeed");
}

void NavMeshAgent::setAcceleration(float acceleration) {
    if (assignChecked(acceleration_, acceleration, *this, "acceleration")) pushParams();
}

void NavMeshAgent::setRadius(float radius) {
    if (assignChecked(radius_, radius, *this, "radius")) pushParams();
}

void NavMeshAgent::setHeight(float height) {
    if (assignChecked(height_, height, *this, "height")) pushParams();
}

void NavMeshAgent::setAvoidancePriority(int priority) {
    if (assignChecked(avoidancePriority_, priority, *this, "avoidancePriority")) pushParams();
}

void NavMeshAgent::setStoppingDistance(float distance) {
    if (assignChecked(stoppingDistance_, distance, *this, "stoppingDistance")) pushParams();
}

void NavMeshAgent::setNeighbourRange(float radii) {
    if (assignChecked(neighbourRange_, radii, *this, "neighbourRange")) pushParams();
}

void NavMeshAgent::setObstacleAvoidance(bool avoid) {
    if (obstacleAvoidance_ == avoid) return;
    obstacleAvoidance_ = avoid;
    pushParams();
}

void NavMeshAgent::setOptimizePath(bool optimize) {
    if (optimizePath_ == optimize) return;
    optimizePath_ = optimize;
    pushParams();
}

void NavMeshAgent::setSteering(Steering steering) {
    if (steering_ == steering) return;
    steering_ = steering;
    pushParams();
}

void NavMeshAgent::setBaseOffset(float offset) {
    if (!std::isfinite(offset)) {
        device().log().error("NavMeshAgent on '{}': baseOffset {} refused", gameObject().name(),
                             offset);
        return;
    }
    // The crowd works with foot positions, so a new offset shows when the object is next placed.
    // By itself it does not count as a move by hand, since the transform is untouched.
    baseOffset_ = offset;
}

// A target given while the agent has no crowd is not kept: the call returns false and has to be
// repeated after joining.
bool NavMeshAgent::setDestination(glm::vec3 target) {
    Crowd* agents = crowd();
    return agents != nullptr && succeeded(agents->setDestination(id_, target));
}

glm::vec3 NavMeshAgent::destination() const {
    const Crowd* agents = crowd();
    return agents != nullptr ? agents->destination(id_) : footPosition();
}

bool NavMeshAgent::hasPath() const {
    const Crowd* agents = crowd();
    return agents != nullptr && agents->hasDestination(id_);
}

void NavMeshAgent::resetPath() {
    if (Crowd* agents = crowd()) agents->resetPath(id_);
}

void NavMeshAgent::setStopped(bool stopped) {
    // Stored even without a crowd, so that join can pass the stop on to the next one.
    stopped_ = stopped;
    if (Crowd* agents = crowd()) agents->setStopped(id_, stopped);
}

bool NavMeshAgent::warp(glm::vec3 position) {
    Crowd* agents = crowd();
    if (agents == nullptr || agents->warp(id_, position) != NavStatus::ok) return false;
    // Uses the crowd's own position, so that object and crowd agree, and records it in `placed_`,
    // so that followMovesByHand does not take the jump for a move by hand.
    placeObject(agents->position(id_));
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    const Crowd* agents = crowd();
    return agents != nullptr && agents->isOnMesh(id_);
}

glm::vec3 NavMeshAgent::velocity() const {
    const Crowd* agents = crowd();
    return agents != nullptr ? agents->velocity(id_) : glm::vec3(0.0f);
}

// Zero is also the answer without a crowd, so a test for arrival needs isOnNavMesh() as well.
float NavMeshAgent::remainingDistance() const {
    const Crowd* agents = crowd();
    return agents != nullptr ? agents->remainingDistance(id_) : 0.0f;
}

void NavMeshAgent::awake() {
    system_ = device().findSystem<NavigationSystem>();
    if (system_ == nullptr) {
        device().log().error("NavMeshAgent on '{}': the device has no navigation layer",
                             gameObject().name());
    }
}

void NavMeshAgent::onEnable() {
    if (system_ != nullptr) system_->attach(*this);
}

void NavMeshAgent::onDisable() {
    if (system_ != nullptr) system_->detach(*this);
}

AgentParams NavMeshAgent::params() const {
    AgentParams params;
    params.speed = speed_.value;
    params.radius = radius_.value;
    params.height = height_.value;
    params.acceleration = acceleration_.value;
    params.avoidancePriority = avoidancePriority_.value;
    params.stoppingDistance = stoppingDistance_.value;
    params.obstacleAvoidance = obstacleAvoidance_;
    params.optimizePath = optimizePath_;
    params.neighbourRange = neighbourRange_.value;
    params.steering = steering_;
    return params;
}

void NavMeshAgent::pushParams() {
    if (Crowd* agents = crowd()) agents->setParams(id_, params());
}

Crowd* NavMeshAgent::crowd() const {
    // The id is null until join succeeds and again after dropCrowd or detach, so an id from an old
    // crowd is not used on a new one.
    if (system_ == nullptr || id_.isNull()) return nullptr;
    return system_->crowd();
}

void NavMeshAgent::placeObject(glm::vec3 onMesh) {
    transform().setPosition(onMesh + baseOffset_ * engine::math::kUp);
    placed_ = transform().position();
}

// Inverse of placeObject: with an offset of 0.5, an object at height 2.5 has its feet at 2.
glm::vec3 NavMeshAgent::footPosition() const {
    return transform().position() - baseOffset_ * engine::math::kUp;
}

}  // namespace nav
