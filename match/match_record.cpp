/*
 * Builds a snapshot of a device's match from its live objects and renders it as text or JSON.
 * liveRecord gathers the fighters, the fight ledger, the score board and the minion registry.
 * recordMatchEnd and recordKnockOut store such a snapshot in the device's state, and
 * reportedRecord returns the stored one or builds a new one. A snapshot has to be taken while the
 * fighters and minions still exist, since its values are copied out of them. describe and toJson
 * read nothing but the record, so they also work once the scene is gone.
 */
#include "match/match_record.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "arena/minion_script.hpp"
#include "fighters/player_manager.hpp"
#include "match/score_manager.hpp"
#include "match/statics.hpp"

namespace {
// The id written is the slot's index in the registry. Slots without a minion, or whose minion has
// a negative minionID, are skipped, so the list can be shorter than the registry and its positions
// are not ids.
std::vector<MatchRecord::Minion> minionMasters(engine::Device& device) {
    std::vector<MatchRecord::Minion> out;
    const auto& minions = Statics::of(device).minions;
    for (std::size_t id = 0; id < minions.size(); ++id)
        if (const MinionScript* minion = minions[id].get(); minion && minion->minionID >= 0) {
            const PlayerManager* master = minion->master.get();
            out.push_back({static_cast<int>(id), master ? master->viewId() : 0});
        }
    return out;
}

std::string groupLine(const std::vector<int>& sizes) {
    std::string out;
    // The separator goes in front of every size but the first: 1, 3, 3 becomes "1 3 3", and an
    // empty list gives an empty string.
    for (int size : sizes) out += (out.empty() ? "" : " ") + std::to_string(size);
    return out;
}
}  // namespace

MatchRecord liveRecord(engine::Device& device) {
    MatchRecord record;
    record.scene = device.scenes().activeSceneName();
    record.userCount = Statics::of(device).userCount;
    for (engine::GameObject* object : device.findGameObjectsWithTag("Player")) {
        const auto* fighter = object->getComponent<PlayerManager>();
        if (fighter == nullptr) continue;
        record.seats.push_back({fighter->roomIndex, fighter->Nickname, fighter->isBot,
                                fighter->isMine(), fighter->Health, fighter->kills});
        // The clock is taken from a human fighter that has a text. With several of them the last
        // one found wins, and with none the clock stays empty.
        if (!fighter->isBot && !fighter->clockText.empty()) record.clock = fighter->clockText;
    }
    // The tag search promises no seat order here, so the seats are sorted; two with an equal room
    // index may come out either way round.
    std::sort(record.seats.begin(), record.seats.end(),
              [](const auto& a, const auto& b) { return a.roomIndex < b.roomIndex; });
    record.fights = FightLedger::of(device).lines(device);
    // Until the board's end flag is set, the rows stay empty and the reported points have no
    // value, which describe and toJson both handle.
    if (const scoreManager* board = Statics::of(device).scoreManager.get(); board && board->end) {
        record.scores = board->endRows();
        record.reportedPoints = board->reportedPoints();
    }
    record.minions = minionMasters(device);
    return record;
}

void recordMatchEnd(engine::Device& device) {
    MatchRecord& kept = MatchRecord::of(device);
    // The first end wins: a second call would replace the kept record with one taken after the
    // room was cleared.
    if (kept.ended) return;
    // This replaces the whole record, flags included, so ended is set after it. A knock-out kept
    // earlier is overwritten and its knockedOut flag goes back to false.
    kept = liveRecord(device);
    kept.ended = true;
}

void recordKnockOut(engine::Device& device) {
    MatchRecord& kept = MatchRecord::of(device);
    // Neither a finished match nor an earlier knock-out may be overwritten, so a later call
    // changes nothing.
    if (kept.ended || kept.knockedOut) return;
    kept = liveRecord(device);
    kept.knockedOut = true;
}

MatchRecord reportedRecord(engine::Device& device) {
    const MatchRecord& kept = MatchRecord::of(device);
    // The result is a copy, so the caller can change it without touching the kept record.
    return kept.ended || kept.knockedOut ? kept : liveRecord(device);
}

