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

// A fighter standing behind a block: the pilot walks round it rather than into it.
TEST(FightAutoplay, ThePilotWalksRoundABlockToTheFighterBehindIt) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam", 1, "arena");
    installAutoplay(solo.device);
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    const engine::GameObject* block = solo.device.find("Obstacle0");
    ASSERT_NE(block, nullptr);
    const glm::vec3 centre = block->transform().position() * glm::vec3(1, 0, 1);
    const glm::vec3 across(0.0f, 0.0f, block->transform().localScale().z / 2.0f + 2.5f);
    std::vector<PlayerManager*> bots = botsOf(solo);
    PlayerManager& target = *bots.front();
    for (std::size_t k = 1; k < bots.size(); ++k) bots[k]->Health = 0.0f;
    target.enableAgent(false);  // a fighter that stands where it is put
    target.transform().setPosition(centre + across);
    PlayerManager& sam = *solo.ownHuman();
    sam.transform().setPosition(centre - across);
    const auto apart = [&] {
        const glm::vec3 d = target.transform().position() - sam.transform().position();
        return glm::length(glm::vec2(d.x, d.z));
    };
    EXPECT_TRUE(lab.runUntil([&] { return apart() < 2.0f; }, 60 * 10)) << apart();
}

}  // namespace
}  // namespace game_testing
