// The score board in a running match: the live ranking, the end of a match when one fighter is
// left, the end screen, the leaderboard report and the best result.
#include <gtest/gtest.h>

#include "fight_lab.hpp"
#include "game_services/stored_leaderboards.hpp"
#include "match/leaderboard_config.hpp"
#include "match/match_record.hpp"
#include "match/score_manager.hpp"
#include "match/ui_text.hpp"
#include "ui/button.hpp"
#include "ui/graphic.hpp"

namespace game_testing {
namespace {

// A solo match on one device: Sam, the only human, against six bots. The lab owns the device that
// solo points to, and the accessors look up the board, the human and the bots anew on each call,
// so a pointer kept by a test can outlast the fighter it names.
struct ScoreBoardMatch {
    MatchLab lab;
    GameDevice* solo = nullptr;

    // A constructor cannot leave through ASSERT_TRUE, so a boot that never shows seven fighters is
    // only recorded in started. Tests check that flag first, because board() and me() dereference
    // what they find without a null check.
    explicit ScoreBoardMatch(const std::string& mode) {
        solo = &lab.add("Sam", 1, mode);
        lab.boot(*solo);
        started = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        if (started) holdBotsStill(*solo);
        lab.frames(2);
    }
    // Declared below the constructor, yet initialised before its body runs, so the value assigned
    // there is kept.
    bool started = false;

