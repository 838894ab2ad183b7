#pragma once

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define DESKTOP_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define DESKTOP_TEST_LSAN 1
#endif
#endif

namespace desktop {

// The system's windowing and GL libraries keep a few one-time allocations (D-Bus, the Mesa
// driver and the shader compiler it starts on the first draw, unloaded before the leak report
// can name them) for the life of the process; the leak checker overlooks what is allocated
// while starting them and during the first frame.
class SystemStartUp {
  public:
#ifdef DESKTOP_TEST_LSAN
    SystemStartUp() {
        __lsan_disable();
    }
    ~SystemStartUp() {
        __lsan_enable();
    }
#else
    // Nothing to pause without the leak checker; a scope guard all the same, so that a
    // variable of this type never reads as unused.
    SystemStartUp() {}
    ~SystemStartUp() {}
#endif
    SystemStartUp(const SystemStartUp&) = delete;
    SystemStartUp& operator=(const SystemStartUp&) = delete;
};

}  // namespace desktop
