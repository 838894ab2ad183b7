// The main menu: counters, the hardware rating, the toggles, the modes, sign-in and the
// player's name, the leaderboards and the links.
#include <regex>

#include <gtest/gtest.h>

#include "frontend/menu_calls.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "menu_lab.hpp"
#include "ui/button.hpp"
#include "ui/input_field.hpp"
#include "ui/text.hpp"
#include "ui/toggle.hpp"

namespace {
using menu_testing::MenuDevice;
namespace keys = settings_keys;

// An object that cannot be found reads as "(missing)", so the comparison fails with a readable
// text instead of a null access.
std::string labelText(MenuDevice& d, std::string_view name) {
    engine::GameObject* o = d.object(name);
    return o != nullptr ? o->getComponent<ui::Text>()->text : "(missing)";
}

std::string nameField(MenuDevice& d) {
    return d.object("NameField")->getComponent<ui::InputField>()->text();
}

// Cuts the suffix and reads the rest as a number: "2345 ONLINE" gives 2345. It is meant for online
// labels only, because a failed EXPECT does not stop the parsing that follows.
int countOf(const std::string& label) {
    const std::string suffix = " ONLINE";
    EXPECT_TRUE(label.ends_with(suffix)) << label;
    return std::stoi(label.substr(0, label.size() - suffix.size()));
}

TEST(MenuCounters, OnlineTheyStayInTheirRangesOfflineTheyReadOfflineMode) {
    // The seed is fixed when a device is built, so each one needs a new device. Forty of them
    // sample the ranges, whose upper bounds are exclusive.
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        MenuDevice d({}, seed);
        d.open();
        const int classic = countOf(labelText(d, "ClassicCount"));
        EXPECT_GE(classic, 2000);
        EXPECT_LT(classic, 4000);
        for (std::string_view other : {"LastManCount", "ArenaCount"}) {
            const int n = countOf(labelText(d, other));
            EXPECT_GE(n, 1000) << other;
            EXPECT_LT(n, 2000) << other;
        }
    }
    engine::DeviceFacts offline;
    offline.internet = engine::Reachability::NotReachable;
    MenuDevice d(offline);
    d.open();
    for (std::string_view label : {"ClassicCount", "LastManCount", "ArenaCount"})
        EXPECT_EQ(labelText(d, label), "OFFLINE MODE") << label;
}

// Only the screen size changes between the cases. The parts 1, 2, 1 and 2 have a mean of 1.5,
// which is the expected rating; counting the largest screen's 26 as a fifth part would give 32 / 5
// = 6.4.
TEST(MenuRating, TheDeviceFiguresRateItAndThePixelQuotientNeverCounts) {
    struct Case {
        int width, height;
        float pixelQuotient;
    };
    for (const Case& c : {Case{1280, 720, 0.0f}, Case{2560, 1440, 2.0f}, Case{7680, 4320, 26.0f}}) {
        engine::DeviceFacts facts;
        facts.graphicsShaderLevel = 45;
        facts.graphicsMemoryMB = 2048;
        facts.systemMemoryMB = 3800;
        facts.processorCount = 8;
        facts.screenWidth = c.width;
        facts.screenHeight = c.height;
        MenuDevice d(facts);
        d.open();
        const MenuUI& menu = d.menu();
        EXPECT_EQ(menu.scoreShader, 1.0f);
        EXPECT_EQ(menu.scoreVRAM, 2.0f);
        EXPECT_EQ(menu.scoreRAM, 1.0f);
        EXPECT_EQ(menu.scoreCPU, 2.0f);
        EXPECT_EQ(menu.scorePixel, c.pixelQuotient);
        EXPECT_EQ(menu.scoreHardware, 1.5f);
        EXPECT_EQ(menu.scoreSystem, 1.5f);
        EXPECT_EQ(Statics::of(d.device).SystemQuality, 1.5f);
        EXPECT_TRUE(d.log.contains("System Rating is = 1.5"));
    }
}

TEST(MenuRating, ADivisorOfZeroInTheSceneRatesItsPartZeroInsteadOfDividing) {
    MenuDevice d;
    d.open();
    MenuUI& menu = d.menu();
    // Opening the menu has already rated the device with the scene's own divisors, so the rating
    // is run again after this change.
    menu.CPU = 0;
    menu.ScoreSystem();
    EXPECT_EQ(menu.scoreCPU, 0.0f);
    EXPECT_TRUE(d.log.contains("the CPU divisor is 0"));
}

