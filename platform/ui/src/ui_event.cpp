#include "ui/ui_event.hpp"

#include "engine/device.hpp"

namespace ui {

void callBinding(const Binding& binding, const engine::Value& value,
                 const engine::GameObject& source) {
    engine::Device& device = source.device();
    engine::GameObject* target = binding.target.get();
    if (!target) {
        device.log().warn("The control '{}' calls '{}' on an object that is gone", source.name(),
                          binding.method);
        return;
    }
    for (const auto& component : target->components()) {
        if (component->isDetached()) continue;
        if (device.registry().method(*component, binding.method)) {
            device.callMethod(*component, binding.method, binding.argument.value_or(value));
            return;
        }
    }
    device.log().error("The control '{}' calls '{}', which no component of '{}' has",
                       source.name(), binding.method, target->name());
}

}  // namespace ui
