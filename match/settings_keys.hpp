#pragma once

#include <string_view>

// The keys of the settings store, integers unless noted.
namespace settings_keys {

// Presence only: a store without it is from an older version and is erased on first run.
inline constexpr std::string_view kDataVersion = "ver0.1";
inline constexpr std::string_view kMusic = "music";                  // 1: music on
inline constexpr std::string_view kSound = "sound";                  // 1: sound effects on
inline constexpr std::string_view kVibration = "vibration";          // 1: haptics on
inline constexpr std::string_view kSelectedModel = "selectedModel";  // saved outfit index
inline constexpr std::string_view kBest = "best";                    // best result
inline constexpr std::string_view kPlayerName = "PlayerName";        // string: network nickname
inline constexpr std::string_view kArenaIndex = "ArenaIndex";        // picks the next Arena scene
// Presence only: the first-match and first-minion tutorials have been shown.
inline constexpr std::string_view kFirstMatchTutorialShown = "NotFirstTime1";
inline constexpr std::string_view kFirstMinionTutorialShown = "NotFirstTime2";
inline constexpr std::string_view kQuality = "xQuality";  // quality level chosen by hand
// The desktop window: its size in screen points and 1 when it fills the screen.
inline constexpr std::string_view kWindowWidth = "windowWidth";
inline constexpr std::string_view kWindowHeight = "windowHeight";
inline constexpr std::string_view kFullScreen = "fullScreen";

}  // namespace settings_keys
