#pragma once

#include <string>

#include "engine/device.hpp"
#include "engine/system.hpp"

// Drives the menu where nobody clicks: while the device has menu plays left (see
// MenuPlayPresses), once the menu is up and the launcher idle, it presses the chosen mode's
// button, the outfit confirmation and Play, as a player would, through the buttons themselves;
// or, to play with friends, "Play with friends" and then Create room, or Join with a code
// typed into the code field.
struct MenuPilotSettings {
    std::string mode;  // a mode name ("classic", "lastman", "arena"); empty: keep the mode
    bool createPrivate = false;
    std::string joinCode{};  // typed as it stands; the field keeps what a code can hold
};

class MenuPilot final : public engine::System {
  public:
    MenuPilot(engine::Device& device, MenuPilotSettings settings)
        : device_(device), settings_(std::move(settings)) {}

    void configure(MenuPilotSettings settings) { settings_ = std::move(settings); }
    void beforeUpdate() override;

  private:
    bool menuReady() const;
    void press(std::string_view button);
    void playWithFriends();
    void type(std::string_view field, std::string_view text);

    engine::Device& device_;
    MenuPilotSettings settings_;
};

// Adds the pilot to the device (once; later calls change its settings).
MenuPilot& installMenuPilot(engine::Device& device, MenuPilotSettings settings = {});

// The menu's buttons by object name.
namespace menu_buttons {
inline constexpr std::string_view kClassic = "ClassicButton";
inline constexpr std::string_view kLastMan = "LastManButton";
inline constexpr std::string_view kArena = "ArenaButton";
inline constexpr std::string_view kConfirmOutfit = "SelectOutfitButton";
inline constexpr std::string_view kPlay = "PlayButton";
inline constexpr std::string_view kFriends = "FriendsButton";
inline constexpr std::string_view kCreateRoom = "CreateRoomButton";
inline constexpr std::string_view kJoinCode = "JoinCodeButton";
inline constexpr std::string_view kRoomCodeField = "RoomCodeField";
// The button of a mode name; empty for an unknown name.
std::string_view forMode(std::string_view mode);
}  // namespace menu_buttons