// What the store held when the music was asked to play or stop.
struct MusicCalls {
    // Each entry pairs the call with the music setting read inside the hook. Reading it at that
    // moment is what proves the order: a value read after the call could not tell whether it was
    // stored before or after the music was asked for.
    std::vector<std::pair<std::string, int>> calls;
    void watch(MenuDevice& d) {
        MenuCalls& hooks = MenuCalls::of(d.device);
        // The hook keeps a pointer to this recorder, which therefore has to stay in place while
        // the device runs.
        hooks.playMusic = [this](engine::Device& dev) {
            calls.emplace_back("play", prefs(dev).getInt(keys::kMusic));
        };
        hooks.stopMusic = [this](engine::Device& dev) {
            calls.emplace_back("stop", prefs(dev).getInt(keys::kMusic));
        };
    }
};

TEST(MenuToggles, MusicIsStoredBeforeItPlaysOrStopsAndTheIconsFollow) {
    MenuDevice d;
    MusicCalls music;
    // The hooks go in before the menu opens, because its start already makes two calls.
    music.watch(d);
    d.open();
    // The start: the menu tune is asked for, then the stored "off" stops it.
    ASSERT_EQ(music.calls.size(), 2u);
    EXPECT_EQ(music.calls[1], std::make_pair(std::string("stop"), 0));
    auto* toggle = d.object("MusicToggle")->getComponent<ui::Toggle>();
    // Changing the toggle runs the menu's handler at once; no frame is needed before the checks.
    toggle->setIsOn(true);
    EXPECT_EQ(music.calls.back(), std::make_pair(std::string("play"), 1));
    EXPECT_TRUE(d.shown("MusicToggleOn"));
    EXPECT_FALSE(d.shown("MusicToggleOff"));
    toggle->setIsOn(false);
    EXPECT_EQ(music.calls.back(), std::make_pair(std::string("stop"), 0));
    EXPECT_TRUE(d.shown("MusicToggleOff"));
}

TEST(MenuToggles, SoundAndVibrationStoreTheirStateAndSwapTheirIcons) {
    struct Case {
        std::string_view toggle, key, on, off;
    };
    for (const Case& c :
         {Case{"SoundToggle", keys::kSound, "SoundToggleOn", "SoundToggleOff"},
          Case{"VibrationToggle", keys::kVibration, "VibrationToggleOn", "VibrationToggleOff"}}) {
        // A new device has no marker in its store, so each case starts from the first-run values.
        MenuDevice d;
        d.open();
        auto* toggle = d.object(c.toggle)->getComponent<ui::Toggle>();
        EXPECT_TRUE(toggle->isOn()) << c.toggle;  // the first run's setting
        toggle->setIsOn(false);
        EXPECT_EQ(d.store().getInt(c.key, -1), 0) << c.toggle;
        EXPECT_FALSE(d.shown(c.on));
        EXPECT_TRUE(d.shown(c.off));
    }
}

// Classic and last man share game mode 0 and differ only in the time limit, while arena is mode 1
// without one. Each button therefore has to write both fields, or a value from the previous press
// would remain.
TEST(MenuModes, EachButtonWritesItsModeAndTheLastPressWins) {
    MenuDevice d;
    d.open();
    Statics& statics = Statics::of(d.device);
    d.menu().ClassicMode();
    EXPECT_EQ(statics.gameMode, 0);
    EXPECT_TRUE(statics.timeLimit);
    d.menu().LastManMode();
    EXPECT_EQ(statics.gameMode, 0);
    EXPECT_FALSE(statics.timeLimit);
    // Turns the time limit back on, so that the false seen below is arena's own write and not left
    // over from last man.
    d.menu().ClassicMode();
    d.menu().ArenaMode();
    EXPECT_EQ(statics.gameMode, 1);
    EXPECT_FALSE(statics.timeLimit);
}

// Sign-in outcomes and the name the menu stores or offers (the name field stores what it is
// offered).
struct SignInCase {
    std::string label;
    bool online;
    std::string account;  // empty: sign-in fails
    std::string storedBefore;
    std::string expected;  // the stored name and the field's; "Player…" for a generated one
    std::string logLine;
};

