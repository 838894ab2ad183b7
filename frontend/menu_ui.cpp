/*
 * Runs the main menu: it fills the labels, rates the hardware, restores the sound, music and
 * vibration toggles, and settles the player's name. Start does all of this in a fixed order, and
 * later the buttons call the same public methods. Toggles and name live in the settings store,
 * while the best score, hardware rating and chosen mode live in the device's statics. Music,
 * analytics and leaderboards are reached through the replaceable functions of MenuCalls. Sign-in
 * finishes through a callback, which may come after start has returned.
 */
#include "frontend/menu_ui.hpp"

#include <cstdint>

#include "engine/device.hpp"
#include "frontend/menu_calls.hpp"
#include "frontend/menu_links.hpp"
#include "game_services/game_services.hpp"
#include "match/loading.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "social/social.hpp"
#include "ui/input_field.hpp"
#include "ui/text.hpp"
#include "ui/toggle.hpp"

namespace {
namespace keys = settings_keys;

// The decorative counters: a uniform draw in [low, high) per mode, in this order.
struct CounterRange {
    int low;
    int high;
};
constexpr CounterRange kClassicPlayers{2000, 4000};
constexpr CounterRange kOtherModePlayers{1000, 2000};
constexpr int kGeneratedNameLimit = 99999;  // exclusive
// One quarter for each of the four hardware scores, which makes the rating their mean; adding a
// fifth score means changing this too.
constexpr float kRatingWeight = 0.25f;
constexpr std::string_view kOffline = "OFFLINE MODE";

void setLabel(const engine::Ref<ui::Text>& label, std::string text) {
    if (ui::Text* t = label.get()) t->text = std::move(text);
}

std::string onlineCount(engine::Device& device, CounterRange range) {
    return std::to_string(device.random().range(range.low, range.high)) + " ONLINE";
}

// A divisor from scene data may be anything; one that is not positive rates as 0.
float quotient(engine::Device& device, std::int64_t figure, int divisor, std::string_view name) {
    if (divisor <= 0) {
        device.log().error("MenuUI: the {} divisor is {}, so it rates 0", name, divisor);
        return 0.0f;
    }
    // The division is between integers and drops the remainder before the cast: 4096 over 1000
    // rates 4, not 4.096, and a figure below its divisor rates 0.
    return static_cast<float>(figure / divisor);
}
}  // namespace

// Gives "Player0" to "Player99998". Nothing checks for duplicates, so two devices can draw the
// same name.
std::string generatedPlayerName(engine::Device& device) {
    return "Player" + std::to_string(device.random().range(0, kGeneratedNameLimit));
}

void MenuUI::start() {
    // The SDK may answer after the menu has been destroyed, so the callback carries a Ref and
    // looks it up instead of keeping a bare pointer.
    const engine::Ref<MenuUI> self(this);
    social::sdk(device()).initialise([self] {
        if (MenuUI* menu = self.get()) menu->initSuccess();
    });
    fillCounters();
    ScoreSystem();
    MenuCalls::of(device()).playMusic(device());
    MenuCalls::of(device()).logScreen(device(), "Menu");
    initiateSocial();
    if (Loading* overlay = Loading::instance(device())) overlay->gameObject().setActive(false);
    setLabel(bestScore, std::to_string(Statics::of(device()).best));
    // Must come before the three change calls. Those copy the toggles' state into the store, so
    // running them first would overwrite the player's saved settings with whatever the scene's
    // toggles held. After the restore they write back the same values and bring the on and off
    // icons, and the music, into line.
    restoreToggles();
    changeSound();
    changeMusic();
    changeVibration();
    // Last on purpose: MenuPilot waits for this flag before pressing anything, so it must not be
    // set while the toggles are still being restored.
    shown_ = true;
}

bool MenuUI::online() const {
    // Every state but NotReachable counts as online; this is what the device reports, not a test
    // of any server.
    return device().facts().internet != engine::Reachability::NotReachable;
}

void MenuUI::fillCounters() {
    if (!online()) {
        for (const auto* label : {&classicCount, &lastManCount, &arenaCount})
            setLabel(*label, std::string(kOffline));
        return;
    }
    // The figures are drawn at random once per start and do not come from a server.
    setLabel(classicCount, onlineCount(device(), kClassicPlayers));
    setLabel(lastManCount, onlineCount(device(), kOtherModePlayers));
    setLabel(arenaCount, onlineCount(device(), kOtherModePlayers));
}

