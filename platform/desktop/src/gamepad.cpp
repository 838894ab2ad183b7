/*
 * Follows SDL device events to keep at most one controller open, in a slot shared with the
 * haptics. Opening and closing both go through that slot, so a null controller there makes the
 * stick read zero and the rumble do nothing.
 */
#include "gamepad.hpp"

#include "input_router.hpp"

namespace desktop {

namespace {

// SDL axes run from -32768 to 32767, so full negative lands just past -1; applyDeadZone trims the
// length afterwards.
float axis(SDL_GameController* controller, SDL_GameControllerAxis which) {
    return static_cast<float>(SDL_GameControllerGetAxis(controller, which)) / 32767.0f;
}

}  // namespace

Gamepad::Gamepad() : slot_(std::make_shared<ControllerSlot>()) {}

Gamepad::~Gamepad() {
    close();
}

void Gamepad::open(int deviceIndex) {
    if (slot_->controller || !SDL_IsGameController(deviceIndex)) return;
    if (SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex)) {
        slot_->controller = controller;
        // Removal events carry this instance id, while added events carry a device index, so the
        // id must be kept to recognise the controller later.
        slot_->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    }
}

void Gamepad::close() {
    if (slot_->controller) SDL_GameControllerClose(slot_->controller);
    slot_->controller = nullptr;
    slot_->instance = -1;
}

void Gamepad::openFirstPresent() {
    for (int i = 0; i < SDL_NumJoysticks() && !slot_->controller; ++i) open(i);
}

void Gamepad::handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        open(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED &&
               event.cdevice.which == slot_->instance) {
        close();
        openFirstPresent();
    }
}

glm::vec2 Gamepad::stick() const {
    if (!slot_->controller) return glm::vec2(0.0f);
    // SDL's stick y grows downwards, hence the negation.
    const glm::vec2 raw(axis(slot_->controller, SDL_CONTROLLER_AXIS_LEFTX),
                        -axis(slot_->controller, SDL_CONTROLLER_AXIS_LEFTY));
    return applyDeadZone(raw, kDeadZone);
}

void ControllerHaptics::pulse(engine::HapticType type) {
    if (!slot_ || !slot_->controller) return;
    if (type == engine::HapticType::Warning) {
        SDL_GameControllerRumble(slot_->controller, 0xA000, 0xA000, 400);
    } else {
        SDL_GameControllerRumble(slot_->controller, 0x5000, 0xC000, 60);
    }
}

}  // namespace desktop
