#pragma once

#include <array>

#include <glm/glm.hpp>

namespace ui {

// What game code asks of the pointers in a frame, whatever the UI did with them: pressed this
// frame, held, released this frame, and the last position (screen pixels, origin lower left).
// UiSystem clears the "this frame" flags at the start of its event pass, before the frame's
// update ticks, and then applies the input that arrived since, so a press reads as pressed
// during exactly one frame's update and late ticks. A press and a release that arrive before
// the same frame both read as happened (a quick tap is never lost). Ids outside
// 0..kMaxPointers-1 read as idle.
class PointerState {
  public:
    static constexpr int kMaxPointers = 10;
    static bool isValidId(int id) { return id >= 0 && id < kMaxPointers; }

    bool pressedThisFrame(int id = 0) const;
    bool held(int id = 0) const;
    bool releasedThisFrame(int id = 0) const;
    glm::vec2 position(int id = 0) const;

    // Driven by UiSystem; invalid ids are ignored.
    void beginFrame();
    void press(int id, glm::vec2 position);
    void move(int id, glm::vec2 position);
    void release(int id, glm::vec2 position);

  private:
    struct Slot {
        bool pressed = false;
        bool held = false;
        bool released = false;
        glm::vec2 position{0.0f};
    };
    const Slot* slot(int id) const;
    Slot* slot(int id);

    std::array<Slot, kMaxPointers> slots_{};
};

}  // namespace ui
