#pragma once

#include <string>
#include <string_view>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"
#include "game_services/game_services.hpp"
#include "ui/text.hpp"

// The menu's leaderboard screen: the device's game-services client shows a board here (its
// showLeaderboard), with the board's best rows from the room server, or the device's own best
// and "offline" when the server cannot be reached.
class LeaderboardScreen : public engine::Component {
  public:
    // Data.
    engine::Ref<engine::GameObject> panel;  // shown while a board is on screen
    engine::Ref<ui::Text> title;
    engine::Ref<ui::Text> rows;
    engine::Ref<ui::Text> status;
    int rowCount = 10;

    void awake() override;
    void onDestroy() override;

    // The board of the mode the menu has chosen.
    void ShowCurrentMode();
    void Show(std::string_view board);
    void Close();

  private:
    void fill(const game_services::LeaderboardPage& page);
};

// The rows as the screen lists them: "1. Ann  210", one a line.
std::string leaderboardLines(const game_services::LeaderboardPage& page);

void registerLeaderboardScreen(engine::Registry& registry);
