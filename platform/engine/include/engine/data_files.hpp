#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/status.hpp"

namespace engine {

class Registry;
struct TypeInfo;

// A checked component entry of a scene or template file.
struct ComponentDef {
    const TypeInfo* type = nullptr;
    nlohmann::json fields;  // the entry without "type"; every key is a field of the type
};

// A checked object entry: what to build, ready to instantiate without further failure.
struct ObjectDef {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 scale{1.0f};
    std::vector<ComponentDef> components;
    std::vector<ObjectDef> children;
    // A template's root: references inside it resolve among its own objects first.
    bool scope = false;
};

// The data folder of a device: scenes/NAME.json, templates/NAME.json, text/NAME.txt and any
// other JSON asset. Scene and template files are read, checked whole and cached; a bad file is
// refused with a message naming the file and the field, and kept as a fault of the data: a
// scene or template that was asked for and refused, or a fault another loader reported. A
// program that cannot run without its data reads faults() to stop with their causes.
class DataFiles {
  public:
    DataFiles(std::filesystem::path root, const Registry& registry);
    ~DataFiles();

    const std::filesystem::path& root() const { return root_; }

    // A scene: its root objects are the children of the returned (nameless) definition.
    std::shared_ptr<const ObjectDef> scene(std::string_view name, std::string& error);
    std::shared_ptr<const ObjectDef> templ(std::string_view name, std::string& error);
    bool hasScene(std::string_view name) const;
    bool hasTemplate(std::string_view name) const;
    // A text resource, data/text/NAME.txt.
    std::optional<std::string> text(std::string_view name) const;
    // Any JSON file under the data folder by relative path without extension
    // ("controllers/fighter"); nullopt with `error` set when missing or malformed.
    std::optional<nlohmann::json> json(std::string_view relative, std::string& error) const;

    // Each refusal once, in the order found ("templates/Fighter.json: root.layer: expected ...").
    const std::vector<std::string>& faults() const { return faults_; }
    // For loaders of the other kinds of data (controllers, materials, texts).
    void reportFault(std::string message);

    // Names of assets come from data files and the network: only plain names are accepted
    // (letters, digits, space, '-', '_', '.', no leading dot, '/' only between parts).
    static bool isSafeName(std::string_view name);

  private:
    std::shared_ptr<const ObjectDef> load(std::string_view folder, std::string_view name,
                                          bool isScene, std::string& error);

    std::filesystem::path root_;
    const Registry& registry_;
    std::shared_ptr<const ObjectDef> read(const std::string& key, bool isScene, std::string& error);

    std::map<std::string, std::shared_ptr<const ObjectDef>, std::less<>> cache_;
    std::map<std::string, std::string, std::less<>> refused_;  // key: why, so it is read once
    std::vector<std::string> faults_;
    std::vector<std::string> loading_;  // templates being read, to refuse cycles
};

}  // namespace engine
