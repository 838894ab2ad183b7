#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/ref.hpp"
#include "engine/transform.hpp"
#include "engine/value.hpp"

namespace engine {

class Component;
class Device;

// A scene object: name, tag, layer, active flag, a Transform and its components. Created and
// destroyed only through its Device; components are owned by their object.
class GameObject : public Object {
  public:
    GameObject(Device& device, std::string name);
    ~GameObject() override;

    Device& device() const { return device_; }
    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer);  // 0..31

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);

    // Marked by the engine for deferred destruction; the object stays usable until then.
    bool isBeingDestroyed() const { return beingDestroyed_; }
    int sceneId() const { return sceneId_; }

    // Components. add<T> runs the creation and enable steps at once when the object is active.
    template <class T, class... Args>
    T& addComponent(Args&&... args);
    template <class T>
    T* getComponent() const;
    template <class T>
    std::vector<T*> getComponents() const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* getComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Calls the method registered under `method` on every live component of this object that
    // has one. Returns how many components received it.
    int sendMessage(std::string_view method, const Value& argument = {});

    // Visits this object and its descendants, parents before children, in child order.
    template <class F>
    void forEachInSubtree(const F& visit) {
        visit(*this);
        for (Transform* child : transform_.children()) child->gameObject().forEachInSubtree(visit);
    }

  private:
    friend class Device;
    friend class Transform;
    friend class SceneLoader;
    friend class Component;
    Component& attach(std::unique_ptr<Component> component);
    void refreshActiveInHierarchy();

    Device& device_;
    Transform transform_{*this};
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    int sceneId_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // set once the device adopts the object
    bool beingDestroyed_ = false;
    bool awakened_ = false;  // adopted by the device: creation steps have run
    bool survivesLoads_ = false;
    bool doomed_ = false;  // being freed in the current destruction pass
    std::vector<std::unique_ptr<Component>> components_;

    // The answers of the last few getComponent lookups, misses included: game code asks the
    // same objects for the same types many times a frame, and each fresh answer is a
    // dynamic_cast over every component. Forgotten whenever the components change.
    struct Lookup {
        const std::type_info* type = nullptr;
        void* found = nullptr;  // the T* the lookup of `type` answered
    };
    static constexpr std::size_t kRememberedLookups = 4;
    mutable std::array<Lookup, kRememberedLookups> lookups_{};
    mutable std::uint8_t nextLookup_ = 0;
    const Lookup* rememberedLookup(const std::type_info& type) const;
    void rememberLookup(const std::type_info& type, void* found) const;
    void forgetLookups() { lookups_ = {}; }
};

}  // namespace engine

#include "engine/component.hpp"

namespace engine {

template <class T, class... Args>
T& GameObject::addComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>);
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    component->setHandlesTriggerStay(kHandlesTriggerStay<T>);
    component->setFrameSteps(kFrameSteps<T>);
    return static_cast<T&>(attach(std::move(component)));
}

template <class T>
T* GameObject::getComponent() const {
    if (const Lookup* known = rememberedLookup(typeid(T))) return static_cast<T*>(known->found);
    T* found = nullptr;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDetached()) {
            found = t;
            break;
        }
    rememberLookup(typeid(T), found);
    return found;
}

template <class T>
std::vector<T*> GameObject::getComponents() const {
    std::vector<T*> found;
    for (const auto& c : components_)
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDetached()) found.push_back(t);
    return found;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* own = getComponent<T>()) return own;
    for (Transform* child : transform_.children())
        if (auto* t = child->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> found;
    if (!includeInactive && !activeInHierarchy_) return found;
    for (T* t : getComponents<T>()) found.push_back(t);
    for (Transform* child : transform_.children())
        for (T* t : child->gameObject().getComponentsInChildren<T>(includeInactive))
            found.push_back(t);
    return found;
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (auto* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

}  // namespace engine
