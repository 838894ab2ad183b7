#include "match/match_record.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "fighters/player_manager.hpp"
#include "match/statics.hpp"

MatchRecord liveRecord(engine::Device& device) {
    MatchRecord record;
    record.scene = device.scenes().activeSceneName();
    record.userCount = Statics::of(device).userCount;
    for (engine::GameObject* object : device.findGameObjectsWithTag("Player")) {
        const auto* fighter = object->getComponent<PlayerManager>();
        if (fighter == nullptr) continue;
        record.seats.push_back({fighter->roomIndex, fighter->Nickname, fighter->isBot,
                                fighter->isMine(), fighter->Health, fighter->kills});
        if (!fighter->isBot && !fighter->clockText.empty()) record.clock = fighter->clockText;
    }
    std::sort(record.seats.begin(), record.seats.end(),
              [](const auto& a, const auto& b) { return a.roomIndex < b.roomIndex; });
    record.fights = FightLedger::of(device).lines(device);
    return record;
}

void recordMatchEnd(engine::Device& device) {
    MatchRecord& kept = MatchRecord::of(device);
    if (kept.ended) return;
    kept = liveRecord(device);
    kept.ended = true;
}

MatchRecord reportedRecord(engine::Device& device) {
    const MatchRecord& kept = MatchRecord::of(device);
    return kept.ended ? kept : liveRecord(device);
}

std::string describe(const MatchRecord& record) {
    std::string out =
        fmt::format("scene '{}', {} human seat(s), clock {}{}\n", record.scene, record.userCount,
                    record.clock.empty() ? "-" : record.clock, record.ended ? ", match over" : "");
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
            f.nickname.empty() ? "(no name)" : f.nickname, f.punches, f.grabs, f.throws, f.escapes,
            f.knockOuts, f.kills, f.heals, f.bombs, f.giftKnockOuts, f.trainKills);
    return out;
}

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
                          {"punches", f.punches},
                          {"grabs", f.grabs},
                          {"throws", f.throws},
                          {"escapes", f.escapes},
                          {"knockOuts", f.knockOuts},
                          {"kills", f.kills},
                          {"heals", f.heals},
                          {"bombs", f.bombs},
                          {"giftKnockOuts", f.giftKnockOuts},
                          {"trainKills", f.trainKills}});
    return {{"scene", record.scene},         {"clock", record.clock}, {"ended", record.ended},
            {"userCount", record.userCount}, {"seats", seats},        {"fights", fights}};
}
