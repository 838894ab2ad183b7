#pragma once

#include <string>
#include <vector>

#include "engine/device.hpp"

class PlayerManager;

// One fighter's fight as this device saw it, for the match summary.
struct FightLine {
    std::string nickname;
    bool isBot = false;
    int punches = 0;
    int grabs = 0;
    int throws = 0;
    int escapes = 0;
    int knockOuts = 0;      // times this fighter was knocked out
    int kills = 0;          // knock-outs credited to it
    int heals = 0;          // gifts it opened that healed it
    int bombs = 0;          // gifts it opened that held a bomb
    int giftKnockOuts = 0;  // times a gift blast knocked it out
    int trainKills = 0;     // times the train ran it over
    // Its minions (see MinionTally).
    int viewId = 0;
    int captures = 0;
    int sideChangesWon = 0;
    int minionsLost = 0;
    int trainDeaths = 0;
    int peakGroup = 0;
    std::vector<int> groupBySecond;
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
