#pragma once

#include "engine/device.hpp"
#include "engine/ref.hpp"

namespace engine {

// The one instance of T a device remembers, through which components find each other (the
// match manager, the loading overlay, the local fighter...): one slot per device and type, so
// devices side by side keep their own. It reads empty once the instance's object is gone.
template <class T>
class InstanceSlot {
  public:
    static T* get(Device& device) { return slot(device).get(); }
    static void set(Device& device, T* instance) { slot(device) = instance; }
    // Empties the slot when it holds `instance`, one that is going away.
    static void release(Device& device, const T* instance) {
        if (slot(device).get() == instance) slot(device) = nullptr;
    }

  private:
    struct Held {
        Ref<T> instance;
    };
    static Ref<T>& slot(Device& device) { return device.state<Held>().instance; }
};

}  // namespace engine
