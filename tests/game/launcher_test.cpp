#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/audio_source.hpp"
#include "frontend/music_controller.hpp"
#include "match/launcher.hpp"
#include "match/match_record.hpp"
#include "match/menu_play.hpp"
#include "match/ui_text.hpp"
#include "match_lab.hpp"
#include "ui/canvas_group.hpp"
#include "ui/input_field.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

constexpr int kSecond = 60;  // frames

Launcher* launcherOf(GameDevice& d) {
    return Launcher::instance(d.device);
}
// What the music player plays, "-" when silent.
std::string music(GameDevice& d) {
    MusicController* player = MusicController::instance(d.device);
    audio::AudioSource* source = player ? player->audioSource.get() : nullptr;
    return source && source->isPlaying() ? source->clip.name : "-";
}
std::string feedback(GameDevice& d) {
    return launcherOf(d) ? labelOf(launcherOf(d)->feedbackText.get()) : "";
}
bool atMenu(GameDevice& d) {
    return launcherOf(d) != nullptr && d.device.scenes().activeSceneName() == "Match-Launcher";
}
bool inMatch(GameDevice& d) {
    return d.match() != nullptr && d.device.scenes().activeSceneName() == "Match-Room for 1";
}

// A device at the menu that presses play only when the test says so.
GameDevice& atIdleMenu(MatchLab& lab, const std::string& name, int humans = 1) {
    GameDevice& d = lab.add(name, humans);
    MenuPlayPresses::of(d.device).remaining = 0;
    lab.boot(d);
    EXPECT_TRUE(lab.runUntil([&] { return atMenu(d); }));
    return d;
}

TEST(Launcher, ASoloPlayerWaitsFourSecondsThenLaunchesForOneWithSixBots) {
    MatchLab lab;
    GameDevice& solo = lab.add("Sam");
    prefs(solo.device).setInt(settings_keys::kMusic, 1);
    MenuPlayPresses::of(solo.device).remaining = 0;
    lab.boot(solo);
    ASSERT_TRUE(lab.runUntil([&] { return atMenu(solo); }));
    lab.frame();  // the menu's start, which starts the menu music
    EXPECT_EQ(solo.statics().userCount, 4) << "the room size until a launch says otherwise";
    ASSERT_TRUE(pressPlay(solo.device));
    ASSERT_TRUE(lab.runUntil([&] { return solo.client().isInRoom(); }));
    EXPECT_EQ(feedback(solo),
              "\nConnecting...\nOnConnectedToMaster: Next -> try to Join Random Room"
              "\n<Color=Red>OnJoinRandomFailed</Color>: Next -> Create a new Room"
              "\n<Color=Green>OnJoinedRoom</Color> with 1 Player(s)");
    EXPECT_TRUE(solo.log.contains("We load the 'Room for 1' "));
    EXPECT_TRUE(launcherOf(solo)->loaderAnime->activeSelf());
    EXPECT_EQ(music(solo), "search");
    const std::string room = solo.client().room()->name;
    launcherOf(solo)->Connect();  // a second press does not start over
    lab.frames(static_cast<int>(Launcher::kWaitSeconds) * kSecond - 10);
    ASSERT_TRUE(solo.client().isInRoom());
    EXPECT_EQ(solo.client().room()->name, room);
    EXPECT_TRUE(atMenu(solo)) << "still waiting";
    EXPECT_TRUE(solo.client().room()->open);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }));
    EXPECT_TRUE(solo.log.contains("MASTER"));
    EXPECT_TRUE(solo.log.contains("Send Launch Command"));
    EXPECT_EQ(solo.statics().userCount, 1);
    EXPECT_EQ(solo.bots(), 6);
    EXPECT_NE(music(solo), "search") << "the match music";
    EXPECT_NE(music(solo), "-");
    EXPECT_FALSE(solo.client().room()->open);
    EXPECT_FALSE(solo.client().room()->visible);
}

