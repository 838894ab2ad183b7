/*
 * Plays the menu by pressing its real buttons, found by object name. Before each update it checks
 * the device's count of plays left and whether the menu is ready, then does the whole sequence in
 * one go: mode, outfit, and Play or the friends panel. A missing button or field is logged and the
 * sequence carries on.
 */
#include "frontend/menu_pilot.hpp"

#include "frontend/item_change.hpp"
#include "frontend/menu_ui.hpp"
#include "match/launcher.hpp"
#include "match/menu_play.hpp"
#include "ui/button.hpp"
#include "ui/input_field.hpp"

namespace menu_buttons {
std::string_view forMode(std::string_view mode) {
    struct Row {
        std::string_view mode, button;
    };
    constexpr Row kRows[] = {{"classic", kClassic}, {"lastman", kLastMan}, {"arena", kArena}};
    for (const Row& row : kRows)
        if (row.mode == mode) return row.button;
    return {};
}
}  // namespace menu_buttons

bool MenuPilot::menuReady() const {
    if (device_.scenes().activeSceneName() != itemChange::kMenuScene) return false;
    const MenuUI* menu = device_.findObjectOfType<MenuUI>();
    const Launcher* launcher = Launcher::instance(device_);
    // The menu counts as shown only at the end of its start, so no press lands on toggles or
    // labels still being set up. A launcher that is not idle holds back the next play.
    return menu != nullptr && menu->shown() && launcher != nullptr &&
           launcher->state() == LauncherState::Idle;
}

void MenuPilot::press(std::string_view name) {
    engine::GameObject* object = device_.find(name);
    ui::Button* button = object != nullptr ? object->getComponent<ui::Button>() : nullptr;
    if (button == nullptr) {
        device_.log().error("Menu pilot: no button '{}' in the menu", name);
        return;
    }
    button->press();
}

void MenuPilot::beforeUpdate() {
    // A reference into the device's state, so the decrement is seen by all who read the count. It
    // is spent before the presses, so a play whose button is missing is not retried every frame.
    int& remaining = MenuPlayPresses::of(device_).remaining;
    if (remaining <= 0 || !menuReady()) return;
    --remaining;
    if (!settings_.mode.empty()) {
        const std::string_view button = menu_buttons::forMode(settings_.mode);
        if (button.empty())
            device_.log().error("Menu pilot: no mode '{}'", settings_.mode);
        else
            press(button);
    }
    press(menu_buttons::kConfirmOutfit);
    if (settings_.createPrivate || !settings_.joinCode.empty())
        playWithFriends();
    else
        press(menu_buttons::kPlay);
}

void MenuPilot::playWithFriends() {
    press(menu_buttons::kFriends);
    // Creating a room wins when a join code is set as well.
    if (settings_.createPrivate) return press(menu_buttons::kCreateRoom);
    type(menu_buttons::kRoomCodeField, settings_.joinCode);
    press(menu_buttons::kJoinCode);
}

void MenuPilot::type(std::string_view name, std::string_view text) {
    engine::GameObject* object = device_.find(name);
    ui::InputField* field = object != nullptr ? object->getComponent<ui::InputField>() : nullptr;
    if (field == nullptr) {
        device_.log().error("Menu pilot: no text field '{}' in the menu", name);
        return;
    }
    field->setText(text);
}

MenuPilot& installMenuPilot(engine::Device& device, MenuPilotSettings settings) {
    // Reconfigures the pilot in place, so references handed out earlier stay valid and no second
    // pilot presses the same buttons.
    if (MenuPilot* pilot = device.findSystem<MenuPilot>()) {
        pilot->configure(std::move(settings));
        return *pilot;
    }
    return device.addSystem<MenuPilot>(device, std::move(settings));
}
