#pragma once

#include <string_view>

// The scenes of the chain every run goes through: the splash at start, the loading scene,
// whose overlay brings in the menu, and the menu, which holds the launcher.
namespace scene_names {
inline constexpr std::string_view kSplash = "Splash";
inline constexpr std::string_view kLoading = "Loading";
inline constexpr std::string_view kMenu = "Match-Launcher";
}  // namespace scene_names
