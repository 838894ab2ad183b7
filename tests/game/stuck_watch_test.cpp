// Stuck detection: what stands still where it should move is reported once, where and when.
#include <cmath>

#include <gtest/gtest.h>

#include "match/input_keys.hpp"
#include "match/match_record.hpp"
#include "match/match_watch.hpp"
#include "match/stuck_watch.hpp"
#include "match_lab.hpp"

namespace game_testing {
namespace {

// Samples ten times a second for `seconds`: where a fighter is and whether it is excused.
struct Walk {
    const char* name;
    double seconds;
    float speed;       // units per second along x
    double excusedAt;  // one excused sample at this time (negative: none)
    int reports;
};

TEST(StuckWatch, ReportsAStillStretchOnceAndForgivesMovingOrExcusedFighters) {
    const Walk walks[] = {
        {"still for 9.9 s", 9.9, 0.0f, -1.0, 0},
        {"still for 10 s", 10.0, 0.0f, -1.0, 1},
        {"still for 25 s: one stretch", 25.0, 0.0f, -1.0, 1},
        {"creeping 0.04 units/s", 12.0, 0.04f, -1.0, 1},
        {"walking 0.06 units/s", 21.0, 0.06f, -1.0, 0},
        {"stunned at 5 s", 14.0, 0.0f, 5.0, 0},
    };
    for (const Walk& w : walks) {
        StuckWatch watch;
        for (int tick = 0; tick <= static_cast<int>(std::lround(w.seconds * 10)); ++tick) {
            const double now = tick / 10.0;
            watch.fighter(1, "Ann", {w.speed * static_cast<float>(now), 0, 0},
                          std::abs(now - w.excusedAt) < 1e-9, now);
        }
        EXPECT_EQ(static_cast<int>(watch.reports().size()), w.reports) << w.name;
    }
}

TEST(StuckWatch, AMinionIsStuckWhenItNeverReachesItsSlotForTenSeconds) {
    StuckWatch watch;
    for (int tick = 0; tick <= 200; ++tick) {
        const double now = tick / 10.0;
        watch.minion(5, {1, 0, 2}, true, now);            // never there
        watch.minion(6, {0, 0, 0}, tick % 90 != 0, now);  // reaches it every 9 s
    }
    ASSERT_EQ(watch.reports().size(), 1u);
    const StuckWatch::Report& r = watch.reports().front();
    EXPECT_EQ(r.who, "minion 5");
    EXPECT_TRUE(r.minion);
    EXPECT_DOUBLE_EQ(r.since, 0.0);
    EXPECT_NEAR(r.at, 10.0, 1e-9);
    EXPECT_EQ(r.where, glm::vec3(1, 0, 2));
}

bool reported(const MatchRecord& record, const std::string& who) {
    for (const auto& r : record.stuck)
        if (r.who == who) return true;
    return false;
}

// The bots stand still in a row at the far side, beyond a blow's reach of the human.
void standBotsAside(GameDevice& d) {
    holdBotsStill(d);
    float x = -7.5f;
    for (PlayerManager* f : d.fighters())
        if (f->isBot) f->transform().setPosition({x += 2.5f, 0.001f, -6.0f});
}

GameDevice& bootSolo(MatchLab& lab, const char* nickname) {
    GameDevice& device = lab.add(nickname);
    lab.boot(device);
    EXPECT_TRUE(lab.runUntil([&] { return device.fighters().size() == 7; }));
    standBotsAside(device);
    return device;
}

// Three solo matches on one server: in one the human stands where it spawned, in one it walks
// a circle with the stick, in one it stands on the ad pad (waiting there is a choice).
TEST(StuckWatch, InAMatchAStandingHumanIsReportedAndAWalkingOrWaitingOneIsNot) {
    MatchLab lab;
    GameDevice& standing = bootSolo(lab, "Stan");
    GameDevice& walking = bootSolo(lab, "Wally");
    GameDevice& waiting = bootSolo(lab, "Ada");
    for (int frame = 0; frame < 60 * 11; ++frame) {
        const float turn = static_cast<float>(frame) / 60.0f;
        stickInput(walking.device).direction = {std::cos(turn), std::sin(turn)};
        waiting.ownHuman()->onReward = true;
        lab.frame();
    }
    const MatchRecord still = reportedRecord(standing.device);
    const MatchRecord moving = reportedRecord(walking.device);
    const MatchRecord onPad = reportedRecord(waiting.device);
    EXPECT_TRUE(reported(still, "Stan")) << describe(still);
    EXPECT_FALSE(reported(moving, "Wally")) << describe(moving);
    EXPECT_FALSE(reported(onPad, "Ada")) << describe(onPad);
    EXPECT_NE(describe(still).find("stuck Stan"), std::string::npos);
    EXPECT_EQ(toJson(still)["stuck"].size(), still.stuck.size());
}

}  // namespace
}  // namespace game_testing
