#pragma once

#include <functional>
#include <string_view>

#include "engine/device.hpp"

// What the menu asks of the music player, the analytics wrapper and the game services, one
// function each, so that the menu knows none of them; a test may replace any of them.
struct MenuCalls {
    std::function<void(engine::Device&)> playMusic = playMenuMusic;
    std::function<void(engine::Device&)> stopMusic = stopMenuMusic;
    std::function<void(engine::Device&, std::string_view screen)> logScreen = logMenuScreen;
    std::function<void(engine::Device&)> showLeaderboards = showModeLeaderboard;

    static MenuCalls& of(engine::Device& device) { return device.state<MenuCalls>(); }

    static void playMenuMusic(engine::Device& device);
    static void stopMenuMusic(engine::Device& device);
    static void logMenuScreen(engine::Device& device, std::string_view screen);
    // The board of the mode chosen in the menu.
    static void showModeLeaderboard(engine::Device& device);
};
