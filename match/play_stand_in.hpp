#pragma once

#include "engine/component.hpp"
#include "engine/device.hpp"
#include "engine/registry.hpp"

// How many menu visits of this device press play by themselves: a headless run and the test
// devices have no one to press it. The main menu's pilot takes this over.
struct MenuPlayPresses {
    int remaining = 1;
    static MenuPlayPresses& of(engine::Device& device) { return device.state<MenuPlayPresses>(); }
};

// In the menu scene: on its first frame, presses the launcher's play if presses remain.
class PlayStandIn : public engine::Component {
  public:
    void update() override;

  private:
    bool looked_ = false;
};

// Presses play on the open menu when its launcher is idle; false when there was nothing to
// press or the press did not start matchmaking.
bool pressPlay(engine::Device& device);

void registerPlayStandIn(engine::Registry& registry);
