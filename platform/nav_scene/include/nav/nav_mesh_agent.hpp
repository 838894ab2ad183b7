#pragma once

#include <glm/vec3.hpp>

#include "engine/component.hpp"
#include "nav/checked_field.hpp"
#include "nav/crowd.hpp"

namespace engine {
class Registry;
}

namespace nav {

class NavigationSystem;

// An object that walks over its scene's walkable mesh. While the component is active and
// enabled its agent is in the scene's crowd: each frame, after the frame ticks, the navigation
// system steers it and moves the object there (height on the mesh plus baseOffset) and turns
// it toward its motion. Disabling the component or deactivating the object takes the agent out
// of the crowd, which forgets the destination; enabling it again puts the agent back where the
// object then stands. Moving the object by hand moves the agent with it (onto the nearest
// surface point, the destination kept); an object moved far from any surface leaves the mesh
// until warped back.
//
// Steering calls (setDestination, resetPath) answer false or do nothing while the agent is off
// the mesh; warp works for any agent in a crowd and is the way back on. Queries of an agent out
// of the crowd or off the mesh answer zero, false or the object's position. Setters refuse
// values out of range with a log line and keep the old value.
class NavMeshAgent : public engine::Component {
  public:
    // Data fields (scene and template data use these names).
    float speed() const { return speed_.value; }  // top speed, units per second
    void setSpeed(float speed);
    float angularSpeed() const { return angularSpeed_.value; }  // turning, degrees per second
    void setAngularSpeed(float degreesPerSecond);
    float acceleration() const { return acceleration_.value; }  // units per second squared
    void setAcceleration(float acceleration);
    float radius() const { return radius_.value; }
    void setRadius(float radius);
    float height() const { return height_.value; }
    void setHeight(float height);
    int avoidancePriority() const { return avoidancePriority_.value; }  // 0 most important..99
    void setAvoidancePriority(int priority);
    // Braking starts this far from the destination.
    float stoppingDistance() const { return stoppingDistance_.value; }
    void setStoppingDistance(float distance);
    // Height of the object's origin above the mesh surface.
    float baseOffset() const { return baseOffset_; }
    void setBaseOffset(float offset);
    // Steer clear of neighbours ahead of time (on by default); without, the agent only keeps
    // apart from them, which costs far less.
    bool obstacleAvoidance() const { return obstacleAvoidance_; }
    void setObstacleAvoidance(bool avoid);
    // Shortcut and replan the path on the way (on by default); without, the agent keeps to the
    // corners of the path it found, which is cheaper and serves short walks.
    bool optimizePath() const { return optimizePath_; }
    void setOptimizePath(bool optimize);
    // How far, in radii, the agent looks for the neighbours it keeps apart from (8 by default);
    // small followers in a crowd need only their close neighbours, and a short look is cheaper.
    float neighbourRange() const { return neighbourRange_.value; }
    void setNeighbourRange(float radii);
    // Detour's crowd by default; a follower walks after a point near it (a slot beside someone)
    // at a small part of the crowd's cost. See nav::Steering.
    Steering steering() const { return steering_; }
    void setSteering(Steering steering);
    bool updateRotation() const { return updateRotation_; }  // turn the object toward motion
    void setUpdateRotation(bool update) { updateRotation_ = update; }

    // Walks to the surface point nearest to `target`. False when the agent is off the mesh or
    // no surface is near the target.
    bool setDestination(glm::vec3 target);
    // The surface point being walked to; the agent's own position without a destination.
    glm::vec3 destination() const;
    bool hasPath() const;
    // Forgets the destination; the agent slows to a halt.
    void resetPath();
    // A stopped agent keeps its destination and brakes to a halt until resumed. The flag is
    // kept while the agent is out of the crowd and applies when it comes back.
    bool isStopped() const { return stopped_; }
    void setStopped(bool stopped);
    // Moves agent and object at once to the surface point nearest to `position`, at rest and
    // without a destination, stopped or not. False, with nothing moved, when the agent is not in
    // a crowd or no surface is near.
    bool warp(glm::vec3 position);

    bool isOnNavMesh() const;
    glm::vec3 velocity() const;
    // Along the path to the destination; 0 without one.
    float remainingDistance() const;

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    friend class NavigationSystem;
    friend void registerNavigationTypes(engine::Registry& registry);

    AgentParams params() const;
    void pushParams();
    Crowd* crowd() const;  // null while the agent is out of a crowd
    // Puts the object at `onMesh` (plus baseOffset) and remembers where it was put.
    void placeObject(glm::vec3 onMesh);
    glm::vec3 footPosition() const;  // the object's position less baseOffset

    Checked<float, NonNegative> speed_{3.5f};
    Checked<float, NonNegative> angularSpeed_{120.0f};
    Checked<float, NonNegative> acceleration_{8.0f};
    Checked<float, Positive> radius_{0.5f};
    Checked<float, Positive> height_{2.0f};
    Checked<int, PriorityRange> avoidancePriority_{kDefaultAvoidancePriority};
    Checked<float, NonNegative> stoppingDistance_{0.0f};
    Checked<float, Positive> neighbourRange_{AgentParams{}.neighbourRange};
    float baseOffset_ = 0.0f;
    bool updateRotation_ = true;
    bool obstacleAvoidance_ = true;
    bool optimizePath_ = true;
    Steering steering_ = Steering::crowd;

    bool stopped_ = false;
    NavigationSystem* system_ = nullptr;  // the device's; it outlives every object
    AgentId id_;                          // null while out of a crowd
    glm::vec3 placed_{0.0f};              // where the system last put the object
};

}  // namespace nav
