// The stand-in game-services client: reports kept per board in a settings store.
#include <gtest/gtest.h>

#include <vector>

#include <spdlog/sinks/null_sink.h>

#include "game_services/stored_leaderboards.hpp"

namespace game_services {
namespace {

// A client over an in-memory store with one known board. The order of the members matters: the
// store is opened with the logger, and the client is given a function that returns the store, so
// each must be built before the one that uses it.
struct BoardsTest : ::testing::Test {
    std::shared_ptr<spdlog::logger> logger =
        std::make_shared<spdlog::logger>("boards", std::make_shared<spdlog::sinks::null_sink_mt>());
    store::SettingsStore settings = std::move(*store::SettingsStore::openInMemory(logger).store);
    StoredLeaderboards boards{[this]() -> store::SettingsStore& { return settings; }, logger};

    void SetUp() override { boards.addBoard("classic"); }

    // Sends one score and returns the outcome. The callback writes to locals by reference, so it
    // has to run before reportScore returns, and the count checks that it ran exactly once.
    ReportOutcome report(std::string_view board, std::int64_t score) {
        int calls = 0;
        ReportOutcome outcome = ReportOutcome::Failed;
        boards.reportScore(board, score, [&](ReportOutcome o) {
            outcome = o;
            ++calls;
        });
        EXPECT_EQ(calls, 1);
        return outcome;
    }
};

TEST_F(BoardsTest, ReportsBeforeSignInOrToAnUnknownBoardAreRefusedAndKeepNothing) {
    EXPECT_EQ(report("classic", 10), ReportOutcome::NotSignedIn);
    // Signed in from here on, so the next refusal is about the board and not about the user.
    boards.activate();
    EXPECT_EQ(report("arena", 10), ReportOutcome::UnknownBoard);
    EXPECT_FALSE(boards.best("classic"));
    EXPECT_FALSE(boards.best("arena"));
    EXPECT_EQ(boards.reports("classic"), 0);
}

TEST_F(BoardsTest, ABoardKeepsItsBestTheLastScoreAndTheNumberOfReports) {
    boards.activate();
    const struct {
        // The 90 is lower than the best and leaves it at 144, five billion needs more than 32
        // bits, and -3 becomes the last score without touching the best.
        std::int64_t score, best;
    } reports[] = {{144, 144}, {90, 144}, {5'000'000'000, 5'000'000'000}, {-3, 5'000'000'000}};
    int n = 0;
    for (const auto& r : reports) {
        EXPECT_EQ(report("classic", r.score), ReportOutcome::Sent);
        EXPECT_EQ(boards.best("classic"), r.best) << r.score;
        EXPECT_EQ(boards.last("classic"), r.score);
        // The count goes up for every report sent, also for one that does not beat the best.
        EXPECT_EQ(boards.reports("classic"), ++n);
    }
}

TEST_F(BoardsTest, AStoredValueThatIsNotAWholeNumberReadsAsNoScore) {
    // Empty, trailing letters, a fraction, and a number past the largest 64-bit integer, which is
    // about 9.2e18.
    for (const char* bad : {"", "12abc", "1.5", "99999999999999999999"}) {
        settings.setString(StoredLeaderboards::bestKey("classic"), bad);
        EXPECT_FALSE(boards.best("classic")) << bad;
    }
    boards.activate();
    EXPECT_EQ(report("classic", 7), ReportOutcome::Sent);
    // The unreadable value counts as no earlier best, so even a score of 7 replaces it.
    EXPECT_EQ(boards.best("classic"), 7);
}

TEST_F(BoardsTest, SignInEndsOnceAsConfiguredAndASignedInUserStaysSignedIn) {
    const auto signIn = [this] {
        std::vector<bool> results;
        boards.signIn([&](bool ok) { results.push_back(ok); });
        // Exactly one answer, and it must have come before signIn returned.
        EXPECT_EQ(results.size(), 1u);
        return !results.empty() && results.front();
    };
    EXPECT_FALSE(boards.authenticated());
    boards.setSignInResult({.succeeds = false, .userName = "Ann"});
    EXPECT_FALSE(signIn());
    EXPECT_FALSE(boards.authenticated());
    EXPECT_EQ(boards.userName(), "");
    boards.setSignInResult({.succeeds = true, .userName = "Ann"});
    EXPECT_TRUE(signIn());
    EXPECT_EQ(boards.userName(), "Ann");
    // The set result is for the next real sign-in. A user who is already in gets true and stays,
    // although a failure is configured.
    boards.setSignInResult({.succeeds = false, .userName = "Ann"});
    EXPECT_TRUE(signIn());
    EXPECT_TRUE(boards.authenticated());
}

TEST_F(BoardsTest, ABoardNeedsAnIdentifier) {
    boards.addBoard("");
    // Without signing in, the refusal would be NotSignedIn and would say nothing about the empty
    // identifier.
    boards.activate();
    EXPECT_EQ(report("", 1), ReportOutcome::UnknownBoard);
}

}  // namespace
}  // namespace game_services
