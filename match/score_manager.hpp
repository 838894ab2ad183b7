#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "match/name_table.hpp"
#include "match/score_sheet.hpp"

// The score board of a match scene. During play it ranks the fighters by the size of their
// group on seven rows and ends the match when only one fighter is left; its end step shows the
// end screen with every fighter's points, reports the local player's points to the mode's
// leaderboard and keeps the best result. The fighters feed it: their minion counts (-1 once
// out) and their colours, by nickname.
class scoreManager : public engine::Component {
  public:
    using Rows = std::vector<engine::Ref<engine::GameObject>>;

    float timePassed = 0.0f;
    engine::Ref<engine::GameObject> gameTime;  // data: the clock's label
    NameTable<int> scoreList;
    NameTable<glm::vec4> colorList;
    Rows texts;                                 // data: ranking labels; a label's parent is its row
    Rows colors;                                // data: end-screen swatches; child 1 marks "in"
    engine::Ref<engine::GameObject> inGameUI;   // data
    engine::Ref<engine::GameObject> endGameUI;  // data
    Rows endGameTexts;                          // data: end-screen name cells
    Rows endGameBonuses;                        // data: end-screen points cells
    engine::Ref<engine::GameObject> myScore;    // data, unused
    engine::Ref<engine::GameObject> myScoreText;   // data, unused
    engine::Ref<engine::GameObject> myScoreIndex;  // data, unused
    engine::Ref<engine::GameObject> closeButton;   // data
    bool end = false;

    // The end screen's rows, top first, as the last end step built them.
    const std::vector<EndRow>& endRows() const { return endRows_; }
    // The points the last end step reported for the local player, if it found its row.
    std::optional<int> reportedPoints() const { return reportedPoints_; }

    // The end step of the match.
    void showScores();

    void awake() override;
    void update() override;

  private:
    void checkRows(std::string_view field, const Rows& rows) const;
    void showRanking();
    void showRankedRow(const RankedEntry& entry);
    void lastFighterStanding();
    void showWinner();
    void fillEndRow(const RankedEntry& entry, const GameModeRules& mode);
    void paintSwatch(const RankedEntry& entry);
    void reportPoints(const GameModeRules& mode, int points, int value);
    void keepBest(int points, int value);
    int killsOf(const std::string& nickname) const;

    std::vector<EndRow> endRows_;
    std::vector<RankedEntry> ranking_;  // the live ranking, kept between frames
    std::optional<int> reportedPoints_;
};

void registerScoreManager(engine::Registry& registry);
