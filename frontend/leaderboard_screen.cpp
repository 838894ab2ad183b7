/*
 * Shows one leaderboard at a time in a panel. Awake hands the game services a callback and hides
 * the panel; a request for the current mode goes to the services, whose callback leads to Show.
 * Show puts up the title and a placeholder, then asks for the top rows, and fill replaces the
 * placeholder when the page arrives.
 */
#include "frontend/leaderboard_screen.hpp"

#include <algorithm>

#include "engine/device.hpp"
#include "match/leaderboard_config.hpp"
#include "match/statics.hpp"

namespace {

constexpr int kMostRowsShown = 30;

std::string titleOf(engine::Device& device, std::string_view board) {
    const auto& boards = leaderboardConfig(device).boards;
    // A board missing from the configuration is titled with its own id rather than left blank.
    const auto found =
        std::find_if(boards.begin(), boards.end(), [&](const auto& b) { return b.id == board; });
    return found != boards.end() ? found->title : std::string(board);
}

void setText(const engine::Ref<ui::Text>& text, std::string value) {
    if (text) text->text = std::move(value);
}

}  // namespace

std::string leaderboardLines(const game_services::LeaderboardPage& page) {
    if (page.rows.empty()) return "No scores yet";
    std::string lines;
    for (std::size_t i = 0; i < page.rows.size(); ++i) {
        // The break goes before each row but the first, so the text has no trailing empty line.
        // Ranks are positions in the page, so equal scores still get different numbers.
        if (i > 0) lines += '\n';
        lines += std::to_string(i + 1) + ". " + page.rows[i].name + "  " +
                 std::to_string(page.rows[i].score);
    }
    return lines;
}

void LeaderboardScreen::awake() {
    if (auto* services = game_services::find(device())) {
        // The callback holds a Ref and tests it, so a call after the screen is gone does nothing.
        engine::Ref<LeaderboardScreen> self(*this);
        services->setScreen([self](std::string_view board) {
            if (self) self->Show(board);
        });
    }
    if (panel) panel->setActive(false);
}

void LeaderboardScreen::onDestroy() {
    if (auto* services = game_services::find(device())) services->setScreen(nullptr);
}

void LeaderboardScreen::ShowCurrentMode() {
    const std::string_view board = leaderboardOf(device(), gameModeRules(Statics::of(device())));
    if (auto* services = game_services::find(device()); services && !board.empty())
        services->showLeaderboard(board);
}

void LeaderboardScreen::Show(std::string_view board) {
    if (panel) panel->setActive(true);
    setText(title, titleOf(device(), board));
    // Set before the request, so the placeholder cannot overwrite an answer that arrives during
    // loadTop itself.
    setText(rows, "Loading...");
    setText(status, "");
    auto* services = game_services::find(device());
    if (services == nullptr) return;
    engine::Ref<LeaderboardScreen> self(*this);
    // Keeps scene data within 1 to 30: a rowCount of 0 asks for 1 row, 50 asks for 30.
    services->loadTop(board, std::clamp(rowCount, 1, kMostRowsShown),
                      [self](const game_services::LeaderboardPage& page) {
                          if (self) self->fill(page);
                      });
}

void LeaderboardScreen::fill(const game_services::LeaderboardPage& page) {
    setText(rows, leaderboardLines(page));
    setText(status, page.online ? "" : "offline");
}

void LeaderboardScreen::Close() {
    if (panel) panel->setActive(false);
}

void registerLeaderboardScreen(engine::Registry& registry) {
    registry.add<LeaderboardScreen>("LeaderboardScreen")
        .field("panel", &LeaderboardScreen::panel)
        .field("title", &LeaderboardScreen::title)
        .field("rows", &LeaderboardScreen::rows)
        .field("status", &LeaderboardScreen::status)
        .field("rowCount", &LeaderboardScreen::rowCount)
        .method("ShowCurrentMode", &LeaderboardScreen::ShowCurrentMode)
        .method("Close", &LeaderboardScreen::Close);
}
