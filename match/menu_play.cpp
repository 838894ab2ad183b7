#include "match/menu_play.hpp"

#include "match/launcher.hpp"
#include "ui/button.hpp"

namespace {
constexpr std::string_view kPlayButton = "PlayButton";
}  // namespace

// Through the button, as a player would, so that everything bound to it runs (the spinner's
// turning too); straight to the launcher when the menu has no such button.
bool pressPlay(engine::Device& device) {
    Launcher* launcher = Launcher::instance(device);
    if (launcher == nullptr || launcher->state() != LauncherState::Idle) return false;
    engine::GameObject* object = device.find(kPlayButton);
    if (auto* button = object != nullptr ? object->getComponent<ui::Button>() : nullptr)
        button->press();
    else
        launcher->Connect();
    return launcher->state() != LauncherState::Idle;
}
