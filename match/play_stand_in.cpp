/*
 * Starts matchmaking from the menu without a user, at most once per component and only while the
 * device's count of presses lasts.
 */
#include "match/play_stand_in.hpp"

#include "match/launcher.hpp"

bool pressPlay(engine::Device& device) {
    Launcher* launcher = Launcher::instance(device);
    if (launcher == nullptr || launcher->state() != LauncherState::Idle) return false;
    launcher->Connect();
    return true;
}

void PlayStandIn::update() {
    if (looked_) return;
    // Set before the press, so a launcher that is not idle on this frame is not tried again by
    // this component; the count then stays as it was.
    looked_ = true;
    int& remaining = MenuPlayPresses::of(device()).remaining;
    if (remaining > 0 && pressPlay(device())) --remaining;
}

void registerPlayStandIn(engine::Registry& registry) {
    registry.add<PlayStandIn>("PlayStandIn");
}
