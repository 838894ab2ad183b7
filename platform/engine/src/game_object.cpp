/*
 * Holds an object's components and active state, and hands lifecycle work to the Device. Attaching
 * or activating ends in Device::refreshEnabled, which decides on awake, onEnable and onDisable.
 */
#include "engine/game_object.hpp"

#include "engine/device.hpp"

namespace engine {

GameObject::GameObject(Device& device, std::string name)
    : device_(device), name_(std::move(name)) {}

GameObject::~GameObject() = default;

// Layers run from 0 to 31; any other value is ignored and the old layer stays.
void GameObject::setLayer(int layer) {
    if (layer >= 0 && layer < 32) layer_ = layer;
}

Component& GameObject::attach(std::unique_ptr<Component> component) {
    // Owner and list entry must be in place before componentAttached, which may run awake at once.
    component->gameObject_ = this;
    Component& ref = *component;
    components_.push_back(std::move(component));
    forgetLookups();
    device_.componentAttached(ref);
    return ref;
}

const GameObject::Lookup* GameObject::rememberedLookup(const std::type_info& type) const {
    for (const Lookup& lookup : lookups_)
        if (lookup.type == &type) return &lookup;
    return nullptr;
}

// A small ring: when the slots are full, the oldest entry is overwritten.
void GameObject::rememberLookup(const std::type_info& type, void* found) const {
    lookups_[nextLookup_] = {&type, found};
    nextLookup_ = static_cast<std::uint8_t>((nextLookup_ + 1) % kRememberedLookups);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    refreshActiveInHierarchy();
}

// Recomputes the hierarchy flag of this subtree and runs enable/disable steps where it changed.
void GameObject::refreshActiveInHierarchy() {
    if (!awakened_) return;  // not yet adopted by the device: adoption computes the flags
    const Transform* parent = transform_.parent();
    const bool now = activeSelf_ && (!parent || parent->gameObject().activeInHierarchy_);
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        for (const auto& c : components_) device_.refreshEnabled(*c);
    }
    // Children are visited even when this flag did not change; each compares its own and stops at
    // objects not yet adopted.
    for (Transform* child : transform_.children()) child->gameObject().refreshActiveInHierarchy();
}

// Returns how many components had the method. Refs make the loop skip receivers that an earlier
// one removed.
int GameObject::sendMessage(std::string_view method, const Value& argument) {
    int received = 0;
    // Snapshot: a receiver may add components.
    std::vector<Ref<Component>> targets;
    for (const auto& c : components_) targets.emplace_back(c.get());
    for (const auto& t : targets) {
        Component* c = t.get();
        if (!c || c->isDetached()) continue;
        if (const MethodInfo* m = device_.registry().method(*c, method)) {
            (*m)(*c, argument);
            ++received;
        }
    }
    return received;
}

}  // namespace engine
