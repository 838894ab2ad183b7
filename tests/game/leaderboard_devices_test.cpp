// The shared leaderboards: players' devices report through their room connection to a server
// that keeps the boards in its own database.
#include <gtest/gtest.h>

#include <optional>

#include "frontend/leaderboard_screen.hpp"
#include "game_services/board_config.hpp"
#include "game_services/game_services.hpp"
#include "game_services/leaderboard_service.hpp"
#include "match/leaderboard_config.hpp"
#include "match_lab.hpp"
#include "store/score_table.hpp"
#include "support/temp_directory.hpp"

namespace game_testing {
namespace {

// A room server with the leaderboards, its database in a folder that outlives restarts, and
// players' devices that connect to it.
class BoardsLab {
  public:
    BoardsLab() : network(clock), connector(network.connector("server")) { startServer(); }

    // Also runs on a restart, so old objects go first, users before what they use: the server
    // refers to the services, and the service to the table. A failed ASSERT returns from this
    // method only, leaving the server null, which frame() tolerates.
    void startServer() {
        server.reset();
        service.reset();
        table.reset();
        std::string error;
        table = store::ScoreTable::open(folder.path() / "leaderboards.sqlite", error);
        ASSERT_TRUE(table) << error;
        // Drops what the previous service registered, so that addTo() fills an empty table after a
        // restart too.
        services.clear();
        service =
            std::make_unique<game_services::LeaderboardService>(*table, boards(), serverLog.logger);
        service->addTo(services);
        transport = network.listen("server");
        server = std::make_unique<net::Server>(
            *transport, net::ServerConfig{},
            net::ServerDependencies{serverLog.logger, &clock, &services});
    }
    // The server goes before the transport it was built on. The 30 frames that follow run the
    // devices alone, giving them time to notice the lost connection. Table and service stay until
    // the next startServer().
    void stopServer() {
        server.reset();
        transport.reset();
        frames(30);
    }

    GameDevice& connected(const std::string& nickname) {
        // The number is 7 for the first device and 8 for the second, since the size is read before
        // the new one is added. Devices are held by pointer, so a returned reference stays valid
        // when the vector grows.
        devices.push_back(
            std::make_unique<GameDevice>(nickname, 7 + devices.size(), clock, *connector));
        GameDevice& d = *devices.back();
        prefs(d.device).setString(settings_keys::kPlayerName, nickname);
        d.client().setNickname(nickname);
        connect(d);
        return d;
    }
    // Serves first connections and reconnections after a restart. A device that misses the lobby
    // within the frame limit fails the test but does not stop it.
    void connect(GameDevice& d) {
        d.client().connect(gameClientSettings(""));
        EXPECT_TRUE(runUntil([&] { return d.client().isInLobby(); }));
    }

    // Turns the callback into a return value by running frames until it fires. No answer within
    // the limit also comes back as Failed, so a test that means a refusal has to check the logs as
    // well.
    game_services::ReportOutcome report(GameDevice& d, std::int64_t score) {
        game_services::GameServices& client = *game_services::find(d.device);
        client.activate();
        std::optional<game_services::ReportOutcome> outcome;
        client.reportScore(board(d), score, [&](auto o) { outcome = o; });
        runUntil([&] { return outcome.has_value(); });
        return outcome.value_or(game_services::ReportOutcome::Failed);
    }
    // Works like report(): an unanswered request gives a default page. With the server stopped the
    // device still answers, with its own rows and online false.
    game_services::LeaderboardPage top(GameDevice& d, int count = 10) {
        std::optional<game_services::LeaderboardPage> page;
        game_services::find(d.device)->loadTop(board(d), count, [&](const auto& p) { page = p; });
        runUntil([&] { return page.has_value(); });
        return page.value_or(game_services::LeaderboardPage{});
    }
    static std::string board(GameDevice& d) {
        return std::string(leaderboardConfig(d.device).boards.front().id);
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Checks before each frame, so a condition that already holds costs none, and once more at the
    // end, so the last frame counts. The default 600 frames are about ten seconds of the lab's
    // clock.
    bool runUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) frame();
        return done();
    }

    // Declaration order matters, as destruction runs backwards: devices go before the connector
    // they use, the server before its transport and services, the table before the folder with its
    // database, and the clock last.
    net::ManualClock clock;
    net::MemoryNetwork network;
    test_support::TempDirectory folder{"boards"};
    LogRecorder serverLog{"server", matchLog()};
    std::unique_ptr<store::ScoreTable> table;
    std::unique_ptr<game_services::LeaderboardService> service;
    net::ServiceTable services;
    std::unique_ptr<net::ServerTransport> transport;
    std::unique_ptr<net::Server> server;
    std::unique_ptr<net::Connector> connector;
    std::vector<std::unique_ptr<GameDevice>> devices;

