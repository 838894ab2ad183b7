#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "frontend/database_manager.hpp"
#include "frontend/menu_pilot.hpp"
#include "match/device_setup.hpp"
#include "match/game_manager.hpp"
#include "match/launcher.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "net/memory_network.hpp"
#include "net/server.hpp"
#include "netsync/network_system.hpp"
#include "support/log_recorder.hpp"

namespace game_testing {

using test_support::LogRecorder;

// A whole match's worth of log lines, debug ones included.
inline LogRecorder::Options matchLog() {
    return test_support::withDebugLines(2048);
}

// One player's device running the real game data, joined to the lab's server.
struct GameDevice {
    LogRecorder log;
    engine::Device device;

    GameDevice(const std::string& name, std::uint64_t seed, const net::Clock& clock,
               net::Connector& connector)
        : log(name, matchLog()), device(settings(name, seed, log.logger)) {
        setUpGameDevice(device, {log.logger, &clock, &connector});
        prepareSettingsStore(device);
        installMenuPilot(device);
    }

    static engine::DeviceSettings settings(const std::string& name, std::uint64_t seed,
                                           std::shared_ptr<spdlog::logger> logger) {
        engine::DeviceSettings s;
        s.name = name;
        s.dataDir = std::string(BRAWL_SOURCE_DIR) + "/data";
        s.seed = seed;
        s.logger = std::move(logger);
        return s;
    }

    net::Client& client() { return device.findSystem<netsync::NetworkSystem>()->client(); }
    Statics& statics() { return Statics::of(device); }
    GameManager* match() { return GameManager::Instance(device); }

    std::vector<PlayerManager*> fighters() {
        std::vector<PlayerManager*> out;
        for (engine::GameObject* o : device.findGameObjectsWithTag("Player"))
            if (auto* f = o->getComponent<PlayerManager>()) out.push_back(f);
        return out;
    }
    int bots() {
        int n = 0;
        for (auto* f : fighters()) n += f->isBot ? 1 : 0;
        return n;
    }
    PlayerManager* ownHuman() {
        for (auto* f : fighters())
            if (!f->isBot && f->isMine()) return f;
        return nullptr;
    }
};

// Bots walk their patrol from their first frame; a test that places fighters by hand and
// expects them to stay there stops the bots' agents.
inline void holdBotsStill(GameDevice& d) {
    for (PlayerManager* f : d.fighters())
        if (f->isBot) f->enableAgent(false);
}

// A room server and game devices on an in-memory network, all stepped one frame at a time by
// a manual clock, so a whole match runs deterministically inside one test.
class MatchLab {
  public:
    static constexpr float kFrame = 1.0f / 60.0f;

    explicit MatchLab(net::MemoryNetworkOptions options = {})
        : network(clock, options),
          serverTransport(network.listen("server")),
          server(*serverTransport, {}, net::ServerDependencies{serverLog.logger, &clock}),
          connector(network.connector("server")) {}

    net::ManualClock clock;
    net::MemoryNetwork network;
    LogRecorder serverLog{"server", matchLog()};
    std::unique_ptr<net::ServerTransport> serverTransport;
    net::Server server;
    std::unique_ptr<net::Connector> connector;
    // Each device connects from an address of its own, its nickname, so that
    // network.cut(nickname, ...) takes it off the network.
    std::vector<std::unique_ptr<net::Connector>> deviceConnectors;
    std::vector<std::unique_ptr<GameDevice>> devices;

    // A device that will look for a match of `humans` players in `mode` once it starts.
    GameDevice& add(const std::string& nickname, int humans = 1,
                    const std::string& mode = "classic") {
        deviceConnectors.push_back(network.connector("server", nickname));
        auto d = std::make_unique<GameDevice>(nickname, 100 + devices.size(), clock,
                                              *deviceConnectors.back());
        selectGameMode(d->statics(), mode);
        LaunchSettings::of(d->device).humans = humans;
        prefs(d->device).setString(settings_keys::kPlayerName, nickname);
        // A returning player: the first-time tutorials would pause play.
        prefs(d->device).setInt(settings_keys::kFirstMatchTutorialShown, 1);
        prefs(d->device).setInt(settings_keys::kFirstMinionTutorialShown, 1);
        devices.push_back(std::move(d));
        return *devices.back();
    }

    // Starts a device the way the program does: the loading scene, then the launcher.
    void boot(GameDevice& d) { d.device.scenes().loadScene("Loading"); }

    void frame() {
        server.step();
        for (auto& d : devices) d->device.tick(kFrame);
        clock.advance(std::chrono::microseconds(16667));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Runs frames until `done` holds or `limit` frames have passed; returns whether it held.
    bool runUntil(const std::function<bool()>& done, int limit = 60 * 30) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }
    // Two humans in one room, `first` joining first (so it is the master), both in the match
    // with seven fighters started; false when that does not come about.
    bool startTwoHumans(GameDevice& first, GameDevice& second) {
        boot(first);
        if (!runUntil([&] { return first.client().isInRoom(); })) return false;
        boot(second);
        return runUntil([&] { return allSeeSevenFighters(); });
    }

    // Every device is in the match scene and sees seven fighters that have started.
    bool allSeeSevenFighters() {
        for (auto& d : devices) {
            auto list = d->fighters();
            if (list.size() != 7) return false;
            for (auto* f : list)
                if (!f->startedUp()) return false;
        }
        return true;
    }
};

}  // namespace game_testing
