/*
 * Keeps leaderboards in the device's settings store, with three records per board: best score,
 * last score and number of reports. Reports pass the activation and known-board checks before
 * record updates the store, and every read goes back to the store, so no scores are cached here.
 * All completions run before the call returns, which RoomLeaderboards depends on.
 */
#include "game_services/stored_leaderboards.hpp"

#include <algorithm>
#include <charconv>

namespace game_services {

StoredLeaderboards::StoredLeaderboards(StoreAccess store, std::shared_ptr<spdlog::logger> logger)
    : store_(std::move(store)), logger_(std::move(logger)) {}

void StoredLeaderboards::addBoard(std::string board) {
    if (board.empty()) {
        logger_->error("Leaderboards: a board needs a non-empty identifier");
        return;
    }
    // Adding the same board twice leaves a single entry.
    if (!knows(board)) boards_.push_back(std::move(board));
}

bool StoredLeaderboards::knows(std::string_view board) const {
    return std::find(boards_.begin(), boards_.end(), board) != boards_.end();
}

void StoredLeaderboards::setSignInResult(SignInResult result) {
    signInResult_ = std::move(result);
}

void StoredLeaderboards::initialise(const ClientConfig& config) {
    config_ = config;
}

void StoredLeaderboards::signIn(SignInDone done) {
    // Once signed in, the client stays so: a failing result set later does not sign the user out,
    // though userName then gives that result's name.
    if (!authenticated_) authenticated_ = signInResult_.succeeds;
    if (config_.debugLogging)
        logger_->debug("Game services: sign-in {}", authenticated_ ? "succeeded" : "failed");
    if (done) done(authenticated_);
}

std::string StoredLeaderboards::userName() const {
    return authenticated_ ? signInResult_.userName : std::string();
}

void StoredLeaderboards::activate() {
    active_ = true;
}

void StoredLeaderboards::reportScore(std::string_view board, std::int64_t score, Completion done) {
    ReportOutcome outcome = ReportOutcome::Sent;
    // This depends on activate, not on signIn: a signed-in but inactive client still gets
    // NotSignedIn.
    if (!active_)
        outcome = ReportOutcome::NotSignedIn;
    else if (!knows(board))
        outcome = ReportOutcome::UnknownBoard;
    else
        outcome = record(board, score);
    logger_->info("Leaderboard '{}': score {} {}", board, score, describe(outcome));
    if (done) done(outcome);
}

// Scores are kept as text: they are 64-bit and the store's integers are not.
ReportOutcome StoredLeaderboards::record(std::string_view board, std::int64_t score) {
    store::SettingsStore& settings = store_();
    // With a best of 40, a report of 25 leaves the best at 40 and sets the last to 25. With no
    // readable best the score itself becomes the best, so a negative first score is kept too.
    const std::int64_t best = std::max(score, readScore(bestKey(board)).value_or(score));
    // The writes run in order and stop at the first failure, so a Failed outcome may leave the
    // best already raised while the last score or the count is unchanged.
    const bool ok =
        settings.setString(bestKey(board), std::to_string(best)) == store::StoreStatus::ok &&
        settings.setString(lastKey(board), std::to_string(score)) == store::StoreStatus::ok &&
        settings.setInt(countKey(board), reports(board) + 1) == store::StoreStatus::ok;
    return ok ? ReportOutcome::Sent : ReportOutcome::Failed;
}

void StoredLeaderboards::showLeaderboard(std::string_view board) {
    // Where a screen is set it takes over completely, even for a board this client does not know.
    if (showOnScreen(board)) return;
    if (!knows(board)) {
        logger_->warn("Leaderboard '{}' is unknown", board);
        return;
    }
    const auto top = best(board);
    logger_->info("Leaderboard '{}': best {}, {} report(s)", board,
                  top ? std::to_string(*top) : std::string("-"), reports(board));
}

void StoredLeaderboards::loadTop(std::string_view board, int count, PageDone done) {
    LeaderboardPage page{std::string(board), false, {}};
    // The board is not checked against the known ones; a board with no stored best, or a count of
    // zero or less, gives a page without rows.
    if (const auto top = best(board); top && count > 0)
        page.rows.push_back({authenticated_ ? userName() : std::string("You"), *top});
    if (done) done(page);
}

std::optional<std::int64_t> StoredLeaderboards::best(std::string_view board) const {
    return readScore(bestKey(board));
}

std::optional<std::int64_t> StoredLeaderboards::last(std::string_view board) const {
    return readScore(lastKey(board));
}

int StoredLeaderboards::reports(std::string_view board) const {
    return store_().getInt(countKey(board));
}

// A value that is not a whole number (a hand-edited store) reads as no score.
std::optional<std::int64_t> StoredLeaderboards::readScore(const std::string& key) const {
    const std::string text = store_().getString(key);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12" reads as 12, while "12x", an empty string or a number
    // too large for 64 bits gives no score.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Existing records are found by these exact keys, so changing the format of any of the three would
// leave stored scores behind.
std::string StoredLeaderboards::bestKey(std::string_view board) {
    return "leaderboard/" + std::string(board) + "/best";
}
std::string StoredLeaderboards::lastKey(std::string_view board) {
    return "leaderboard/" + std::string(board) + "/last";
}
std::string StoredLeaderboards::countKey(std::string_view board) {
    return "leaderboard/" + std::string(board) + "/reports";
}

}  // namespace game_services
