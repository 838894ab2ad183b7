#pragma once

#include <vector>

// What one device saw of a fighter's fight, for the match summary. Punches are counted where
// the attacker decides them (its owner's device); grabs, throws, escapes and knock-outs on
// every device, as the events that carry them reach every device.
struct FightTally {
    int punches = 0;
    int grabs = 0;
    int throws = 0;
    int escapes = 0;
    int knockOuts = 0;  // times this fighter was knocked out
    // Gift openings by this fighter, on every device.
    int heals = 0;
    int bombs = 0;
    // Where the hit is decided (a gift blast on the fighter's owner, the train where it struck):
    // knock-outs by a blast, by the train, and by landing after a throw.
    int giftKnockOuts = 0;
    int trainKills = 0;
    int landingKnockOuts = 0;  // on the thrown fighter's owner, where its landing is decided
};

// What one device saw of a fighter's minions, for the match summary: first captures, minions
// won from other masters, minions that left it (to another master or dead), those the train
// killed, the largest group and the group size at every second of play.
struct MinionTally {
    int captures = 0;
    int sideChangesWon = 0;
    int lost = 0;
    int trainDeaths = 0;
    int peakGroup = 0;
    std::vector<int> groupBySecond;
    float sinceSample = 0.0f;

    void notePeak(int groupSize) {
        if (groupSize > peakGroup) peakGroup = groupSize;
    }
};
