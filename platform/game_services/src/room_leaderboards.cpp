/*
 * Joins the device's stored boards with the room server's shared ones. A report is kept locally
 * first and sent on only if that succeeded and a connection is up; a page is asked of the server
 * first and falls back to the local board. Answers may come after the call has returned, so the
 * handlers own copies of what they need.
 */
#include "game_services/room_leaderboards.hpp"

#include <algorithm>
#include <limits>

#include "game_services/leaderboard_protocol.hpp"
#include "net/limits.hpp"
#include "net/untrusted_text.hpp"

namespace game_services {

namespace protocol = leaderboard_protocol;

namespace {

// A server without leaderboards, or one that went away: the device's boards stand in.
bool unreachable(const net::ServiceAnswer& answer) {
    // Matched on the exact error texts, so any other refusal counts as the server's real answer.
    return !answer.ok && (answer.error == "no such service" || answer.error == "disconnected");
}

}  // namespace

RoomLeaderboards::RoomLeaderboards(std::shared_ptr<StoredLeaderboards> local, ClientAccess client,
                                   std::shared_ptr<spdlog::logger> logger)
    : local_(std::move(local)), client_(std::move(client)), logger_(std::move(logger)) {}

net::Client* RoomLeaderboards::online() const {
    net::Client* client = client_ ? client_() : nullptr;
    // A client that exists but is in neither a lobby nor a room counts as offline.
    return client != nullptr && (client->isInLobby() || client->isInRoom()) ? client : nullptr;
}

void RoomLeaderboards::reportScore(std::string_view board, std::int64_t score, Completion done) {
    ReportOutcome kept = ReportOutcome::Failed;
    // Capturing kept by reference works because StoredLeaderboards completes before its
    // reportScore returns.
    local_->reportScore(board, score, [&](ReportOutcome o) { kept = o; });
    net::Client* client = online();
    if (kept != ReportOutcome::Sent || client == nullptr) {
        if (done) done(kept);
        return;
    }
    // The call carries a 32-bit score, so a larger one is stopped here before the cast below could
    // change it; the device has already kept it.
    if (score < std::numeric_limits<std::int32_t>::min() ||
        score > std::numeric_limits<std::int32_t>::max()) {
        logger_->warn("Leaderboard '{}': score {} is beyond any board's", board, score);
        if (done) done(ReportOutcome::Failed);
        return;
    }
    auto answered = [done, logger = logger_, board = std::string(board),
                     score](const net::ServiceAnswer& answer) {
        if (!answer.ok && !unreachable(answer))
            logger->warn("Leaderboard '{}': the server refused score {}: {}", board, score,
                         net::cleanText(answer.error));
        if (done)
            done(answer.ok || unreachable(answer) ? ReportOutcome::Sent : ReportOutcome::Failed);
    };
    const net::Status sent = client->request(
        protocol::kReport, {std::string(board), static_cast<std::int32_t>(score)}, answered);
    // The request did not go out, so the local outcome, Sent at this point, completes the report.
    if (sent != net::Status::Ok && done) done(kept);
}

void RoomLeaderboards::showLeaderboard(std::string_view board) {
    if (!showOnScreen(board)) local_->showLeaderboard(board);
}

void RoomLeaderboards::loadTop(std::string_view board, int count, PageDone done) {
    net::Client* client = online();
    const int asked = std::clamp(count, 0, protocol::kMaxRowsPerAnswer);
    // Held weakly so that a pending request does not keep the local boards alive; the handler
    // checks that they still exist.
    std::weak_ptr<StoredLeaderboards> local = local_;
    auto answered = [done, local, board = std::string(board), asked](const net::ServiceAnswer& a) {
        auto rows = rowsOfAnswer(a);
        // Any answer that does not parse, refusals included, leads to the device's own page,
        // marked offline.
        if (rows) {
            if (done) done(LeaderboardPage{board, true, std::move(*rows)});
        } else if (auto kept = local.lock()) {
            kept->loadTop(board, asked, done);
        }
    };
    if (client == nullptr || client->request(protocol::kTop, {std::string(board), 0, asked},
                                             answered) != net::Status::Ok)
        local_->loadTop(board, asked, std::move(done));
}

std::optional<std::vector<LeaderboardRow>> rowsOfAnswer(const net::ServiceAnswer& answer) {
    if (!answer.ok || answer.values.empty()) return std::nullopt;
    const auto* scores = std::get_if<std::vector<std::int32_t>>(&answer.values.front());
    // Two scores must come with exactly two names, three values in all; otherwise the whole answer
    // is rejected, which also keeps the index i + 1 in range.
    if (scores == nullptr || scores->size() + 1 != answer.values.size()) return std::nullopt;
    std::vector<LeaderboardRow> rows;
    for (std::size_t i = 0; i < scores->size(); ++i) {
        const auto* name = std::get_if<std::string>(&answer.values[i + 1]);
        if (name == nullptr) return std::nullopt;
        rows.push_back({net::cleanName(*name, net::msg::kMaxNicknameLength), (*scores)[i]});
    }
    return rows;
}

}  // namespace game_services
