#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/friends_panel.hpp"
#include "frontend/menu_pilot.hpp"
#include "match/launcher.hpp"
#include "match/menu_play.hpp"
#include "match/private_room_news.hpp"
#include "match/ui_text.hpp"
#include "match_lab.hpp"
#include "ui/button.hpp"
#include "ui/canvas_group.hpp"
#include "ui/input_field.hpp"

namespace {

using game_testing::GameDevice;
using game_testing::MatchLab;

constexpr int kSecond = 60;  // frames

Launcher& launcherOf(GameDevice& d) {
    return *Launcher::instance(d.device);
}
std::string feedback(GameDevice& d) {
    return labelOf(launcherOf(d).feedbackText.get());
}
bool atIdleMenu(GameDevice& d) {
    return Launcher::instance(d.device) != nullptr && launcherOf(d).started() &&
           launcherOf(d).state() == LauncherState::Idle;
}
bool inMatch(GameDevice& d) {
    return d.match() != nullptr && d.device.scenes().activeSceneName() == "Match-Room for 1";
}
std::string shownCode(GameDevice& d) {
    engine::GameObject* label = d.device.find("RoomCode");
    return label != nullptr && label->activeInHierarchy() ? labelOf(label) : "";
}

// A device at the menu whose pilot plays with friends once told to (see playWithFriends).
GameDevice& atMenu(MatchLab& lab, const std::string& name) {
    GameDevice& d = lab.add(name);
    MenuPlayPresses::of(d.device).remaining = 0;
    lab.boot(d);
    EXPECT_TRUE(lab.runUntil([&] { return atIdleMenu(d); }));
    return d;
}
// The menu pilot presses "Play with friends" and Create room, or types `code` and Join.
void playWithFriends(GameDevice& d, bool create, const std::string& code = "") {
    installMenuPilot(d.device, {.mode = "classic", .createPrivate = create, .joinCode = code});
    MenuPlayPresses::of(d.device).remaining = 1;
}

// One device makes a private room, a friend joins it by its code typed carelessly, and the two
// play one match together; a stranger pressing Play at the same time is never put with them.
TEST(FriendsRoom, AFriendJoinsByCodeAndTheyPlayOneMatchWhileAStrangerPlaysApart) {
    MatchLab lab;
    GameDevice& host = atMenu(lab, "Ann");
    GameDevice& buddy = atMenu(lab, "Ben");
    GameDevice& stranger = atMenu(lab, "Sam");
    std::vector<std::string> printed;
    PrivateRoomNews::of(host.device).codeShown = [&](const std::string& c) {
        printed.push_back(c);
    };

    playWithFriends(host, true);
    ASSERT_TRUE(lab.runUntil([&] { return host.client().isInRoom(); }));
    const std::string code = host.client().room()->code;
    ASSERT_EQ(code.size(), 6U);
    EXPECT_EQ(shownCode(host), "Room code: " + code);
    EXPECT_EQ(printed, std::vector<std::string>{code});
    EXPECT_TRUE(
        feedback(host).ends_with("OnCreatedRoom: a private Room"
                                 "\n<Color=Green>OnJoinedRoom</Color> with 1 Player(s)"))
        << feedback(host);
    ASSERT_TRUE(pressPlay(stranger.device));
    ASSERT_TRUE(lab.runUntil([&] { return stranger.client().isInRoom(); }));
    EXPECT_NE(stranger.client().room()->name, host.client().room()->name);

    // Past the launcher's four seconds the maker still waits: for a friend.
    lab.frames(6 * kSecond);
    EXPECT_EQ(host.device.scenes().activeSceneName(), "Match-Launcher");
    EXPECT_EQ(host.client().playerCount(), 1U);

    std::string typed = " " + code.substr(0, 3) + "-" + code.substr(3) + " ";
    for (char& c : typed) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    playWithFriends(buddy, false, typed);
    ASSERT_TRUE(lab.runUntil([&] { return buddy.client().isInRoom(); }));
    EXPECT_EQ(buddy.client().room()->name, host.client().room()->name);
    EXPECT_EQ(shownCode(buddy), "Room code: " + code);
    lab.frame();
    EXPECT_TRUE(feedback(host).ends_with("\nBen joined")) << feedback(host);
    ASSERT_TRUE(lab.runUntil([&] { return inMatch(host) && inMatch(buddy); }, 8 * kSecond));
    ASSERT_TRUE(lab.runUntil([&] { return lab.allSeeSevenFighters(); }, 8 * kSecond));
    for (GameDevice* d : {&host, &buddy}) {
        EXPECT_EQ(d->statics().userCount, 2) << d->device.name();
        EXPECT_EQ(d->bots(), 5) << d->device.name();
    }
    EXPECT_EQ(stranger.statics().userCount, 1);
    EXPECT_EQ(stranger.bots(), 6);
}

// A code of the wrong form goes nowhere; one the server does not know is refused with its
// reason, and the menu takes the right one afterwards.
TEST(FriendsRoom, AWrongCodeIsRefusedOnTheMenuAndTheRightOneThenJoins) {
    MatchLab lab;
    GameDevice& host = atMenu(lab, "Ann");
    GameDevice& guest = atMenu(lab, "Ben");
    std::vector<std::string> refusals;
    PrivateRoomNews::of(guest.device).codeRefused = [&](const std::string& r) {
        refusals.push_back(r);
    };
    playWithFriends(host, true);
    ASSERT_TRUE(lab.runUntil([&] { return host.client().isInRoom(); }));
    const std::string code = host.client().room()->code;

    launcherOf(guest).JoinRoomByCode("K7Q");
    EXPECT_EQ(feedback(guest), "\nA room code is 6 letters and digits");
    EXPECT_EQ(launcherOf(guest).state(), LauncherState::Idle);

    const std::string wrong = code == "AAAAAA" ? "BBBBBB" : "AAAAAA";
    playWithFriends(guest, false, wrong);
    ASSERT_TRUE(lab.runUntil([&] { return !refusals.empty(); }));
    EXPECT_EQ(refusals, std::vector<std::string>{"No room with this code"});
    EXPECT_TRUE(feedback(guest).ends_with("\nNo room with this code")) << feedback(guest);
    EXPECT_EQ(launcherOf(guest).state(), LauncherState::Idle);
    EXPECT_FALSE(launcherOf(guest).loaderAnime->activeSelf());
    EXPECT_TRUE(ui::groupEffectOn(*launcherOf(guest).controlPanel).interactable);
    EXPECT_TRUE(guest.device.find("FriendsPanel")->activeSelf()) << "kept open to type again";

    // Typed or pasted, the field keeps only what a code can hold.
    auto* field = guest.device.find("RoomCodeField")->getComponent<ui::InputField>();
    field->setText(" k7-0o1il q x 2 m 9");
    EXPECT_EQ(field->text(), "K7QX2M");
    field->setText(code);
    guest.device.find("JoinCodeButton")->getComponent<ui::Button>()->press();
    ASSERT_TRUE(lab.runUntil([&] { return guest.client().isInRoom(); }));
    EXPECT_EQ(guest.client().room()->name, host.client().room()->name);
    ASSERT_TRUE(lab.runUntil([&] { return inMatch(host) && inMatch(guest); }, 8 * kSecond));
}

// With no friend come, the maker can leave the room and play at random instead.
TEST(FriendsRoom, TheMakerLeavesARoomNoFriendCameToAndPlaysAtRandom) {
    MatchLab lab;
    GameDevice& host = atMenu(lab, "Ann");
    playWithFriends(host, true);
    ASSERT_TRUE(lab.runUntil([&] { return host.client().isInRoom(); }));
    const std::string room = host.client().room()->name;
    lab.frames(5 * kSecond);
    host.device.find("LeaveRoomButton")->getComponent<ui::Button>()->press();
    EXPECT_EQ(launcherOf(host).state(), LauncherState::Idle);
    EXPECT_EQ(shownCode(host), "");
    EXPECT_TRUE(ui::groupEffectOn(*launcherOf(host).controlPanel).interactable);
    ASSERT_TRUE(pressPlay(host.device));
    ASSERT_TRUE(lab.runUntil([&] { return inMatch(host); }, 10 * kSecond));
    EXPECT_NE(host.client().room()->name, room);
    EXPECT_TRUE(host.client().room()->code.empty());
    EXPECT_EQ(host.statics().userCount, 1);
}

}  // namespace