// Scores of 2, 4, 8 and 2 for shader, video memory, memory and processor add up to 16 and give a
// rating of 4. The pixel score is kept in its own field and does not enter the rating. The result
// goes to the statics, where code outside the menu can read it.
void MenuUI::ScoreSystem() {
    const engine::DeviceFacts& facts = device().facts();
    scoreShader = quotient(device(), facts.graphicsShaderLevel, Shader, "Shader");
    scoreVRAM = quotient(device(), facts.graphicsMemoryMB, VRAM, "VRAM");
    scoreRAM = quotient(device(), facts.systemMemoryMB, RAM, "RAM");
    scoreCPU = quotient(device(), facts.processorCount, CPU, "CPU");
    // Widened before multiplying, so the product is computed in 64 bits whatever the screen size.
    const std::int64_t pixels = std::int64_t{facts.screenWidth} * facts.screenHeight;
    scorePixel = quotient(device(), pixels, Pixel, "Pixel");
    scoreHardware = (scoreShader + scoreVRAM + scoreRAM + scoreCPU) * kRatingWeight;
    scoreSystem = scoreHardware;
    Statics::of(device()).SystemQuality = scoreHardware;
    device().log().info("System Rating is = {}", scoreHardware);
}

// ---- toggles: each stores its state before acting on it, since the music reads the store

bool MenuUI::toggleOn(const engine::Ref<ui::Toggle>& toggle, std::string_view name) const {
    // A missing toggle reads as off, so the change methods then store 0 and show the off icon.
    if (const ui::Toggle* t = toggle.get()) return t->isOn();
    device().log().error("<Color=Red><b>Missing</b></Color> {} Reference.", name);
    return false;
}

void MenuUI::restoreToggles() {
    store::SettingsStore& store = prefs(device());
    // Set without notifying, so that restoring a value is not taken for a click and does not run
    // the change handlers halfway through.
    if (auto* t = musicTOggle.get()) t->setIsOnWithoutNotify(store.getInt(keys::kMusic) != 0);
    if (auto* t = soundToggle.get()) t->setIsOnWithoutNotify(store.getInt(keys::kSound) != 0);
    if (auto* t = vibrationToggle.get())
        t->setIsOnWithoutNotify(store.getInt(keys::kVibration) != 0);
}

void MenuUI::showPair(const engine::Ref<engine::GameObject>& on,
                      const engine::Ref<engine::GameObject>& off, bool isOn) {
    // Exactly one of the two icons is active afterwards when both are present; either may be
    // absent.
    if (auto* o = on.get()) o->setActive(isOn);
    if (auto* o = off.get()) o->setActive(!isOn);
}

void MenuUI::changeSound() {
    const bool on = toggleOn(soundToggle, "soundToggle");
    showPair(soundOn, soundOff, on);
    prefs(device()).setInt(keys::kSound, on ? 1 : 0);
}

void MenuUI::changeVibration() {
    const bool on = toggleOn(vibrationToggle, "vibrationToggle");
    showPair(vibrationOn, vibrationOff, on);
    prefs(device()).setInt(keys::kVibration, on ? 1 : 0);
}

void MenuUI::changeMusic() {
    const bool on = toggleOn(musicTOggle, "musicTOggle");
    showPair(musicOn, musicOff, on);
    prefs(device()).setInt(keys::kMusic, on ? 1 : 0);
    MenuCalls& calls = MenuCalls::of(device());
    // Both branches act at once, so at start a saved "off" stops the music that start had begun a
    // few steps earlier.
    if (on)
        calls.playMusic(device());
    else
        calls.stopMusic(device());
}

// ---- modes, leaderboards, links

void MenuUI::chooseMode(std::string_view mode) {
    // Modes are looked up by name, so a misspelt one shows up only as this log line at run time.
    if (!selectGameMode(Statics::of(device()), mode))
        device().log().error("MenuUI: no game mode '{}'", mode);
}

void MenuUI::ClassicMode() {
    chooseMode("classic");
}

void MenuUI::LastManMode() {
    chooseMode("lastman");
}

void MenuUI::ArenaMode() {
    chooseMode("arena");
}

void MenuUI::ShowMyLeaderboard() {
    MenuCalls::of(device()).showLeaderboards(device());
}

void MenuUI::openLink(std::string_view url) {
    device().facts().openLink(std::string(url));
}

void MenuUI::SisterGameAd() {
    openLink(menu_links::kSisterGame);
}

void MenuUI::AdUrl() {
    openLink(menu_links::kAdLink);
}

void MenuUI::ToggleFullScreen() {
    // A reference into the device's facts, so the flip takes effect there and not on a copy.
    bool& fullScreen = device().facts().fullScreen;
    fullScreen = !fullScreen;
}

