/*
 * Routes SDL events to the UI as pointer, text and key calls, and gathers the rest into the
 * frame's input. A pump runs beginPump, then route for each event, then endPump, which sends moves
 * still waiting and picks the joystick value. Mouse and touch share the pointer ids, so the held
 * flags decide who owns pointer 0 at a time. Held direction keys and pointers last across pumps,
 * while the back and close flags are cleared at the start of each.
 */
#include "input_router.hpp"

#include <algorithm>
#include <string>

#include "ui/ui_system.hpp"

namespace desktop {

namespace {

// The values index directionKeys_, so their order must match that array's.
enum Direction { kLeft, kRight, kBack, kForward };

int directionOf(SDL_Keycode key) {
    switch (key) {
        case SDLK_LEFT:
        case SDLK_a:
            return kLeft;
        case SDLK_RIGHT:
        case SDLK_d:
            return kRight;
        case SDLK_DOWN:
        case SDLK_s:
            return kBack;
        case SDLK_UP:
        case SDLK_w:
            return kForward;
        default:
            return -1;
    }
}

// Dividing only above length 1 also keeps a zero vector from being divided by zero. Right and
// forward together, (1, 1), become about (0.71, 0.71).
glm::vec2 clampLength(glm::vec2 v) {
    const float length = glm::length(v);
    return length > 1.0f ? v / length : v;
}

}  // namespace

glm::vec2 WindowGeometry::toPixels(float x, float y) const {
    // The floor of 1 avoids dividing by zero when the window reports no size. With 1280x720 points
    // on 2560x1440 pixels, the point (100, 50) becomes (200, 1340).
    const glm::vec2 scale = glm::vec2(pixels) / glm::max(glm::vec2(points), glm::vec2(1.0f));
    return {x * scale.x, static_cast<float>(pixels.y) - y * scale.y};
}

glm::vec2 applyDeadZone(glm::vec2 raw, float deadZone) {
    raw = clampLength(raw);
    const float length = glm::length(raw);
    // Capping at 0.99 keeps the divisor below from reaching zero.
    deadZone = std::clamp(deadZone, 0.0f, 0.99f);
    // A centred stick returns here even with a dead zone of 0, so the division by length is safe
    // from zero. Past it, a dead zone of 0.2 turns a reading of 0.6 into 0.4 / 0.8 = 0.5.
    if (length <= deadZone) return glm::vec2(0.0f);
    return raw / length * ((length - deadZone) / (1.0f - deadZone));
}

void InputRouter::beginPump(FrameInput& input) {
    input.backPressed = false;
    input.closeRequested = false;
}

void InputRouter::flushMove(int pointer, ui::UiSystem* ui) {
    PendingMove& move = moves_[static_cast<std::size_t>(pointer)];
    if (!move.pending) return;
    move.pending = false;
    if (ui) ui->pointerMove(pointer, move.position);
}

void InputRouter::pointerDown(int pointer, glm::vec2 position, ui::UiSystem* ui) {
    flushMove(pointer, ui);
    if (ui) ui->pointerDown(pointer, position);
}

void InputRouter::pointerMove(int pointer, glm::vec2 position) {
    // A newer move overwrites the waiting one, so only the last position before a flush reaches
    // the UI.
    moves_[static_cast<std::size_t>(pointer)] = {true, position};
}

void InputRouter::pointerUp(int pointer, glm::vec2 position, ui::UiSystem* ui) {
    flushMove(pointer, ui);
    if (ui) ui->pointerUp(pointer, position);
}

int InputRouter::fingerPointer(SDL_FingerID finger) const {
    for (int i = 0; i < kPointers; ++i)
        if (fingerActive_[static_cast<std::size_t>(i)] &&
            fingers_[static_cast<std::size_t>(i)] == finger)
            return i;
    return -1;
}

// Takes the lowest free id, passing over 0 while the mouse holds it: a first finger then becomes
// pointer 1.
int InputRouter::claimPointer(SDL_FingerID finger) {
    for (int i = 0; i < kPointers; ++i) {
        const auto slot = static_cast<std::size_t>(i);
        if (fingerActive_[slot] || (i == 0 && mouseHeld_)) continue;
        fingerActive_[slot] = true;
        fingers_[slot] = finger;
        return i;
    }
    return -1;  // more fingers than pointers: the extra ones are ignored
}

void InputRouter::key(const SDL_KeyboardEvent& event, ui::UiSystem* ui, FrameInput& input) {
    const bool down = event.type == SDL_KEYDOWN;
    // Recorded even while a text field has the focus, so that no release is missed; endPump
    // decides whether the keys count.
    if (const int direction = directionOf(event.keysym.sym); direction >= 0)
        directionKeys_[static_cast<std::size_t>(direction)] = down;
    if (!down) return;
    switch (event.keysym.sym) {
        case SDLK_ESCAPE:
        case SDLK_AC_BACK:
            // Key repeat is filtered so that holding the key goes back once; Backspace lets
            // repeats through and keeps deleting.
            if (!event.repeat) input.backPressed = true;
            break;
        case SDLK_BACKSPACE:
            if (ui) ui->pressBackspace();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            if (ui && !event.repeat) ui->pressSubmit();
            break;
        default:
            break;
    }
}

void InputRouter::route(const SDL_Event& event, const WindowGeometry& geometry, ui::UiSystem* ui,
                        FrameInput& input) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT)
                return;
            const glm::vec2 at = geometry.toPixels(static_cast<float>(event.button.x),
                                                   static_cast<float>(event.button.y));
            // A press is dropped while a finger owns pointer 0, and its release is then dropped
            // too because mouseHeld_ stayed false.
            if (event.type == SDL_MOUSEBUTTONDOWN && !mouseHeld_ && !fingerActive_[0]) {
                mouseHeld_ = true;
                pointerDown(0, at, ui);
            } else if (event.type == SDL_MOUSEBUTTONUP && mouseHeld_) {
                mouseHeld_ = false;
                pointerUp(0, at, ui);
            }
            return;
        }
        case SDL_MOUSEMOTION:
            // Without the button held there is no pointer to move, so hovering sends nothing.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseHeld_) return;
            pointerMove(0, geometry.toPixels(static_cast<float>(event.motion.x),
                                             static_cast<float>(event.motion.y)));
            return;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives finger positions as fractions of the window, so they are scaled to points
            // before the shared conversion to pixels.
            const glm::vec2 at =
                geometry.toPixels(event.tfinger.x * static_cast<float>(geometry.points.x),
                                  event.tfinger.y * static_cast<float>(geometry.points.y));
            int pointer = fingerPointer(event.tfinger.fingerId);
            if (event.type == SDL_FINGERDOWN) {
                // A repeated press of a known finger is ignored. A finger that gets no id is not
                // remembered, so its later motion and release are ignored as well.
                if (pointer < 0 && (pointer = claimPointer(event.tfinger.fingerId)) >= 0)
                    pointerDown(pointer, at, ui);
            } else if (pointer >= 0 && event.type == SDL_FINGERMOTION) {
                pointerMove(pointer, at);
            } else if (pointer >= 0) {
                fingerActive_[static_cast<std::size_t>(pointer)] = false;
                pointerUp(pointer, at, ui);
            }
            return;
        }
        case SDL_TEXTINPUT:
            if (ui && event.text.text[0] != '\0') ui->typeText(std::string(event.text.text));
            return;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            key(event.key, ui, input);
            return;
        case SDL_QUIT:
            input.closeRequested = true;
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) input.closeRequested = true;
            // Losing the focus releases everything held, so nothing stays pressed forever.
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) directionKeys_.fill(false);
            return;
        default:
            return;
    }
}

glm::vec2 InputRouter::keyboardDirection() const {
    const auto held = [&](int d) {
        return directionKeys_[static_cast<std::size_t>(d)] ? 1.0f : 0.0f;
    };
    // Opposite keys held together cancel out to 0.
    return clampLength(glm::vec2(held(kRight) - held(kLeft), held(kForward) - held(kBack)));
}

void InputRouter::endPump(ui::UiSystem* ui, glm::vec2 controllerStick, bool controllerConnected,
                          bool textFocused, FrameInput& input) {
    for (int i = 0; i < kPointers; ++i) flushMove(i, ui);
    input.controllerConnected = controllerConnected;
    // Letters such as W and A typed into a field must not also steer.
    const glm::vec2 keys = textFocused ? glm::vec2(0.0f) : keyboardDirection();
    // The longer vector wins and a tie goes to the stick: a stick at 0.5 loses to a held key at 1.
    input.joystick =
        glm::length(controllerStick) >= glm::length(keys) ? clampLength(controllerStick) : keys;
}

}  // namespace desktop