    scoreManager& board() { return *solo->statics().scoreManager.get(); }
    PlayerManager& me() { return *solo->ownHuman(); }
    std::vector<PlayerManager*> bots() { return botsOf(*solo); }
    std::string cell(const scoreManager::Rows& rows, int slot) {
        return labelOf(rows[static_cast<std::size_t>(slot)].get());
    }
    // False for an empty reference as well as for an inactive object. It reads the object's own
    // flag, so a hidden parent does not show here.
    bool shown(const engine::Ref<engine::GameObject>& object) {
        return object && object->activeSelf();
    }
    // Minion counts for the bots and the local fighter: the fighters write them next frame
    // and the board, which ticks before them, ranks them the frame after.
    void setGroups(const std::vector<int>& botCounts, int mine) {
        auto list = bots();
        // Counts are matched to bots by the order of bots(); surplus counts are ignored, and bots
        // without a count keep theirs.
        for (std::size_t i = 0; i < list.size() && i < botCounts.size(); ++i)
            list[i]->minionCount = botCounts[i];
        me().minionCount = mine;
        lab.frames(2);
    }
    // The row is the parent of its text object, and hiding a row means deactivating that parent.
    bool rowShown(int slot) {
        engine::Transform* row =
            board().texts[static_cast<std::size_t>(slot)]->transform().parent();
        return row != nullptr && row->gameObject().activeSelf();
    }
    // Reads through a new StoredLeaderboards over the device's settings, so the answer is what was
    // really stored and not a number held by the board. No stored result gives -1.
    int storedBest(std::string_view leaderboard) {
        return static_cast<int>(
            game_services::StoredLeaderboards(
                [this]() -> store::SettingsStore& { return prefs(solo->device); }, solo->log.logger)
                .best(leaderboard)
                .value_or(-1));
    }
};

TEST(ScoreBoardPlay, TheRankingRowsShowEachFighterWithItsGroupSize) {
    ScoreBoardMatch match("classic");
    ASSERT_TRUE(match.started);
    // The labels count the fighter along with its minions: Sam's 5 give x6, and the last bot's 3
    // give x4 in the second row.
    match.setGroups({0, 1, 2, 0, 2, 3}, 5);
    scoreManager& board = match.board();
    EXPECT_EQ(match.cell(board.texts, 0), "Sam x6");
    EXPECT_EQ(match.cell(board.texts, 1), match.bots()[5]->Nickname + " x4");
    for (int slot = 0; slot < kScoreRows; ++slot) EXPECT_TRUE(match.rowShown(slot)) << slot;
    EXPECT_GT(board.timePassed, 0.0f);
    EXPECT_FALSE(board.end);
}

TEST(ScoreBoardEnd, FiveEliminationsEndNothingAndTheSixthEndsTheMatchOnThatFrame) {
    ScoreBoardMatch match("lastman");
    ASSERT_TRUE(match.started);
    scoreManager& board = match.board();
    auto bots = match.bots();
    ASSERT_EQ(bots.size(), 6U);
    for (std::size_t i = 0; i < bots.size(); ++i) {
        // Copied first, since the nickname is still needed as a key after the bot is destroyed.
        const std::string name = bots[i]->Nickname;
        match.solo->device.destroy(bots[i]->gameObject());
        // Stops on the first frame where the score list holds the elimination. The board ticked
        // before that entry arrived, so it must not have ended yet; the single frame run below
        // lets it rank the loss. A change in the tick order breaks this pair of checks.
        ASSERT_TRUE(match.lab.runUntil([&] { return board.scoreList[name] == kEliminated; }, 5));
        EXPECT_FALSE(board.end) << "the board has not ranked elimination " << i + 1 << " yet";
        match.lab.frame();
        const bool last = i + 1 == bots.size();
        EXPECT_EQ(board.end, last) << "after elimination " << i + 1;
        EXPECT_EQ(MatchRecord::of(match.solo->device).ended, last) << "after elimination " << i + 1;
        // Rows empty from the bottom up: the first elimination hides row 6, the sixth hides row 1,
        // and row 0 stays for Sam.
        EXPECT_FALSE(match.rowShown(6 - static_cast<int>(i))) << "the row of elimination " << i + 1;
        EXPECT_TRUE(match.rowShown(0));
    }
    GameManager* gm = match.solo->match();
    EXPECT_TRUE(match.shown(gm->winTitle));
    EXPECT_FALSE(match.shown(gm->timeTitle));
    EXPECT_TRUE(match.shown(board.endGameUI));
    EXPECT_FALSE(match.shown(board.inGameUI));
    EXPECT_TRUE(match.shown(board.closeButton));

    // The winner on top, the six who are out below without their markers.
    const MatchRecord& record = MatchRecord::of(match.solo->device);
    ASSERT_EQ(record.scores.size(), 7U);
    EXPECT_EQ(record.scores[0].nickname, "Sam");
    EXPECT_FALSE(record.scores[0].eliminated);
    for (std::size_t slot = 1; slot < 7; ++slot) {
        EXPECT_TRUE(record.scores[slot].eliminated) << slot;
        EXPECT_EQ(record.scores[slot].groupSize, 0) << slot;
        // An eliminated fighter's label is the bare nickname, with no group size behind it.
        EXPECT_EQ(match.cell(board.endGameTexts, static_cast<int>(slot)),
                  record.scores[slot].nickname);
        EXPECT_FALSE(board.colors[slot]->transform().child(1)->gameObject().activeSelf()) << slot;
    }
    EXPECT_TRUE(board.colors[0]->transform().child(1)->gameObject().activeSelf());
    EXPECT_EQ(record.reportedPoints, record.scores[0].points);
}

// The 144 points are 4 minions, 100 for the top row and 2 kills at 20 each. The label says x5
// because it includes Sam, while the points count only the minions. Calling endGame() on the human
// ends the match with all six bots still standing.
TEST(ScoreBoardEnd, ClassicWinnerGetsGroupRankAndKillPointsAndTheBoardReceivesThem) {
    ScoreBoardMatch match("classic");
    ASSERT_TRUE(match.started);
    match.setGroups({0, 1, 2, 3, 0, 1}, 4);
    match.solo->match()->kills["Sam"] = 2;
    // Taken while the match still runs, to prove that the end screen's top row carries the same
    // colour.
    const glm::vec4 myColour = match.board().colorList["Sam"];
    match.me().endGame();

    scoreManager& board = match.board();
    EXPECT_EQ(match.cell(board.endGameBonuses, 0), "+144");
    EXPECT_EQ(match.cell(board.endGameTexts, 0), "Sam x5");
    EXPECT_EQ(board.colors[0]->getComponent<ui::Graphic>()->color, myColour);
    EXPECT_TRUE(match.shown(match.solo->match()->winTitle));
    EXPECT_EQ(board.reportedPoints(), 144);
    // The report completes once the room server answered.
    EXPECT_TRUE(match.lab.runUntil([&] { return match.solo->log.contains("SCORE SEND"); }));
    EXPECT_EQ(
        match.storedBest(leaderboardOf(match.solo->device, gameModeRules(match.solo->statics()))),
        144);
    // The best result: the points and the group size.
    EXPECT_EQ(match.solo->statics().best, 149);
    // The leaderboard gets the bare 144, but the best result adds the group of 5, and that 149 has
    // to reach the settings too.
    EXPECT_EQ(prefs(match.solo->device).getInt("best"), 149);

    const nlohmann::json report = toJson(MatchRecord::of(match.solo->device));
    ASSERT_EQ(report["scores"].size(), 7U);
    EXPECT_EQ(report["scores"][0]["nickname"], "Sam");
    EXPECT_EQ(report["scores"][0]["groupSize"], 5);
    EXPECT_EQ(report["scores"][0]["points"], 144);
    EXPECT_EQ(report["scores"][0]["kills"], 2);
    EXPECT_EQ(report["reportedPoints"], 144);
}

TEST(ScoreBoardEnd, AfterFiveHundredSecondsLastManStandingCountsNoTimeAndCapsTheClock) {
    ScoreBoardMatch match("lastman");
    ASSERT_TRUE(match.started);
    scoreManager& board = match.board();
    board.timePassed = 500.0f;
    // Called directly, without waiting for an end. The clock is cut from 500 to 420 s, which
    // leaves no time term, so each row is worth its rank bonus and 20 points a kill.
    board.showScores();
    EXPECT_FLOAT_EQ(board.timePassed, 420.0f);
    ASSERT_EQ(board.endRows().size(), 7U);
    for (const EndRow& row : board.endRows())
        EXPECT_EQ(row.points, rankBonus(row.slot) + 20 * row.kills) << row.nickname;
}

TEST(ScoreBoardEnd, TheBestResultRisesOnlyWhenThePointsBeatIt) {
    // Arena after 189 s, alone on top with 4 minions and no kills: 100 + 51 = 151 points.
    ScoreBoardMatch match("arena");
    ASSERT_TRUE(match.started);
    match.setGroups({0, 0, 0, 0, 0, 0}, 4);
    scoreManager& board = match.board();
    // The points are compared, but points plus group size are stored. A best of 150 is beaten by
    // 151 and becomes 151 + 5 = 156; a best of 151 is only equalled and stays.
    const struct {
        int best;
        int after;
    } cases[] = {{150, 156}, {0, 156}, {151, 151}, {200, 200}};
    for (const auto& c : cases) {
        match.solo->statics().best = c.best;
        // Two frames have already run in setGroups, so the clock is set by hand to make the time
        // term exact.
        board.timePassed = 189.0f;
        board.showScores();
        EXPECT_EQ(board.reportedPoints(), 151);
        EXPECT_EQ(match.solo->statics().best, c.after) << "best before " << c.best;
    }
}

TEST(ScoreBoardEnd, TheCloseButtonLeadsBackToLoading) {
    ScoreBoardMatch match("classic");
    ASSERT_TRUE(match.started);
    match.me().endGame();
    auto* close = match.board().closeButton->getComponent<ui::Button>();
    ASSERT_NE(close, nullptr);
    close->press();
    // The scene change takes frames to complete, so the press is followed by a wait of bounded
    // length.
    EXPECT_TRUE(match.lab.runUntil(
        [&] { return match.solo->device.scenes().activeSceneName() == "Loading"; }, 600));
}

TEST(ScoreBoardData, AScoreBoardWithTooFewRowsSaysWhichList) {
    MatchLab lab;
    GameDevice& d = lab.add("Sam");
    // A bare object leaves the row lists empty, and the complaints must be in the log as soon as
    // the component is added, with no frame run.
    d.device.createObject("Board").addComponent<scoreManager>();
    EXPECT_TRUE(d.log.contains("texts holds 0 rows, not 7"));
    EXPECT_TRUE(d.log.contains("endGameBonuses holds 0 rows, not 7"));
}

}  // namespace
}  // namespace game_testing
