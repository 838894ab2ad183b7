/*
 * Shows the ranking while the match runs, then turns it into the end screen and the local player's
 * points. update adds up play time and redraws the rows from scoreList until showScores sets end;
 * after that the ranked entries pass through fillEndRow, which works out points, fills the cells
 * and collects endRows_. The local player's entry goes on through reportPoints to keepBest. An
 * entry's slot is its index in the row lists; its value is the group size without the fighter, or
 * kEliminated.
 */
#include "match/score_manager.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "fighters/player_manager.hpp"
#include "game_services/game_services.hpp"
#include "match/game_manager.hpp"
#include "match/leaderboard_config.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "ui/graphic.hpp"

namespace {
// Gives null for a slot outside the list, so rankings longer than the scene's rows do not read
// past the end.
engine::GameObject* rowAt(const scoreManager::Rows& rows, int slot) {
    if (slot < 0 || slot >= static_cast<int>(rows.size())) return nullptr;
    return rows[static_cast<std::size_t>(slot)].get();
}

void setShown(engine::GameObject* object, bool shown) {
    if (object != nullptr) object->setActive(shown);
}

// A ranking label sits in its row: the row is what shows and hides.
engine::GameObject* rowOf(engine::GameObject* label) {
    engine::Transform* parent = label != nullptr ? label->transform().parent() : nullptr;
    return parent != nullptr ? &parent->gameObject() : nullptr;
}

std::string withGroupSize(const std::string& nickname, int value) {
    // The value leaves out the fighter itself, so a value of 3 reads "x4".
    return nickname + " x" + std::to_string(value + 1);
}
}  // namespace

void scoreManager::awake() {
    // Publishes this component in the device's statics, where other code can reach it.
    Statics::of(device()).scoreManager = engine::Ref<::scoreManager>(this);
    checkRows("texts", texts);
    checkRows("colors", colors);
    checkRows("endGameTexts", endGameTexts);
    checkRows("endGameBonuses", endGameBonuses);
}

// Scene data with fewer rows than slots leaves the missing slots empty.
void scoreManager::checkRows(std::string_view field, const Rows& rows) const {
    if (rows.size() == static_cast<std::size_t>(kScoreRows)) return;
    device().log().error("scoreManager on '{}': {} holds {} rows, not {}", gameObject().name(),
                         field, rows.size(), kScoreRows);
}

// ---- the ranking during play

void scoreManager::update() {
    // Once the end screen is up, neither the clock nor the rows in play may change any more.
    if (end) return;
    timePassed += device().time().deltaTime;
    showRanking();
}

void scoreManager::showRanking() {
    rankEntries(scoreList, ranking_);
    for (const RankedEntry& entry : ranking_) showRankedRow(entry);
}

// The second row out means one fighter is left: the match is over.
void scoreManager::showRankedRow(const RankedEntry& entry) {
    engine::GameObject* label = rowAt(texts, entry.slot);
    setLabel(label, withGroupSize(entry.nickname, entry.value));
    const bool out = entry.value == kEliminated;
    // Hides the row rather than the label, so whatever else sits in the row goes with it. Set on
    // each frame, so a row shows again when its slot holds a fighter still in play.
    setShown(rowOf(label), !out);
    // Slots count from 0, so slot 1 is the second place. This repeats on each frame until end is
    // set, so what it calls has to bear being called again.
    if (out && entry.slot == 1) lastFighterStanding();
}

void scoreManager::lastFighterStanding() {
    if (PlayerManager* own = PlayerManager::instance(device())) own->endGame();
    showWinner();
}

void scoreManager::showWinner() {
    if (GameManager* gm = GameManager::Instance(device())) {
        setShown(gm->winTitle.get(), true);
        setShown(gm->timeTitle.get(), false);
    }
}

// ---- the end screen

void scoreManager::showScores() {
    // Stops update from adding further time to timePassed, which is converted just below.
    end = true;
    setShown(inGameUI.get(), false);
    setShown(endGameUI.get(), true);
    const GameModeRules& mode = gameModeRules(Statics::of(device()));
    // Replaces the raw seconds with those the mode counts. It has to come before the loop, because
    // fillEndRow scores with timePassed.
    timePassed = countedPlaySeconds(mode.points, timePassed);
    endRows_.clear();
    for (const RankedEntry& entry : rankEntries(scoreList)) fillEndRow(entry, mode);
    // The entries are handled in the order rankEntries returns them; sorting by slot makes
    // endRows_ read from first place down.
    std::sort(endRows_.begin(), endRows_.end(),
              [](const EndRow& a, const EndRow& b) { return a.slot < b.slot; });
    setShown(closeButton.get(), true);
}

