#pragma once

#include <string>
#include <vector>

#include "engine/device.hpp"
#include "fighters/fight_tally.hpp"

class PlayerManager;

// One fighter's fight as this device saw it, for the match summary.
struct FightLine {
    std::string nickname;
    bool isBot = false;
    int viewId = 0;
    int kills = 0;  // knock-outs credited to it
    FightTally fight;
    MinionTally minions;
};

// The lines of the fighters of the current match scene on a device, those already removed
// (knocked out, left) included: a fighter leaves its line here when it goes.
class FightLedger {
  public:
    static FightLedger& of(engine::Device& device) { return device.state<FightLedger>(); }

    // A fighter of this scene started: the lines of an earlier scene are dropped.
    void enterScene(int sceneId);
    // A fighter goes: its line is kept.
    void keep(const PlayerManager& fighter);
    // Every fighter of the match: the removed ones, then the live ones by room index.
    std::vector<FightLine> lines(engine::Device& device) const;

  private:
    int sceneId_ = -1;
    std::vector<FightLine> kept_;
};

FightLine fightLineOf(const PlayerManager& fighter);
