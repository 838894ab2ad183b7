#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <spdlog/logger.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/component.hpp"
#include "engine/device_facts.hpp"
#include "engine/game_object.hpp"
#include "engine/random.hpp"
#include "engine/registry.hpp"
#include "engine/routine.hpp"
#include "engine/scenes.hpp"
#include "engine/status.hpp"
#include "engine/system.hpp"
#include "engine/time.hpp"

namespace engine {

class DataFiles;

struct DeviceSettings {
    std::string name = "device";
    std::filesystem::path dataDir = "data";  // scenes/, templates/, controllers/, text/
    std::optional<std::uint64_t> seed;       // the shared generator's seed; clock when empty
    std::shared_ptr<spdlog::logger> logger;  // a default stderr logger when empty
    DeviceFacts facts;                       // screen, memory, platform...
};

// One engine instance: one device of the game. Owns the scene objects, the clock, the shared
// random generator, the component registry, the engine layers (systems) and every piece of
// per-device state, which is how the game's "static" state stays per device: the game keeps
// such state in types reached through state<T>(), never in C++ statics, so several devices
// can run side by side in one process.
class Device {
  public:
    explicit Device(DeviceSettings settings = {});
    ~Device();
    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    const std::string& name() const { return name_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    spdlog::logger& log() const { return *logger_; }
    const std::shared_ptr<spdlog::logger>& logger() const { return logger_; }
    Registry& registry() { return registry_; }
    const Registry& registry() const { return registry_; }
    Scenes& scenes() { return *scenes_; }
    DeviceFacts& facts() { return facts_; }
    DataFiles& data() { return *data_; }

    // One frame of `unscaledDelta` seconds: physics steps, frame ticks, routines, late ticks,
    // deferred destruction and scene switches. See System for the order.
    void tick(float unscaledDelta);
    bool inFrame() const { return inFrame_; }
    // The application going to the background (true) or coming back (false), as the platform
    // reports it: every active, enabled component hears each change once (onApplicationPause).
    void setApplicationPaused(bool paused);
    bool applicationPaused() const { return applicationPaused_; }

    // Objects.
    GameObject& createObject(std::string name, Transform* parent = nullptr);
    // Creates an object from data/templates/NAME.json; nullptr (with a log line) when the
    // template is missing or bad.
    // With `active` false the new root starts inactive (its creation steps wait for
    // setActive(true)), so a caller can adjust it first.
    GameObject* instantiate(std::string_view templateName, const glm::vec3& position = glm::vec3(0),
                            const glm::quat& rotation = glm::quat(1, 0, 0, 0),
                            Transform* parent = nullptr, bool active = true);
    // Destruction is deferred to the end of the frame (or `delay` seconds of scaled time).
    void destroy(GameObject& object, float delay = 0.0f);
    void destroy(Component& component);
    void dontDestroyOnLoad(GameObject& object);
    bool survivesSceneLoads(const GameObject& object) const;

    // Lookups over live, active objects ("/A/B" is a path from a root object).
    GameObject* find(std::string_view nameOrPath) const;
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* findObjectOfType() const;
    template <class T>
    std::vector<T*> findObjectsOfType() const;
    std::vector<GameObject*> rootObjects() const;
    std::size_t objectCount() const { return objects_.size(); }

    // Per-device state: created on first use (from a Device& constructor when T has one).
    // A system is not state: state<T>() made one would never tick, so it is refused.
    template <class T>
    T& state();
    template <class T>
    T* findState() const;
    // Engine layers, ticked in the order they were added.
    template <class T, class... Args>
    T& addSystem(Args&&... args);
    template <class T>
    T* findSystem() const;

    // Routine and delayed-call machinery used by Component.
    RoutineId startRoutine(Component& owner, Routine routine);
    void stopRoutine(RoutineId id);
    void stopAllRoutines(const Component& owner);
    void invoke(Component& owner, std::string_view method, float delay, float repeat);
    void cancelInvoke(const Component& owner, std::optional<std::string_view> method);
    bool isInvoking(const Component& owner, std::string_view method) const;
    // Calls a registered method by name; false (with a log line) when the type has none.
    bool callMethod(Component& target, std::string_view method, const Value& argument = {});

    // Changes at every scene switch: what was made for one scene can tell it is stale.
    int currentSceneId() const { return sceneId_; }
    // Moves on whenever an object is made or one changes its parent: what was laid out against
    // the hierarchy still stands while it has not moved.
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void noteHierarchyChange() { ++hierarchyVersion_; }

  private:
    // Engine internals, for objects, components, scenes and the loader.
    friend class Component;
    friend class GameObject;
    friend class Scenes;
    friend class SceneLoader;
    void adopt(GameObject& object);  // runs the creation steps of a newly built subtree
    void componentAttached(Component& component);
    void refreshEnabled(Component& component);
    GameObject& newObject(std::string name);
    void destroyAllExceptSurvivors();
    void setCurrentSceneId(int id) { sceneId_ = id; }
    const std::vector<System*>& systems() const { return systems_; }

    struct RoutineEntry;
    struct InvokeEntry;
    struct TimedDestroy;
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void runInvokes();
    void runRoutines();
    void resume(RoutineEntry& entry);
    void runTimedDestroys();
    void flushDestroyed();
    void destroyNow(GameObject& object);
    void detachComponentNow(Component& component);
    void compactTickList();
    enum StepList : std::size_t { kFixedSteps, kFrameSteps, kLateSteps, kStepLists };
    void fileByFrameSteps(Component& component);
    template <class Step>
    void runStep(StepList list, Step step);
    void markSubtreeForDestruction(GameObject& object);

    std::string name_;
    std::shared_ptr<spdlog::logger> logger_;
    Time time_;
    DeviceFacts facts_;
    Random random_;
    Registry registry_;
    std::unique_ptr<DataFiles> data_;
    std::unique_ptr<Scenes> scenes_;
    bool inFrame_ = false;
    bool applicationPaused_ = false;
    float fixedAccumulator_ = 0.0f;
    int sceneId_ = 0;
    std::uint64_t hierarchyVersion_ = 0;

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<Component*> tickList_;  // every attached component, in creation order
    // The components whose type has the fixed, frame and late step, each in creation order.
    std::array<std::vector<Component*>, kStepLists> stepLists_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<Ref<Component>> pendingDetach_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    std::vector<InvokeEntry> invokes_;
    RoutineId nextRoutineId_ = 1;
    RoutineEntry* running_ = nullptr;
    bool tickListDirty_ = false;

    std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
    std::vector<System*> systems_;
    std::vector<std::type_index> stateOrder_;  // destroyed in reverse creation order
};

// ---- templates

template <class T>
T& Device::state() {
    static_assert(!std::is_base_of_v<System, T>, "systems are added with addSystem");
    auto it = states_.find(typeid(T));
    if (it != states_.end()) return *static_cast<T*>(it->second.get());
    std::shared_ptr<T> made;
    if constexpr (std::is_constructible_v<T, Device&>)
        made = std::make_shared<T>(*this);
    else
        made = std::make_shared<T>();
    T& ref = *made;
    states_.emplace(typeid(T), std::move(made));
    stateOrder_.push_back(typeid(T));
    return ref;
}

template <class T, class... Args>
T& Device::addSystem(Args&&... args) {
    static_assert(std::is_base_of_v<System, T>, "per-device state is reached with state<T>()");
    auto made = std::make_shared<T>(std::forward<Args>(args)...);
    T& ref = *made;
    states_[typeid(T)] = std::move(made);
    stateOrder_.push_back(typeid(T));
    systems_.push_back(&ref);
    return ref;
}

template <class T>
T* Device::findState() const {
    static_assert(!std::is_base_of_v<System, T>, "systems are found with findSystem");
    auto it = states_.find(typeid(T));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
T* Device::findSystem() const {
    static_assert(std::is_base_of_v<System, T>, "per-device state is found with findState");
    auto it = states_.find(typeid(T));
    return it == states_.end() ? nullptr : static_cast<T*>(it->second.get());
}

template <class T>
T* Device::findObjectOfType() const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->isBeingDestroyed())
            if (T* c = o->getComponent<T>()) return c;
    return nullptr;
}

template <class T>
std::vector<T*> Device::findObjectsOfType() const {
    std::vector<T*> found;
    for (const auto& o : objects_)
        if (o->activeInHierarchy() && !o->isBeingDestroyed())
            for (T* c : o->getComponents<T>()) found.push_back(c);
    return found;
}

}  // namespace engine
