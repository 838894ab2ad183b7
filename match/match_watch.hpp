#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "engine/device.hpp"
#include "engine/system.hpp"
#include "match/stuck_watch.hpp"

class PlayerManager;

// What the device's watch saw of the current match: the state hash at the end of every second
// of play, and what stood stuck. It starts again with every match scene.
struct MatchWatch {
    std::vector<std::uint64_t> hashes;
    StuckWatch stuck;
    // Each fighter's blows dealt and health at the last frame, by view id: a change is a fight.
    struct Blows {
        int punches = 0;
        int grabs = 0;
        float health = 0.0f;
        bool operator==(const Blows&) const = default;
    };
    std::map<int, Blows> blows;
    int sceneId = -1;
    double startedAt = 0.0;  // the device's unscaled time when the match scene was first seen
    int seconds = 0;         // whole seconds of play hashed so far

    static MatchWatch& of(engine::Device& device) { return device.state<MatchWatch>(); }
    double elapsed(const engine::Device& device) const {
        return device.time().unscaledTime - startedAt;
    }
};

// Watches every frame of a match once its late ticks have run.
class MatchWatchSystem : public engine::System {
  public:
    explicit MatchWatchSystem(engine::Device& device) : device_(device) {}
    void afterLateUpdate() override;

  private:
    void watchFighters(MatchWatch& watch, double now);
    static bool inAFight(MatchWatch& watch, const PlayerManager& fighter);
    void watchMinions(MatchWatch& watch, double now);
    engine::Device& device_;
};

void installMatchWatch(engine::Device& device);
