// The autoplay pilot plays a whole solo match through the real input path.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "fighters/autoplay.hpp"
#include "match/match_record.hpp"

namespace game_testing {
namespace {

TEST(FightAutoplay, AnAutoplayedMatchHasPunchesGrabsThrowsAndKnockOuts) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    prefs(solo.device)
        .deleteKey(
            settings_keys::kFirstMatchTutorialShown);  // the pilot closes the first-play page
    installAutoplay(solo.device);
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    lab.runUntil([&] { return MatchRecord::of(solo.device).ended; }, 60 * 90);
    const MatchRecord record = reportedRecord(solo.device);
    int punches = 0, grabs = 0, throws = 0, knockOuts = 0, kills = 0;
    for (const FightLine& f : record.fights) {
        punches += f.fight.punches;
        grabs += f.fight.grabs;
        throws += f.fight.throws;
        knockOuts += f.fight.knockOuts;
        kills += f.kills;
    }
    EXPECT_GT(punches, 0);
    EXPECT_GT(grabs, 0);
    EXPECT_GT(throws, 0);
    EXPECT_GT(knockOuts, 0);
    EXPECT_EQ(kills, knockOuts);  // every knock-out here is a punch or a landing by Sam
    EXPECT_NE(describe(record).find("punches"), std::string::npos);
    EXPECT_TRUE(toJson(record).contains("fights"));
}

}  // namespace
}  // namespace game_testing
