/*
 * Answers the room server's leaderboard calls from a score table. addTo binds both calls to this
 * object; each checks its arguments and resolves the board among the configured ones before
 * touching the table. Refused reports go through one rate-limited logging path, while a bad
 * top-rows request is refused without a log line.
 */
#include "game_services/leaderboard_service.hpp"

#include <algorithm>

#include "game_services/leaderboard_protocol.hpp"

namespace game_services {

namespace protocol = leaderboard_protocol;

namespace {

constexpr int kRefusalLinesPerSecond = 5;

// Gives nullptr both for a missing argument and for one of another type, so callers can test the
// two cases at once.
const std::int32_t* intArg(const net::ServiceCall& call, std::size_t i) {
    return i < call.args.size() ? std::get_if<std::int32_t>(&call.args[i]) : nullptr;
}

}  // namespace

LeaderboardService::LeaderboardService(store::ScoreTable& table, std::vector<BoardConfig> boards,
                                       std::shared_ptr<spdlog::logger> logger)
    : table_(table), boards_(std::move(boards)), log_(std::move(logger)) {}

void LeaderboardService::addTo(net::ServiceTable& services) {
    services[std::string(protocol::kReport)] = [this](const net::ServiceCall& c) {
        return report(c);
    };
    services[std::string(protocol::kTop)] = [this](const net::ServiceCall& c) { return top(c); };
}

const BoardConfig* LeaderboardService::board(const net::Value& id) const {
    const auto* name = std::get_if<std::string>(&id);
    if (name == nullptr) return nullptr;
    const auto found = std::find_if(boards_.begin(), boards_.end(),
                                    [&](const BoardConfig& b) { return b.id == *name; });
    // The pointer leads into boards_, which is filled at construction and not changed afterwards,
    // so it stays valid for the call.
    return found != boards_.end() ? &*found : nullptr;
}

net::ServiceAnswer LeaderboardService::report(const net::ServiceCall& call) {
    const std::int32_t* score = intArg(call, 1);
    // The count is checked before call.args[0] is read below, so a short call cannot index past
    // the end.
    if (call.args.size() != 2 || score == nullptr) return refuse(call, "expected board and score");
    const BoardConfig* target = board(call.args[0]);
    if (target == nullptr) return refuse(call, "no such leaderboard");
    if (call.nickname.empty()) return refuse(call, "a score needs a nickname");
    // Both ends are allowed: with a maxScore of 500, 0 and 500 are kept and 501 is refused.
    if (*score < 0 || *score > target->maxScore)
        return refuse(call, "one match gives 0 to " + std::to_string(target->maxScore));
    if (!table_.report(target->id, call.nickname, *score)) {
        log_->error("Leaderboard '{}': the score of '{}' could not be kept", target->id,
                    call.nickname);
        return net::ServiceAnswer::refused("not kept");
    }
    log_->info("Leaderboard '{}': {} from '{}'", target->id, *score, call.nickname);
    return {};
}

net::ServiceAnswer LeaderboardService::top(const net::ServiceCall& call) const {
    const std::int32_t* offset = intArg(call, 1);
    const std::int32_t* count = intArg(call, 2);
    const BoardConfig* target = call.args.empty() ? nullptr : board(call.args[0]);
    if (call.args.size() != 3 || offset == nullptr || count == nullptr || target == nullptr)
        return net::ServiceAnswer::refused("expected a known board, an offset and a count");
    // Out-of-range requests are clamped, not refused: an offset of -3 becomes 0 and a count of 100
    // becomes 30.
    const auto rows =
        table_.top(target->id, std::clamp(*offset, 0, store::ScoreTable::kKeptPerBoard),
                   std::clamp(*count, 0, protocol::kMaxRowsPerAnswer));
    net::ServiceAnswer answer;
    std::vector<std::int32_t> scores;
    for (const store::ScoreRow& row : rows) scores.push_back(static_cast<std::int32_t>(row.score));
    // The scores go in as one array ahead of the names, so two rows make three values;
    // rowsOfAnswer relies on this layout.
    answer.values.emplace_back(std::move(scores));
    for (const store::ScoreRow& row : rows) answer.values.emplace_back(row.name);
    return answer;
}

// Any client can cause refusals, so their lines share an allowance; the rest are counted.
net::ServiceAnswer LeaderboardService::refuse(const net::ServiceCall& call, std::string reason) {
    const auto now = std::chrono::steady_clock::now();
    if (now - lineWindow_ >= std::chrono::seconds(1)) {
        lineWindow_ = now;
        linesInWindow_ = 0;
    }
    // Eight refusals within one second give five lines and three held; the first line of a later
    // window then ends with "(3 more held back)" and the count starts again.
    if (linesInWindow_++ < kRefusalLinesPerSecond) {
        log_->warn("Leaderboard report from '{}' ({}) refused: {}{}", call.nickname, call.address,
                   reason,
                   linesHeld_ > 0 ? " (" + std::to_string(linesHeld_) + " more held back)" : "");
        linesHeld_ = 0;
    } else {
        ++linesHeld_;
    }
    return net::ServiceAnswer::refused(std::move(reason));
}

}  // namespace game_services
