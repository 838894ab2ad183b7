#include "frontend/menu_calls.hpp"

#include "game_services/game_services.hpp"
#include "match/score_sheet.hpp"

// The music player and the analytics wrapper are not on the device yet: the requests are
// logged so that a run shows where they would act.
void MenuCalls::playMenuMusic(engine::Device& device) {
    device.log().debug("Menu music: play");
}

void MenuCalls::stopMenuMusic(engine::Device& device) {
    device.log().debug("Menu music: stop");
}

void MenuCalls::logMenuScreen(engine::Device& device, std::string_view screen) {
    device.log().debug("Screen view: {}", screen);
}

void MenuCalls::showAllLeaderboards(engine::Device& device) {
    game_services::GameServices* services = game_services::find(device);
    if (services == nullptr) {
        device.log().warn("No game services on this device: no leaderboards to show");
        return;
    }
    for (std::string_view board : leaderboardIds()) services->showLeaderboard(board);
}
