#pragma once

#include <vector>

#include "engine/data_files.hpp"
#include "engine/device.hpp"

namespace engine {

// Builds live objects from checked definitions. Building cannot fail: every check ran when
// the file was read. Fields are applied once all objects of the file exist, then the device
// runs the creation steps of the new objects.
class SceneLoader {
  public:
    explicit SceneLoader(Device& device) : device_(device) {}

    // One object tree (a template instance).
    GameObject& build(const ObjectDef& def, Transform* parent, bool active,
                      const glm::vec3& position, const glm::quat& rotation);
    // The root objects of a scene.
    void buildScene(const ObjectDef& scene);

  private:
    struct Built;
    GameObject& create(const ObjectDef& def, Transform* parent, std::vector<Built>& built);
    void applyFields(std::vector<Built>& built, const std::vector<GameObject*>& scopeRoots);

    Device& device_;
};

}  // namespace engine
