#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/ref.hpp"
#include "engine/registry.hpp"

namespace ui {
class InputField;
class Text;
class Toggle;
}  // namespace ui

// The main menu's controller in the scene "Match-Launcher". Its start fills the player
// counters, rates the hardware, starts the music, records the screen view, signs in to the
// game services, lifts the loading overlay and restores the best score and the three
// toggles. Its handlers are bound to the menu's controls; the menu never starts a match
// itself (the mode buttons only record the mode for the launcher).
class MenuUI : public engine::Component {
  public:
    // Scene data.
    engine::Ref<engine::GameObject> soundOn, soundOff, musicOn, musicOff, vibrationOn, vibrationOff;
    engine::Ref<ui::Toggle> soundToggle, musicTOggle, vibrationToggle;
    engine::Ref<ui::Text> bestScore;
    engine::Ref<ui::InputField> nameInputField;
    engine::Ref<ui::Text> classicCount, lastManCount, arenaCount;
    // Divisors of the hardware rating.
    int CPU = 4;
    int VRAM = 1024;  // megabytes
    int RAM = 2048;   // megabytes
    int Shader = 30;
    int Pixel = 1250000;

    // The last rating and its parts.
    float scoreCPU = 0, scoreVRAM = 0, scoreRAM = 0, scoreShader = 0, scorePixel = 0;
    float scoreHardware = 0, scoreSystem = 0;

    void start() override;

    // Control handlers.
    void ClassicMode();
    void LastManMode();
    void ArenaMode();
    void changeSound();
    void changeMusic();
    void changeVibration();
    void ShowMyLeaderboard();
    void SisterGameAd();
    void AdUrl();
    // Asks the window to fill the screen or to stand as a window again; the desktop client
    // follows the request and keeps the choice in the settings store.
    void ToggleFullScreen();

    void ScoreSystem();
    void initiateSocial();
    void onSignInResult(bool success);
    void initSuccess();

    // True once the start sequence has run (the menu is up).
    bool shown() const { return shown_; }

  private:
    void fillCounters();
    void restoreToggles();
    void offerGeneratedName();
    void chooseMode(std::string_view mode);
    bool online() const;
    bool toggleOn(const engine::Ref<ui::Toggle>& toggle, std::string_view name) const;
    void showPair(const engine::Ref<engine::GameObject>& on,
                  const engine::Ref<engine::GameObject>& off, bool isOn);
    void openLink(std::string_view url);

    bool shown_ = false;
};

// "Player" and a number from 0 to 99998, as the menu offers a name nobody chose.
std::string generatedPlayerName(engine::Device& device);

void registerMenuUI(engine::Registry& registry);