  private:
    // An unreadable config fails the test and yields no boards, so the server still starts.
    std::vector<game_services::BoardConfig> boards() const {
        std::string error;
        auto read =
            game_services::readBoardConfig(BRAWL_SOURCE_DIR "/data/leaderboards.json", error);
        EXPECT_TRUE(read) << error;
        return read.value_or(std::vector<game_services::BoardConfig>{});
    }
    // The clock moves only after server and devices have stepped, so they share one time within a
    // frame. A stopped server is skipped while the devices keep ticking.
    void frame() {
        if (server) server->step();
        for (auto& d : devices) d->device.tick(MatchLab::kFrame);
        clock.advance(std::chrono::microseconds(16667));
    }
};

using Rows = std::vector<std::pair<std::string, std::int64_t>>;

// Keeps the page's order, so comparing the result checks the ranking as well as the names and
// scores.
Rows rowsOf(const game_services::LeaderboardPage& page) {
    Rows rows;
    for (const auto& row : page.rows) rows.emplace_back(row.name, row.score);
    return rows;
}

TEST(SharedLeaderboards, TwoPlayersReportAndBothSeeTheSameTopRows) {
    BoardsLab lab;
    GameDevice& ann = lab.connected("Ann");
    GameDevice& ben = lab.connected("Ben");
    using game_services::ReportOutcome;
    EXPECT_EQ(lab.report(ann, 144), ReportOutcome::Sent);
    EXPECT_EQ(lab.report(ben, 210), ReportOutcome::Sent);
    EXPECT_EQ(lab.report(ann, 90), ReportOutcome::Sent);  // below Ann's best: kept as it was
    const auto fromAnn = lab.top(ann);
    const auto fromBen = lab.top(ben);
    EXPECT_TRUE(fromAnn.online);
    EXPECT_EQ(rowsOf(fromAnn), (Rows{{"Ben", 210}, {"Ann", 144}}));
    EXPECT_EQ(rowsOf(fromBen), rowsOf(fromAnn));
}

// Both ends of the range are inclusive: one above the maximum and a negative score are refused,
// while the maximum itself is accepted afterwards from the same device.
TEST(SharedLeaderboards, AScoreNoMatchCanGiveIsRefusedLoggedAndKeptNowhere) {
    BoardsLab lab;
    GameDevice& ann = lab.connected("Ann");
    const auto most = leaderboardConfig(ann.device).boards.front().maxScore;
    EXPECT_EQ(lab.report(ann, most + 1), game_services::ReportOutcome::Failed);
    EXPECT_EQ(lab.report(ann, -5), game_services::ReportOutcome::Failed);
    EXPECT_TRUE(lab.serverLog.contains("Leaderboard report from 'Ann'"));
    EXPECT_TRUE(lab.serverLog.contains("refused: one match gives 0 to " + std::to_string(most)));
    EXPECT_TRUE(ann.log.contains("the server refused score " + std::to_string(most + 1)));
    // Read before the valid report below, which would otherwise hide a refused score that had been
    // stored.
    EXPECT_TRUE(rowsOf(lab.top(ann)).empty());
    EXPECT_EQ(lab.report(ann, most), game_services::ReportOutcome::Sent);
    EXPECT_EQ(rowsOf(lab.top(ann)), (Rows{{"Ann", most}}));
}

TEST(SharedLeaderboards, TheBoardsSurviveARestartAndWithoutTheServerADeviceShowsItsOwnOffline) {
    BoardsLab lab;
    GameDevice& ann = lab.connected("Ann");
    ASSERT_EQ(lab.report(ann, 120), game_services::ReportOutcome::Sent);
    lab.stopServer();
    // The offline page below means something only once the device knows that the connection is
    // gone.
    ASSERT_FALSE(ann.client().isConnected());
    const auto offline = lab.top(ann);
    EXPECT_FALSE(offline.online);
    EXPECT_EQ(offline.rows.size(), 1u);
    EXPECT_EQ(offline.rows.at(0).score, 120);

    lab.startServer();
    lab.connect(ann);
    // Ben has reported nothing, so the 120 he sees cannot be a score of his own device.
    GameDevice& ben = lab.connected("Ben");
    const auto page = lab.top(ben);
    EXPECT_TRUE(page.online);
    EXPECT_EQ(rowsOf(page), (Rows{{"Ann", 120}}));
}

// The menu's screen, built by hand: a panel with the title, rows and status texts.
LeaderboardScreen& screenOn(GameDevice& d) {
    engine::GameObject& object = d.device.createObject("LeaderboardScreen");
    // Inactive while it is put together, so that the screen first becomes active with its panel
    // and texts already assigned.
    object.setActive(false);
    auto& screen = object.addComponent<LeaderboardScreen>();
    screen.panel = engine::Ref<engine::GameObject>(d.device.createObject("LeaderboardPanel"));
    for (auto* text : {&screen.title, &screen.rows, &screen.status})
        *text = engine::Ref<ui::Text>(d.device.createObject("Text").addComponent<ui::Text>());
    object.setActive(true);
    return screen;
}

TEST(SharedLeaderboards, TheMenusScreenListsTheModesBestPlayersOrSaysOffline) {
    BoardsLab lab;
    GameDevice& ann = lab.connected("Ann");
    GameDevice& ben = lab.connected("Ben");
    lab.report(ann, 144);
    lab.report(ben, 210);
    LeaderboardScreen& screen = screenOn(ann);
    EXPECT_FALSE(screen.panel->activeSelf());
    selectGameMode(ann.statics(), "classic");
    screen.ShowCurrentMode();
    EXPECT_TRUE(screen.panel->activeSelf());
    EXPECT_EQ(screen.title->text, "Classic");
    // The rows hold a placeholder until the server's answer arrives, so the test runs frames
    // before reading them.
    EXPECT_TRUE(lab.runUntil([&] { return screen.rows->text != "Loading..."; }));
    EXPECT_EQ(screen.rows->text, "1. Ben  210\n2. Ann  144");
    EXPECT_EQ(screen.status->text, "");

    lab.stopServer();
    // Opened through the services this time, not by the screen's own method. The rows are checked
    // without running a frame, so the offline answer has to be there when the call returns.
    game_services::find(ann.device)->showLeaderboard(BoardsLab::board(ann));
    EXPECT_EQ(screen.rows->text, "1. You  144") << "the device's own best";
    EXPECT_EQ(screen.status->text, "offline");
    screen.Close();
    EXPECT_FALSE(screen.panel->activeSelf());
}

}  // namespace
}  // namespace game_testing
