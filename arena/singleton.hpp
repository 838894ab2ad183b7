#pragma once

#include "arena/base_mono.hpp"
#include "engine/device.hpp"
#include "engine/instance_slot.hpp"

// A component of which a device keeps one instance. The instance is remembered per device
// (an InstanceSlot); when it is empty or destroyed, the first active T of the loaded scenes
// takes its place.
template <class T>
class Singleton : public BaseMono {
  public:
    bool dontDestroy = false;  // data: the instance survives scene loads

    static T* ins(engine::Device& device) {
        if (!engine::InstanceSlot<T>::get(device))
            engine::InstanceSlot<T>::set(device, device.findObjectOfType<T>());
        return engine::InstanceSlot<T>::get(device);
    }
    static void setIns(engine::Device& device, T* instance) {
        engine::InstanceSlot<T>::set(device, instance);
    }

    // When two instances exist, the one found first stays and the others remove themselves.
    void awake() override {
        engine::Device& d = device();
        T* self = static_cast<T*>(this);
        T* current = ins(d);
        if (!current) {
            setIns(d, self);
            current = self;
        } else if (current != self) {
            d.destroy(gameObject());
        }
        if (current == self && dontDestroy)
            d.dontDestroyOnLoad(gameObject().transform().root().gameObject());
    }
};