// The widths in the formats are minimums: a short nickname is padded to 12 characters and a longer
// one is printed whole, which shifts the rest of its line. A health of 62.5 prints as " 62.5".
std::string describe(const MatchRecord& record) {
    std::string out =
        fmt::format("scene '{}', {} human seat(s), clock {}{}\n", record.scene, record.userCount,
                    record.clock.empty() ? "-" : record.clock,
                    record.ended ? ", match over" : (record.knockedOut ? ", knocked out" : ""));
    for (const auto& seat : record.seats)
        out += fmt::format("  room index {}: {:<12} {:<5} health {:>5.1f} kills {}{}\n",
                           seat.roomIndex, seat.nickname.empty() ? "(no name)" : seat.nickname,
                           seat.isBot ? "bot" : "human", seat.health, seat.kills,
                           seat.isMine ? " (this device)" : "");
    for (const auto& f : record.fights)
        out += fmt::format(
            "  fight {:<12} punches {} grabs {} throws {} escapes {} knock-outs {} kills {} heals "
            "{} "
            "bombs {} gift knock-outs {} train kills {}\n",
            f.nickname.empty() ? "(no name)" : f.nickname, f.fight.punches, f.fight.grabs,
            f.fight.throws, f.fight.escapes, f.fight.knockOuts, f.kills, f.fight.heals,
            f.fight.bombs, f.fight.giftKnockOuts, f.fight.trainKills);
    for (const auto& f : record.fights)
        out += fmt::format(
            "  minions {:<12} captures {} side changes won {} lost {} by train {} peak group {}"
            "\n    group by second: {}\n",
            f.nickname.empty() ? "(no name)" : f.nickname, f.minions.captures,
            f.minions.sideChangesWon, f.minions.lost, f.minions.trainDeaths, f.minions.peakGroup,
            groupLine(f.minions.groupBySecond));
    if (!record.minions.empty()) {
        int owned = 0;
        // Master 0 means none, so masters 4, 0, 4 print as 3 minions, 2 with a master.
        for (const auto& m : record.minions) owned += m.master != 0 ? 1 : 0;
        out += fmt::format("  minions: {} on this device, {} with a master\n",
                           record.minions.size(), owned);
    }
    for (const auto& row : record.scores)
        out += fmt::format("  end row {}: {:<12} x{} points +{} kills {}{}\n", row.slot,
                           row.nickname.empty() ? "(no name)" : row.nickname, row.groupSize,
                           row.points, row.kills, row.eliminated ? " (out)" : "");
    // Tests whether a value is present, not whether it is above zero, so a report of 0 points
    // still gets its line.
    if (record.reportedPoints)
        out += fmt::format("  points reported to the leaderboard: {}\n", *record.reportedPoints);
    return out;
}

// The lists start as explicit arrays because a default json value is null: a record without fights
// gives [] and not null.
nlohmann::json toJson(const MatchRecord& record) {
    nlohmann::json seats = nlohmann::json::array();
    for (const auto& seat : record.seats)
        seats.push_back({{"roomIndex", seat.roomIndex},
                         {"nickname", seat.nickname},
                         {"bot", seat.isBot},
                         {"mine", seat.isMine},
                         {"health", seat.health},
                         {"kills", seat.kills}});
    nlohmann::json fights = nlohmann::json::array();
    for (const auto& f : record.fights)
        fights.push_back({{"nickname", f.nickname},
                          {"bot", f.isBot},
                          {"punches", f.fight.punches},
                          {"grabs", f.fight.grabs},
                          {"throws", f.fight.throws},
                          {"escapes", f.fight.escapes},
                          {"knockOuts", f.fight.knockOuts},
                          {"kills", f.kills},
                          {"heals", f.fight.heals},
                          {"bombs", f.fight.bombs},
                          {"giftKnockOuts", f.fight.giftKnockOuts},
                          {"trainKills", f.fight.trainKills},
                          {"viewId", f.viewId},
                          {"captures", f.minions.captures},
                          {"sideChangesWon", f.minions.sideChangesWon},
                          {"minionsLost", f.minions.lost},
                          {"deathsByTrain", f.minions.trainDeaths},
                          {"peakGroup", f.minions.peakGroup},
                          {"groupBySecond", f.minions.groupBySecond}});
    nlohmann::json minions = nlohmann::json::array();
    for (const auto& m : record.minions) minions.push_back({{"id", m.id}, {"master", m.master}});
    nlohmann::json scores = nlohmann::json::array();
    for (const auto& row : record.scores)
        scores.push_back({{"slot", row.slot},
                          {"nickname", row.nickname},
                          {"groupSize", row.groupSize},
                          {"points", row.points},
                          {"kills", row.kills},
                          {"eliminated", row.eliminated}});
    // The key is written in either case: null before there is a report, the number afterwards, so
    // a reader can tell no report from 0 points.
    nlohmann::json reported = nullptr;
    if (record.reportedPoints) reported = *record.reportedPoints;
    return {{"scene", record.scene},
            {"clock", record.clock},
            {"ended", record.ended},
            {"knockedOut", record.knockedOut},
            {"userCount", record.userCount},
            {"seats", seats},
            {"fights", fights},
            {"minions", minions},
            {"scores", scores},
            {"reportedPoints", reported}};
}
