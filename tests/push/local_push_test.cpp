/*
 * Checks the local push client: which application ids it accepts, when opened notifications reach
 * the handler, and when arriving ones are shown. Notifications opened before a successful start
 * wait in the client and are handed over once it starts; later ones go straight through. A log
 * recorder lets the tests also check what the client writes.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "push/local_push.hpp"
#include "support/log_recorder.hpp"

namespace {

using test_support::LogRecorder;

constexpr const char* kAppId = "3f2a9c1e-7b4d-4e8f-9a60-1c2d3e4f5a6b";

TEST(PushApplicationId, OnlyTheUuidFormIsAccepted) {
    struct Case {
        // A std::string rather than a C string, so that the last case can hold a NUL: 35 valid
        // characters plus the NUL make the right length of 36, and the check must still refuse it.
        std::string text;
        bool accepted;
    };
    const Case cases[] = {
        {kAppId, true},
        {"3F2A9C1E-7B4D-4E8F-9A60-1C2D3E4F5A6B", true},
        {"", false},
        {"3f2a9c1e7b4d4e8f9a601c2d3e4f5a6b", false},       // no separators
        {"3f2a9c1e-7b4d-4e8f-9a60-1c2d3e4f5a6", false},    // 35 characters
        {"3f2a9c1e-7b4d-4e8f-9a60-1c2d3e4f5a6bb", false},  // 37
        {"3f2a9c1e-7b4d-4e8f-9a60-1c2d3e4f5a6g", false},   // not hexadecimal
        {"3f2a9c1e-7b4d-4e8f-9a601-c2d3e4f5a6b", false},   // a separator out of place
        {std::string("3f2a9c1e-7b4d-4e8f-9a60-1c2d3e4f5a6") + '\0', false},
    };
    for (const Case& c : cases) EXPECT_EQ(push::isApplicationId(c.text), c.accepted) << c.text;
}

TEST(LocalPush, OpenedNotificationsReachTheHandlerAlsoWhenOpenedBeforeTheStart) {
    LogRecorder log("push");
    push::LocalPush client(log.logger);
    std::vector<std::string> opened;
    // Opened before there is a handler, so it has to be kept, and it must be delivered ahead of
    // anything opened later.
    client.open({"1", "Launch", "opened the program"});
    EXPECT_EQ(client.waiting(), 1u);
    ASSERT_TRUE(
        client.initialise(kAppId, [&](const push::Notification& n) { opened.push_back(n.title); }));
    client.open({"2", "Later", "opened while running"});
    EXPECT_EQ(opened, (std::vector<std::string>{"Launch", "Later"}));
    EXPECT_EQ(client.waiting(), 0u);
}

TEST(LocalPush, ARefusedIdentifierLeavesTheClientOffAndKeepsWhatWasOpened) {
    LogRecorder log("push");
    push::LocalPush client(log.logger);
    int opened = 0;
    EXPECT_FALSE(client.initialise("not-an-id", [&](const push::Notification&) { ++opened; }));
    EXPECT_FALSE(client.initialised());
    EXPECT_TRUE(log.contains("'not-an-id'"));
    // After the refusal the handler passed with the bad id must not be used: the notification
    // waits instead of being counted.
    client.open({"1", "Hello", ""});
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(client.waiting(), 1u);
}

TEST(LocalPush, ForegroundNotificationsAreShownOnlyWhenAskedFor) {
    LogRecorder log("push");
    push::LocalPush client(log.logger);
    // The display setting is still at its default here, so this one is not shown, and changing the
    // setting afterwards must not bring it back.
    client.arrive({"1", "Quiet", ""});
    client.setForegroundDisplay(push::ForegroundDisplay::SystemNotification);
    client.arrive({"2", "Shown", "a new season"});
    ASSERT_EQ(client.shown().size(), 1u);
    EXPECT_EQ(client.shown()[0].title, "Shown");
    EXPECT_TRUE(log.contains("Notification shown: Shown: a new season"));
}

}  // namespace
