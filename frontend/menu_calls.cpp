#include "frontend/menu_calls.hpp"

#include "frontend/music_controller.hpp"
#include "game_services/game_services.hpp"
#include "match/game_modes.hpp"
#include "match/leaderboard_config.hpp"
#include "match/statics.hpp"
#include "services/app_analytics.hpp"

// The music player lives from the loading scene on; a menu opened without it (a test that
// loads the menu scene alone) plays nothing.
void MenuCalls::playMenuMusic(engine::Device& device) {
    if (MusicController* music = MusicController::instance(device)) music->PlayMusic();
}

void MenuCalls::stopMenuMusic(engine::Device& device) {
    if (MusicController* music = MusicController::instance(device)) music->StopMusic();
}

void MenuCalls::logMenuScreen(engine::Device& device, std::string_view screen) {
    Korvel::AppAnalytics::LogScreen(device, screen);
}

void MenuCalls::showModeLeaderboard(engine::Device& device) {
    game_services::GameServices* services = game_services::find(device);
    if (services == nullptr) {
        device.log().warn("No game services on this device: no leaderboards to show");
        return;
    }
    const std::string_view board = leaderboardOf(device, gameModeRules(Statics::of(device)));
    if (board.empty()) {
        device.log().warn("The chosen mode has no leaderboard");
        return;
    }
    services->showLeaderboard(board);
}