TEST(MenuSignIn, AStoredNameIsNeverReplacedAndAMissingOneIsSignedInOrGenerated) {
    // The cases cross online or offline and sign-in success or failure with a name stored or not.
    // A stored name wins in each of them; the account name is used only when there is none and
    // sign-in succeeds.
    const std::vector<SignInCase> cases = {
        {"signed in, no name yet", true, "Zoe", "", "Zoe", "trying to log"},
        {"signed in, a name stored", true, "Zoe", "Ann", "Ann", "trying to log"},
        {"sign-in fails", true, "", "", "Player…", "Failed to authenticate"},
        {"sign-in fails, a name stored", true, "", "Ann", "Ann", "Failed to authenticate"},
        {"offline", false, "Zoe", "", "Player…", ""},
        {"offline, a name stored", false, "Zoe", "Ann", "Ann", ""},
    };
    // Accepts "Player0" and "Player42" but not "Player007": a number of up to five digits without
    // leading zeros.
    const std::regex generated("Player(0|[1-9][0-9]{0,4})");
    for (const SignInCase& c : cases) {
        engine::DeviceFacts facts;
        if (!c.online) facts.internet = engine::Reachability::NotReachable;
        MenuDevice d(facts);
        // The offline cases get an account that would succeed too, so a generated name there shows
        // that sign-in was not even tried.
        d.signInAs(c.account);
        // Without the marker, opening the menu would erase the stored name and the cases with one
        // would test nothing.
        d.store().setInt(keys::kDataVersion, 1);
        if (!c.storedBefore.empty()) d.store().setString(keys::kPlayerName, c.storedBefore);
        d.open();
        const std::string stored = d.store().getString(keys::kPlayerName);
        // The field is compared with the store and not with the expected text, so the check also
        // covers generated names, which are not known beforehand.
        EXPECT_EQ(nameField(d), stored) << c.label;
        if (c.expected == "Player…") {
            EXPECT_TRUE(std::regex_match(stored, generated)) << c.label << ": " << stored;
        } else {
            EXPECT_EQ(stored, c.expected) << c.label;
        }
        if (!c.logLine.empty()) {
            EXPECT_TRUE(d.log.contains(c.logLine)) << c.label;
        }
        if (!c.online) {
            EXPECT_FALSE(d.log.contains("trying to log")) << c.label;
        }
    }
}

TEST(MenuSignIn, ALaterVisitFindsTheUserSignedInAndOnlyReactivatesTheClient) {
    MenuDevice d;
    d.signInAs("Zoe");
    d.open();
    // Opening again reloads the scene on the same device. The sign-in outlives the scene, so the
    // second start takes the other branch and the attempt is logged just once.
    d.open();
    EXPECT_EQ(d.log.count("trying to log"), 1u);
    EXPECT_EQ(d.log.count("Already Signed in!"), 1u);
}

TEST(MenuNames, AGeneratedNameIsPlayerAndTheDrawWithoutLeadingZeros) {
    for (std::uint64_t seed = 1; seed <= 200; ++seed) {
        // The generator needs only a device, so no menu is opened and 200 seeds stay cheap.
        engine::Device device(MenuDevice::settings({}, seed, nullptr));
        const std::string name = generatedPlayerName(device);
        ASSERT_TRUE(name.starts_with("Player")) << name;
        // "Player" has six letters, so what is left is the number.
        const std::string number = name.substr(6);
        ASSERT_FALSE(number.empty());
        EXPECT_TRUE(number == "0" || number.front() != '0') << name;
        // The bound is exclusive: 99998 is the largest number allowed.
        EXPECT_LT(std::stoi(number), 99999) << name;
    }
}

TEST(MenuLinks, TheTwoLinkButtonsAskTheDeviceToOpenTheirLinks) {
    MenuDevice d;
    d.open();
    d.menu().SisterGameAd();
    d.menu().AdUrl();
    // The device collects the requested links in its facts, in the order of the calls, so the test
    // can inspect them without opening anything.
    const auto& links = d.device.facts().openedLinks;
    ASSERT_EQ(links.size(), 2u);
    EXPECT_TRUE(links[0].starts_with("https://"));
    EXPECT_NE(links[0], links[1]);
}

// The full-screen button asks the window to fill the screen, and to stand as a window again.
TEST(MenuWindowMode, TheFullScreenButtonTogglesTheWindowsRequest) {
    MenuDevice d;
    d.open();
    engine::GameObject* button = d.device.find("FullScreenButton");
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->getComponent<ui::Button>(), nullptr);
    // The first change goes through the button and the second through the method. Both act on the
    // same flag, which shows that the button is wired to it.
    button->getComponent<ui::Button>()->press();
    EXPECT_TRUE(d.device.facts().fullScreen);
    d.menu().ToggleFullScreen();
    EXPECT_FALSE(d.device.facts().fullScreen);
}

TEST(MenuStart, TheSocialSdkIsInitialisedAndTheScreenViewRecordedOnEveryVisit) {
    MenuDevice d;
    std::vector<std::string> screens;
    // Set before the first opening, since the screen view is recorded during the menu's start.
    MenuCalls::of(d.device).logScreen = [&](engine::Device&, std::string_view s) {
        screens.emplace_back(s);
    };
    d.open();
    d.open();
    // One entry for each visit: unlike the sign-in, this is repeated whenever the scene starts.
    EXPECT_EQ(screens, (std::vector<std::string>{"Menu", "Menu"}));
    EXPECT_EQ(d.log.count("Social SDK initialised"), 2u);
}

}  // namespace