void scoreManager::fillEndRow(const RankedEntry& entry, const GameModeRules& mode) {
    const GameManager* gm = GameManager::Instance(device());
    // The local player is recognised by nickname, the same key that finds kills and colours.
    // Without a game manager no entry counts as the player's own, and no points are reported.
    const bool mine = gm != nullptr && entry.nickname == gm->playerName;
    const int kills = killsOf(entry.nickname);
    // First place also brings up the winner title here, for matches that end without passing
    // through lastFighterStanding.
    if (mine && entry.slot == 0) showWinner();
    const int points = matchPoints(mode.points, entry, kills, timePassed);
    setLabel(rowAt(endGameTexts, entry.slot),
             mode.points.countsGroup ? withGroupSize(entry.nickname, entry.value) : entry.nickname);
    setLabel(rowAt(endGameBonuses, entry.slot), "+" + std::to_string(points));
    if (mine) reportPoints(mode, points, entry.value);
    // Has to follow the name label above, because for an eliminated fighter it overwrites that
    // cell with the plain nickname.
    paintSwatch(entry);
    const bool out = entry.value == kEliminated;
    // Stores the full group size: a value of 3 becomes 4, while an eliminated fighter gets 0
    // instead of a number derived from the marker value.
    endRows_.push_back({entry.slot, entry.nickname, out ? 0 : entry.value + 1, points, kills, out});
}

// An eliminated fighter's swatch loses its marker and its name cell the group size.
void scoreManager::paintSwatch(const RankedEntry& entry) {
    engine::GameObject* swatch = rowAt(colors, entry.slot);
    if (entry.value == kEliminated) {
        // The marker is found by its position among the swatch's children, so reordering them in
        // the scene would hide a different object.
        if (engine::Transform* marker = swatch ? swatch->transform().child(1) : nullptr)
            marker->gameObject().setActive(false);
        setLabel(rowAt(endGameTexts, entry.slot), entry.nickname);
        // An eliminated fighter's swatch keeps the colour from the scene; only fighters still in
        // play get theirs from colorList.
        return;
    }
    const auto colour = colorList.find(entry.nickname);
    if (swatch == nullptr || colour == colorList.end()) return;
    if (auto* picture = swatch->getComponent<ui::Graphic>()) picture->color = colour->second;
}

int scoreManager::killsOf(const std::string& nickname) const {
    const GameManager* gm = GameManager::Instance(device());
    if (gm == nullptr) return 0;
    const auto found = gm->kills.find(nickname);
    // A nickname with no entry has no recorded kills and counts as 0, as does a missing game
    // manager.
    return found != gm->kills.end() ? found->second : 0;
}

// ---- the local player's points

void scoreManager::reportPoints(const GameModeRules& mode, int points, int value) {
    reportedPoints_ = points;
    if (game_services::GameServices* services = game_services::find(device())) {
        services->activate();
        services->reportScore(leaderboardOf(device(), mode), points,
                              [logger = device().logger()](game_services::ReportOutcome) {
                                  logger->info("SCORE SEND");
                              });
    } else {
        device().log().warn("No game services on this device: the points are not reported");
    }
    // Runs with or without game services, so the local best does not depend on the report.
    keepBest(points, value);
}

// The best result is compared by points alone but kept with the group size added.
void scoreManager::keepBest(int points, int value) {
    Statics& statics = Statics::of(device());
    // With a best of 100, a result of 120 points and a value of 3 stores 120 + 3 + 1 = 124. The
    // next result is compared with 124, so it needs at least 125 points to replace it; an equal
    // result changes nothing.
    if (statics.best >= points) return;
    statics.best = points + value + 1;
    // Written to the settings as well, since the statics hold the value only in memory.
    prefs(device()).setInt(settings_keys::kBest, statics.best);
}

void registerScoreManager(engine::Registry& registry) {
    registry.add<scoreManager>("scoreManager")
        .field("gameTime", &scoreManager::gameTime)
        .field("texts", &scoreManager::texts)
        .field("colors", &scoreManager::colors)
        .field("inGameUI", &scoreManager::inGameUI)
        .field("endGameUI", &scoreManager::endGameUI)
        .field("endGameTexts", &scoreManager::endGameTexts)
        .field("endGameBonuses", &scoreManager::endGameBonuses)
        .field("myScore", &scoreManager::myScore)
        .field("myScoreText", &scoreManager::myScoreText)
        .field("myScoreIndex", &scoreManager::myScoreIndex)
        .field("closeButton", &scoreManager::closeButton);
}
