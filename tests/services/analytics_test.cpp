/*
 * Checks the way of an analytics call from the static AppAnalytics functions to the installed
 * client, and the text that a file recorder writes. A call arrives only if the device has both an
 * AnalyticsBackend component and a client; with either one missing it is dropped without an error.
 * AnalyticsDevice therefore adds the two separately, and collects the client's calls and the
 * device's log for comparison.
 */
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "analytics/json_lines_recorder.hpp"
#include "engine/device.hpp"
#include "recording_analytics.hpp"
#include "services/analytics_backend.hpp"
#include "services/app_analytics.hpp"
#include "support/log_recorder.hpp"
#include "support/temp_directory.hpp"

namespace {

using Korvel::AppAnalytics;
using Korvel::Analytics::AnalyticsBackend;

struct AnalyticsDevice {
    // Has to stay above device: members are built in the order they are declared, and settings()
    // reads log.logger while device is being built.
    test_support::LogRecorder log{"analytics"};
    engine::Device device{settings()};
    std::vector<std::string> calls;

    engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.logger = log.logger;
        return s;
    }
    void withBackend() {
        device.createObject("Services").addComponent<AnalyticsBackend>();
        // Gives the new component one frame before a test calls into it.
        device.tick(0.016f);
    }
    void withRecorder() {
        // Ownership of the client passes to install, but it writes into calls, which the test
        // keeps and reads.
        analytics::install(device, std::make_unique<services_testing::RecordingAnalytics>(calls));
    }
};

std::vector<std::string> linesOf(const std::filesystem::path& path) {
    // A file that cannot be opened gives an empty list, so a comparison fails on its contents
    // rather than here.
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(AppAnalyticsTest, ScreenViewsAndEventsReachTheBackendUnchanged) {
    AnalyticsDevice d;
    d.withBackend();
    d.withRecorder();
    AppAnalytics::LogScreen(d.device, "Menu");
    AppAnalytics::LogEvent(d.device, "level_up", "mode", "classic");
    // The number arrives at the client as text, "points=42".
    AppAnalytics::LogEvent(d.device, "match_end", "points", 42);
    EXPECT_EQ(d.calls, (std::vector<std::string>{"screen Menu", "event level_up mode=classic",
                                                 "event match_end points=42"}));
}

TEST(AppAnalyticsTest, NothingIsRecordedWithoutAClientOrWithoutABackend) {
    AnalyticsDevice noClient;
    noClient.withBackend();
    AppAnalytics::LogScreen(noClient.device, "Menu");  // accepted and dropped

    AnalyticsDevice noBackend;
    noBackend.withRecorder();
    AppAnalytics::LogScreen(noBackend.device, "Menu");
    AppAnalytics::LogEvent(noBackend.device, "e", "p", 1);
    EXPECT_TRUE(noBackend.calls.empty());
    // The drop is silent too: a missing client does not lead to a log line.
    EXPECT_EQ(noClient.log.written(), 0u);
}

TEST(AnalyticsBackendTest, InitWarnsOnceAndSendsNothing) {
    AnalyticsDevice d;
    d.withBackend();
    d.withRecorder();
    // A client is installed here, so the empty call list shows that Init itself sends nothing, not
    // that nobody was listening.
    AnalyticsBackend::ins(d.device)->Init();
    EXPECT_EQ(d.log.count(std::string(AnalyticsBackend::kInitWarning)), 1u);
    EXPECT_TRUE(d.calls.empty());
}

TEST(AnalyticsBackendTest, TheServicesObjectOfTheLoadingSceneOutlivesItsSecondCopy) {
    AnalyticsDevice d;
    engine::GameObject& object = d.device.createObject("Services");
    object.setActive(false);  // as scene data sets the field before the creation step
    auto& first = object.addComponent<AnalyticsBackend>();
    first.dontDestroy = true;
    object.setActive(true);
    d.device.tick(0.016f);
    // A second object with the same component arrives, as when the scene is loaded again. After
    // the tick one component must be left, and it must be the first, by address.
    d.device.createObject("Services").addComponent<AnalyticsBackend>();
    d.device.tick(0.016f);
    EXPECT_EQ(AnalyticsBackend::ins(d.device), &first);
    EXPECT_TRUE(d.device.survivesSceneLoads(first.gameObject()));
    EXPECT_EQ(d.device.findObjectsOfType<AnalyticsBackend>().size(), 1u);
}

TEST(JsonLinesRecorderTest, WritesOneObjectPerCallWithParametersInOrder) {
    test_support::TempDirectory dir;
    const auto path = dir.path() / "events.jsonl";
    std::string error;
    auto recorder = analytics::JsonLinesRecorder::open(path, error);
    ASSERT_NE(recorder, nullptr) << error;
    recorder->logEvent("ad_user", {{"ad_type", "Rewarded"}, {"ad_placement", "Game_Reward"}});
    recorder->logScreen("Menu");
    // The byte ff cannot occur in UTF-8. The recorder must write the replacement character U+FFFD
    // in its place, which is the bytes ef bf bd expected below.
    recorder->logScreen("Bad \xff name");
    // The file is read while the recorder is still open, so a line has to reach the file by the
    // time its call returns.
    EXPECT_EQ(
        linesOf(path),
        (std::vector<std::string>{
            R"({"event":"ad_user","parameters":{"ad_type":"Rewarded","ad_placement":"Game_Reward"}})",
            R"({"screen":"Menu"})", "{\"screen\":\"Bad \xef\xbf\xbd name\"}"}));
}

TEST(JsonLinesRecorderTest, AFileThatCannotBeWrittenIsRefusedByName) {
    test_support::TempDirectory dir;
    std::string error;
    // The parent directory "no" does not exist, and open must fail instead of creating it.
    EXPECT_EQ(analytics::JsonLinesRecorder::open(dir.path() / "no" / "such.jsonl", error), nullptr);
    EXPECT_NE(error.find("such.jsonl"), std::string::npos) << error;
}

}  // namespace
