#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/device.hpp"
#include "fighters/fight_ledger.hpp"
#include "match/score_sheet.hpp"

// What a device saw of its match, for the program's summary and for tests: the seats with
// their fighters, the clock, and whether the end step ran. Taken live, or kept as it was
// when the match ended (the end step destroys every networked object).
struct MatchRecord {
    struct Seat {
        int roomIndex = 0;
        std::string nickname;
        bool isBot = false;
        bool isMine = false;
        float health = 0.0f;
        int kills = 0;
    };

    std::string scene;
    std::string clock;
    bool ended = false;
    bool knockedOut = false;  // this device's fighter was knocked out before any end
    int userCount = 0;
    std::vector<Seat> seats;  // by room index
    // Punches, grabs, throws, escapes, knock-outs and kills of every fighter of the match,
    // the removed ones first.
    std::vector<FightLine> fights;
    // The end screen's rows, top first, and the local player's points reported to the mode's
    // leaderboard (empty until the end step ran).
    std::vector<EndRow> scores;
    std::optional<int> reportedPoints;
    // Every minion of the device by id, with its master's view id (0: none).
    struct Minion {
        int id = 0;
        int master = 0;
    };
    std::vector<Minion> minions;

    static MatchRecord& of(engine::Device& device) { return device.state<MatchRecord>(); }
};

// The fighters of the device's current scene, as a record (not stored).
MatchRecord liveRecord(engine::Device& device);
// Keeps the live record as the match's final one; called by the end step before it clears
// the room.
void recordMatchEnd(engine::Device& device);
// Keeps the live record when this device's fighter is knocked out, before its match scene
// is left; a later end of the match replaces it.
void recordKnockOut(engine::Device& device);
// The record to report: the final one once the match ended or this device's fighter was
// knocked out, else a live one.
MatchRecord reportedRecord(engine::Device& device);

std::string describe(const MatchRecord& record);
nlohmann::json toJson(const MatchRecord& record);
