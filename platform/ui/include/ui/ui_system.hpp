#pragma once

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ref.hpp"
#include "engine/system.hpp"
#include "ui/pointer.hpp"
#include "ui/pointer_state.hpp"

namespace engine {
class Component;
class Device;
}  // namespace engine

namespace ui {

class Canvas;
class Graphic;
class InputField;

// The UI layer of a device. Input from the platform (pointers, keyboard) is queued as it
// arrives and delivered in the UI event pass at the start of the next frame (beforeUpdate),
// after a layout pass: each pointer down goes to the topmost control under the pointer, and
// that control then receives the pointer's drags and its up. Root canvases are stacked by
// sort order (then by the order they were enabled); inside a canvas, children draw over their
// parent and later siblings over earlier ones. A second layout pass after the late ticks
// leaves every Transform placed for drawing.
//
// All calls on the device's main thread. Input calls may come at any time between or during
// frames; positions are screen pixels with the origin at the lower left.
class UiSystem : public engine::System {
  public:
    static constexpr std::size_t kMaxQueuedEvents = 1024;  // per frame; more is dropped

    explicit UiSystem(engine::Device& device);

    // Platform input. Ids outside 0..PointerState::kMaxPointers-1 and events beyond the
    // queue's bound are dropped with a log line.
    void pointerDown(int id, glm::vec2 position);
    void pointerMove(int id, glm::vec2 position);
    void pointerUp(int id, glm::vec2 position);
    void typeText(std::string text);
    void pressBackspace();
    void pressSubmit();

    // The pointers as game code reads them this frame.
    const PointerState& pointers() const { return pointers_; }

    // The topmost graphic catching touches at a screen point, nullptr when none.
    Graphic* hitTest(glm::vec2 screen) const;
    // Every active, enabled graphic of the enabled root canvases, back to front.
    std::vector<Graphic*> graphicsInDrawOrder() const;
    // Root canvases, back to front.
    std::vector<Canvas*> canvasesInOrder() const;
    // Fits the root canvases to the screen and places every element's Transform.
    void layout();

    // Keyboard focus: at most one input field. Focusing another field, or a pointer down
    // anywhere else, ends the current edit (its onEndEdit runs).
    InputField* focusedInputField() const { return focused_.get(); }
    void focus(InputField& field);
    void clearFocus();
    void dropFocus(InputField& field);  // without an end event (the field went away)

    // Canvases enter and leave the stack as they are enabled and disabled.
    void addCanvas(Canvas& canvas);
    void removeCanvas(Canvas& canvas);

    void beforeUpdate() override;
    void afterLateUpdate() override;

    enum class InputKind { Down, Move, Up, Text, Backspace, Submit };
    struct InputEvent {
        InputKind kind;
        int pointer = 0;
        glm::vec2 position{0.0f};
        std::string text;
    };
    // The input queued for the next frame's event pass, in arrival order (what a recording
    // of the player's input keeps).
    const std::vector<InputEvent>& queuedInput() const { return queue_; }

  private:
    struct Press {
        bool active = false;
        engine::Ref<engine::Component> handler;
        glm::vec2 pressPosition{0.0f};
        glm::vec2 lastPosition{0.0f};
    };

    void enqueue(InputEvent event);
    void deliver(const InputEvent& event);
    void deliverDown(int id, glm::vec2 position);
    void deliverMove(int id, glm::vec2 position);
    void finishPress(int id, glm::vec2 position, bool allowClick);
    void deliverKey(const InputEvent& event);
    engine::Component* handlerAt(glm::vec2 screen) const;
    static PointerHandler* asHandler(const engine::Ref<engine::Component>& component);

    engine::Device& device_;
    std::vector<InputEvent> queue_;
    bool warnedOverflow_ = false;
    PointerState pointers_;
    std::array<Press, PointerState::kMaxPointers> presses_{};
    std::vector<engine::Ref<Canvas>> canvases_;
    engine::Ref<InputField> focused_;
};

}  // namespace ui
