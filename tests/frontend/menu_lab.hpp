#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/device.hpp"
#include "frontend/item_change.hpp"
#include "frontend/menu_ui.hpp"
#include "game_services/room_leaderboards.hpp"
#include "match/device_setup.hpp"
#include "match/menu_play.hpp"
#include "match/prefs.hpp"
#include "net/clock.hpp"
#include "net/memory_network.hpp"
#include "support/log_recorder.hpp"

namespace menu_testing {

// One device with the game's layers that opens the menu scene on its own: nothing presses
// Play and there is no server, so the menu stays up.
struct MenuDevice {
    static constexpr float kFrame = 1.0f / 60.0f;

    net::ManualClock clock;
    net::MemoryNetwork network{clock};
    std::unique_ptr<net::Connector> connector = network.connector("server");
    test_support::LogRecorder log;
    engine::Device device;

    explicit MenuDevice(engine::DeviceFacts facts = {}, std::uint64_t seed = 7)
        : log("menu", test_support::withDebugLines(512)),
          device(settings(facts, seed, log.logger)) {
        setUpGameDevice(device, {log.logger, &clock, connector.get()});
        MenuPlayPresses::of(device).remaining = 0;  // the menu stays up until a test plays
    }

    // The device's game-services account: sign-in succeeds under this name; an empty name
    // makes it fail.
    void signInAs(const std::string& account) {
        auto* services =
            dynamic_cast<game_services::RoomLeaderboards*>(game_services::find(device));
        ASSERT_NE(services, nullptr);
        services->local().setSignInResult({.succeeds = !account.empty(), .userName = account});
    }

    static engine::DeviceSettings settings(const engine::DeviceFacts& facts, std::uint64_t seed,
                                           std::shared_ptr<spdlog::logger> logger) {
        engine::DeviceSettings s;
        s.name = "menu";
        s.dataDir = std::string(BRAWL_SOURCE_DIR) + "/data";
        s.seed = seed;
        s.logger = std::move(logger);
        s.facts = facts;
        return s;
    }

    // Loads the menu scene and runs its first frame (the menu's start).
    void open() {
        device.scenes().loadScene("Match-Launcher");
        frames(1);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) device.tick(kFrame);
    }

    store::SettingsStore& store() { return prefs(device); }
    MenuUI& menu() { return *device.findObjectOfType<MenuUI>(); }
    itemChange& mannequin() { return *device.findObjectOfType<itemChange>(); }
    engine::GameObject* object(std::string_view name) { return device.find(name); }
    bool shown(std::string_view name) { return object(name) != nullptr; }
};

}  // namespace menu_testing
