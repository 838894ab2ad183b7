#pragma once

#include "nav/nav_geometry.hpp"

namespace engine {
class Device;
}

namespace nav {

// What the walkable mesh of scene `sceneId` is built from: every active, enabled NavSurface and
// NavObstacle on an object of that scene, in world space, in object creation order (so the
// same scene file always gives the same input, and the same cache key). A surface whose
// triangle list names a vertex it does not have is left out with a log line.
NavInput gatherSceneGeometry(const engine::Device& device, int sceneId);

}  // namespace nav