// ---- sign-in and the player's name

void MenuUI::initiateSocial() {
    // Offline, no sign-in is tried and a generated name is offered. A device without game services
    // is treated as a failed sign-in, which ends in the same offer.
    if (!online()) {
        offerGeneratedName();
        return;
    }
    game_services::GameServices* services = game_services::find(device());
    if (services == nullptr) {
        device().log().warn("MenuUI: no game services on this device");
        onSignInResult(false);
        return;
    }
    // A session that is already signed in, for instance on a return to the menu, is only
    // activated; the name is not looked at again.
    if (services->authenticated()) {
        services->activate();
        device().log().info("Already Signed in!");
        return;
    }
    // The services are configured and activated before signIn, whose answer arrives through the
    // callback below.
    services->initialise({.debugLogging = true});
    services->activate();
    device().log().info("trying to log");
    const engine::Ref<MenuUI> self(this);
    services->signIn([self](bool success) {
        if (MenuUI* menu = self.get()) menu->onSignInResult(success);
    });
}

void MenuUI::onSignInResult(bool success) {
    if (!success) {
        device().log().info("Failed to authenticate");
        offerGeneratedName();
        return;
    }
    store::SettingsStore& store = prefs(device());
    // A stored name wins over the account's, so signing in never renames a player who already has
    // one.
    if (store.hasKey(keys::kPlayerName)) return;
    game_services::GameServices* services = game_services::find(device());
    const std::string name = services != nullptr ? services->userName() : std::string();
    // Covers both services that are gone by now and an account without a name: an empty name is
    // not stored, and a generated one is offered.
    if (name.empty()) {
        offerGeneratedName();
        return;
    }
    store.setString(keys::kPlayerName, name);
    if (auto* field = nameInputField.get()) field->setText(name);
}

// Only offered: storing it is the name field's business.
void MenuUI::offerGeneratedName() {
    // Without this check every offline start would put a new random name over the player's own in
    // the field.
    if (prefs(device()).hasKey(keys::kPlayerName)) return;
    const std::string name = generatedPlayerName(device());
    if (auto* field = nameInputField.get()) field->setText(name);
}

void MenuUI::initSuccess() {
    device().log().info("Social SDK initialised");
}

void registerMenuUI(engine::Registry& registry) {
    // The rating divisors are listed as fields because their values come from scene data. The
    // names are plain strings the compiler cannot check against that data, so the odd spelling of
    // "musicTOggle" has to stay the same on both sides.
    registry.add<MenuUI>("MenuUI")
        .field("soundOn", &MenuUI::soundOn)
        .field("soundOff", &MenuUI::soundOff)
        .field("musicOn", &MenuUI::musicOn)
        .field("musicOff", &MenuUI::musicOff)
        .field("vibrationOn", &MenuUI::vibrationOn)
        .field("vibrationOff", &MenuUI::vibrationOff)
        .field("soundToggle", &MenuUI::soundToggle)
        .field("musicTOggle", &MenuUI::musicTOggle)
        .field("vibrationToggle", &MenuUI::vibrationToggle)
        .field("bestScore", &MenuUI::bestScore)
        .field("nameInputField", &MenuUI::nameInputField)
        .field("classicCount", &MenuUI::classicCount)
        .field("lastManCount", &MenuUI::lastManCount)
        .field("arenaCount", &MenuUI::arenaCount)
        .field("CPU", &MenuUI::CPU)
        .field("VRAM", &MenuUI::VRAM)
        .field("RAM", &MenuUI::RAM)
        .field("Shader", &MenuUI::Shader)
        .field("Pixel", &MenuUI::Pixel)
        .method("ClassicMode", &MenuUI::ClassicMode)
        .method("LastManMode", &MenuUI::LastManMode)
        .method("ArenaMode", &MenuUI::ArenaMode)
        .method("changeSound", &MenuUI::changeSound)
        .method("changeMusic", &MenuUI::changeMusic)
        .method("changeVibration", &MenuUI::changeVibration)
        .method("ShowMyLeaderboard", &MenuUI::ShowMyLeaderboard)
        .method("SisterGameAd", &MenuUI::SisterGameAd)
        .method("ToggleFullScreen", &MenuUI::ToggleFullScreen)
        .method("AdUrl", &MenuUI::AdUrl)
        .method("ScoreSystem", &MenuUI::ScoreSystem)
        .method("initiateSocial", &MenuUI::initiateSocial)
        .method("initSuccess", &MenuUI::initSuccess);
}