// Players who press play within the creator's four seconds play together, those pressing at
// the same moment included; one who comes after the launch finds the room closed and makes
// its own.
TEST(Launcher, PlayersWithinTheFourSecondsShareOneLaunchAndALaterOneGetsANewRoom) {
    struct Case {
        std::vector<int> pressAt;  // frames after the first press
    };
    for (const Case& c : {Case{{0, 0}}, Case{{0, 60, 150}}}) {
        SCOPED_TRACE(c.pressAt.size());
        MatchLab lab;
        std::vector<GameDevice*> players;
        for (std::size_t i = 0; i < c.pressAt.size(); ++i)
            players.push_back(&atIdleMenu(lab, "P" + std::to_string(i)));
        GameDevice& late = atIdleMenu(lab, "Late");
        for (int frame = 0, pressed = 0; pressed < static_cast<int>(players.size()); ++frame) {
            for (std::size_t i = 0; i < players.size(); ++i)
                if (c.pressAt[i] == frame) pressed += pressPlay(players[i]->device) ? 1 : 0;
            lab.frame();
        }
        ASSERT_TRUE(lab.runUntil([&] {
            for (GameDevice* d : players)
                if (!inMatch(*d)) return false;
            return true;
        }));
        const auto count = static_cast<int>(players.size());
        for (std::size_t i = 0; i < players.size(); ++i) {
            GameDevice& d = *players[i];
            EXPECT_EQ(d.statics().userCount, count) << i;
            EXPECT_EQ(d.log.contains("Recieved Launch Command"), i > 0) << i;
        }
        ASSERT_TRUE(pressPlay(late.device));
        ASSERT_TRUE(lab.runUntil([&] { return late.client().isInRoom(); }));
        EXPECT_NE(late.client().room()->name, players[0]->client().room()->name);
        EXPECT_EQ(late.client().playerCount(), 1U);
        ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }, 10 * kSecond));
        EXPECT_EQ(players[0]->bots(), 7 - count);
        EXPECT_EQ(late.bots(), 6);
    }
}

// The one whose wait ended while another was master stays at the menu for good, even once
// it is master itself.
TEST(Launcher, AMemberWhoseWaitEndedAsNonMasterNeverLaunches) {
    MatchLab lab;
    GameDevice& host = atIdleMenu(lab, "Host", 3);  // its own wait waits for a third player
    GameDevice& guest = atIdleMenu(lab, "Guest");
    pressPlay(host.device);
    ASSERT_TRUE(lab.runUntil([&] { return host.client().isInRoom(); }));
    pressPlay(guest.device);
    ASSERT_TRUE(lab.runUntil([&] { return guest.log.contains("CLIENT"); }, 6 * kSecond));
    host.client().disconnect();
    ASSERT_TRUE(lab.runUntil([&] { return guest.client().isMasterClient(); }));
    lab.frames(10 * kSecond);
    EXPECT_TRUE(atMenu(guest));
    EXPECT_FALSE(guest.log.contains("MASTER"));
    EXPECT_TRUE(guest.client().room()->open);
}

// Any member can call an RPC on the launcher's view: only the master's call, with a seat
// count a room has, launches.
TEST(Launcher, ALaunchFromAnotherMemberOrForNoSeatsIsDropped) {
    struct Case {
        bool fromMaster;
        std::uint8_t count;
    };
    for (const Case c : {Case{false, 2}, Case{true, 0}, Case{true, 9}}) {
        SCOPED_TRACE(static_cast<int>(c.count));
        MatchLab lab;
        GameDevice& host = atIdleMenu(lab, "Host", 3);
        GameDevice& guest = atIdleMenu(lab, "Guest", 3);
        pressPlay(host.device);
        ASSERT_TRUE(lab.runUntil([&] { return host.client().isInRoom(); }));
        pressPlay(guest.device);
        ASSERT_TRUE(lab.runUntil([&] { return host.client().playerCount() == 2; }));
        GameDevice& sender = c.fromMaster ? host : guest;
        auto* view = launcherOf(sender)->gameObject().getComponent<netsync::NetworkView>();
        ASSERT_NE(view, nullptr);
        view->rpc("launch", {c.count});
        lab.frames(kSecond);
        for (GameDevice* d : {&host, &guest}) {
            EXPECT_TRUE(atMenu(*d)) << d->device.name();
            EXPECT_FALSE(launcherOf(*d)->launched);
            EXPECT_TRUE(d->log.contains("Launcher: launch ")) << d->device.name();
        }
    }
}

TEST(Launcher, ADisconnectionReturnsToIdleWithItsCauseAndPlayConnectsAgain) {
    MatchLab lab;
    GameDevice& d = atIdleMenu(lab, "Sam");
    pressPlay(d.device);
    ASSERT_TRUE(lab.runUntil([&] { return d.client().isInRoom(); }));
    d.client().disconnect();
    lab.frame();
    Launcher& launcher = *launcherOf(d);
    EXPECT_EQ(launcher.state(), LauncherState::Idle);
    EXPECT_FALSE(launcher.isConnecting);
    EXPECT_FALSE(launcher.loaderAnime->activeSelf());
    EXPECT_TRUE(launcher.controlPanel->activeSelf());
    EXPECT_TRUE(feedback(d).ends_with("\n<Color=Red>OnDisconnected</Color> DisconnectByClient"));
    // The wait of the room it lost ends without a launch.
    lab.frames(5 * kSecond);
    EXPECT_TRUE(atMenu(d));
    // The panel is back but still takes no presses: making it usable is the menu's business.
    EXPECT_FALSE(ui::groupEffectOn(*launcher.controlPanel).interactable);
    EXPECT_FALSE(pressPlay(d.device));
    launcher.Connect();
    EXPECT_EQ(feedback(d), "\nConnecting...");
    ASSERT_TRUE(lab.runUntil([&] { return inMatch(d); }, 8 * kSecond));
}

