/*
 * Carries out a control event's binding by finding the component on the target object that has the
 * named method and asking the device to call it. The receiver is looked up afresh each time rather
 * than stored, so components may come and go between calls. A missing target or method is logged
 * with the control's name and does not stop the caller.
 */
#include "ui/ui_event.hpp"

#include "engine/device.hpp"

namespace ui {
namespace {

// The first live component of the target whose type registered the method.
engine::Component* boundComponent(const Binding& binding) {
    engine::GameObject* target = binding.target.get();
    if (!target) return nullptr;
    const engine::Registry& registry = target->device().registry();
    // Components are tried in the object's order, so when two of them have the method only the
    // first is called.
    for (const auto& component : target->components())
        if (!component->isDetached() && registry.method(*component, binding.method))
            return component.get();
    return nullptr;
}

}  // namespace

void callBinding(const Binding& binding, const engine::Value& value,
                 const engine::GameObject& source) {
    engine::Device& device = source.device();
    // Tested on its own, ahead of the lookup, because boundComponent returns null for a missing
    // target too, and the later message needs the target's name.
    if (!binding.target) {
        device.log().warn("The control '{}' calls '{}' on an object that is gone", source.name(),
                          binding.method);
        return;
    }
    engine::Component* receiver = boundComponent(binding);
    if (!receiver) {
        device.log().error("The control '{}' calls '{}', which no component of '{}' has",
                           source.name(), binding.method, binding.target->name());
        return;
    }
    // An argument fixed in the binding wins over the event's value: a slider moved to 0.4 whose
    // binding has the argument 5 calls the method with 5.
    device.callMethod(*receiver, binding.method, binding.argument.value_or(value));
}

bool isBound(const Binding& binding) {
    return boundComponent(binding) != nullptr;
}

void reportIfUnbound(const Binding& binding, const engine::GameObject& source) {
    // A missing target is passed over in silence here; callBinding warns about it if the event
    // fires.
    if (!binding.target || isBound(binding)) return;
    source.device().log().error("The control '{}' calls '{}', which no component of '{}' has",
                                source.name(), binding.method, binding.target->name());
}

}  // namespace ui