// After a match the device is back at an idle menu with the registry cleared; play there,
// still connected, joins at once.
TEST(Launcher, BackAtTheMenuAfterAMatchPlayJoinsAtOnceWhileConnected) {
    MatchLab lab;
    GameDevice& d = lab.add("Sam");
    lab.boot(d);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }, 10 * kSecond));
    EXPECT_FALSE(backAtMenuAfterMatch(d.device));
    EXPECT_FALSE(d.statics().listem.empty());
    d.statics().minionMasters[5] = 1001;
    d.match()->LeaveRoom();
    ASSERT_TRUE(lab.runUntil([&] { return backAtMenuAfterMatch(d.device); }, 10 * kSecond));
    EXPECT_TRUE(d.client().isInLobby());
    EXPECT_TRUE(d.statics().listem.empty());
    EXPECT_EQ(d.statics().minionMasters[5], 0);
    EXPECT_EQ(MenuPlayPresses::of(d.device).remaining, 0) << "the menu does not play by itself";
    ASSERT_TRUE(pressPlay(d.device));
    EXPECT_EQ(feedback(d), "\nJoining Room...");
    ASSERT_TRUE(lab.runUntil([&] { return inMatch(d) && d.bots() == 6; }, 8 * kSecond));
}

// A knocked-out player's device keeps what it saw of the match and, four seconds later, is
// back at the menu, disconnected.
TEST(Launcher, AKnockOutLeadsBackToTheMenuWithTheMatchKept) {
    MatchLab lab;
    GameDevice& d = lab.add("Sam");
    lab.boot(d);
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }, 10 * kSecond));
    d.ownHuman()->Health = 0.0f;
    ASSERT_TRUE(lab.runUntil([&] { return backAtMenuAfterMatch(d.device); }, 10 * kSecond));
    EXPECT_FALSE(d.client().isConnected());
    const MatchRecord record = reportedRecord(d.device);
    EXPECT_TRUE(record.knockedOut);
    EXPECT_EQ(record.scene, "Match-Room for 1");
    EXPECT_EQ(record.seats.size(), 7U);
}

// The field shows the stored nickname and hands it on; an edit stores and hands on a new one,
// but never an empty one.
TEST(PlayerNameField, TheStoredNameIsKeptAndAnEmptyEditIsRefused) {
    struct Case {
        const char* stored;  // null: none
        const char* edit;
        const char* shown;
        const char* nickname;
        bool refused;
    };
    for (const Case c : {Case{"Ann", nullptr, "Ann", "Ann", false},
                         Case{nullptr, "Player7", "Player7", "Player7", false},
                         Case{"Ann", "", "", "Ann", true}}) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "-") + " / " + (c.edit ? c.edit : "-"));
        MatchLab lab;
        GameDevice& d = lab.add("unused");
        prefs(d.device).deleteKey(settings_keys::kPlayerName);
        if (c.stored) prefs(d.device).setString(settings_keys::kPlayerName, c.stored);
        MenuPlayPresses::of(d.device).remaining = 0;
        lab.boot(d);
        ASSERT_TRUE(lab.runUntil([&] { return atMenu(d); }));
        lab.frame();
        auto* field = d.device.find("NameField")->getComponent<ui::InputField>();
        ASSERT_NE(field, nullptr);
        if (c.edit) field->setText(c.edit);
        EXPECT_EQ(field->text(), c.shown);
        EXPECT_EQ(d.client().nickname(), c.nickname);
        EXPECT_EQ(prefs(d.device).getString(settings_keys::kPlayerName, "-"),
                  c.stored || (c.edit && !c.refused) ? c.nickname : "-");
        EXPECT_EQ(d.log.contains("Player Name is null or empty"), c.refused);
    }
}

// With no stored name the menu offers a generated one, which the field keeps and hands on.
TEST(PlayerNameField, WithoutAStoredNameTheMenusOfferIsKeptAndBecomesTheNickname) {
    MatchLab lab;
    GameDevice& d = lab.add("unused");
    prefs(d.device).deleteKey(settings_keys::kPlayerName);
    MenuPlayPresses::of(d.device).remaining = 0;
    lab.boot(d);
    ASSERT_TRUE(lab.runUntil([&] { return atMenu(d); }));
    lab.frame();
    const std::string stored = prefs(d.device).getString(settings_keys::kPlayerName);
    EXPECT_TRUE(stored.starts_with("Player")) << stored;
    EXPECT_EQ(d.device.find("NameField")->getComponent<ui::InputField>()->text(), stored);
    EXPECT_EQ(d.client().nickname(), stored);
}

}  // namespace
