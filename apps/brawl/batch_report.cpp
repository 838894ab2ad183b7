/*
 * Turns the matches of a batch into figures, one JSON object per match and one text summary.
 * figuresOf reduces a match's record and frame times to a MatchFigures; matchLine and summaryTable
 * both start from it, so the two outputs agree. summaryTable then hands the collected figures to
 * rowLine for each entry of kRows and to winnersLine, while the hashes and the speed come straight
 * from the matches. Nothing is kept between calls, but the order of the matches matters for the
 * seed range and the digest.
 */
#include "batch_report.hpp"

#include <algorithm>
#include <array>
#include <map>

#include <fmt/format.h>

#include "match/state_hash.hpp"

namespace {

// A frame counts as slow only above this limit, so one of exactly 1.0 ms does not. The limit is
// also spelled out in framesOver1ms, its JSON key and its row label, which have to change with it.
constexpr double kSlowFrameMs = 1.0;
constexpr std::size_t kHashesShown = 3;
constexpr std::uint64_t kDigestBasis = 0xcbf29ce484222325ULL;
constexpr std::uint64_t kDigestPrime = 0x100000001b3ULL;

// The value at fraction q of the sorted samples (nearest rank).
double quantile(std::vector<double> samples, double q) {
    // The samples come in by value, so sorting leaves the caller's frame times in their own order.
    // Without samples the answer is 0, and size() - 1 below, which would wrap around, is not
    // reached.
    if (samples.empty()) return 0.0;
    std::sort(samples.begin(), samples.end());
    // Adding 0.5 before the cast rounds to the nearest index: four samples at q = 0.5 give 1.5 +
    // 0.5 = 2, the third smallest, and 100 samples at q = 0.99 give 98.01 + 0.5, cut to 98, the
    // second largest.
    const auto rank = static_cast<std::size_t>(q * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(rank, samples.size() - 1)];
}

void addFights(MatchFigures& f, const std::vector<FightLine>& lines) {
    for (const FightLine& line : lines) {
        const FightTally& t = line.fight;
        f.bombKnockOuts += t.giftKnockOuts;
        f.trainKnockOuts += t.trainKills;
        f.landingKnockOuts += t.landingKnockOuts;
        // Punches get what the other three causes leave: 7 knock-outs with 2 by gift, 1 by train
        // and 1 by landing leave 3. The clamp works per line, so a line whose causes exceed its
        // total adds 0 instead of eating into another line's punches.
        f.punchKnockOuts +=
            std::max(0, t.knockOuts - t.giftKnockOuts - t.trainKills - t.landingKnockOuts);
        f.grabs += t.grabs;
        f.throws += t.throws;
        f.escapes += t.escapes;
        f.giftsOpened += t.heals + t.bombs;
        f.captures += line.minions.captures;
        f.sideChanges += line.minions.sideChangesWon;
        f.trainDeaths += line.minions.trainDeaths;
        f.peakGroup = std::max(f.peakGroup, line.minions.peakGroup);
    }
}

void addFrames(MatchFigures& f, const std::vector<double>& ms) {
    f.framesOver1ms = static_cast<int>(
        std::count_if(ms.begin(), ms.end(), [](double v) { return v > kSlowFrameMs; }));
    f.frameMedianMs = quantile(ms, 0.5);
    f.frameP99Ms = quantile(ms, 0.99);
}

nlohmann::json groupsJson(const std::vector<FightLine>& lines) {
    // Starts as an object, so a match without fight lines gives {} rather than null. A line
    // without a nickname goes under its view id, such as "view 7", instead of an empty key.
    nlohmann::json out = nlohmann::json::object();
    for (const FightLine& line : lines)
        out[line.nickname.empty() ? fmt::format("view {}", line.viewId) : line.nickname] =
            line.minions.groupBySecond;
    return out;
}

// One row of the summary: a figure's mean, least, most and total over the batch.
struct Row {
    const char* label;
    double (*value)(const MatchFigures&);
    bool summed = true;  // a count adds up over the batch; a rate or a time does not
};

std::string rowLine(const Row& row, const std::vector<MatchFigures>& all) {
    double total = 0.0;
    // Needs at least one match: front() and the mean's division rely on it, and summaryTable
    // returns early for an empty batch.
    double least = row.value(all.front());
    double most = least;
    for (const MatchFigures& f : all) {
        const double v = row.value(f);
        total += v;
        least = std::min(least, v);
        most = std::max(most, v);
    }
    const std::string sum = row.summed ? fmt::format("{:.1f}", total) : "-";
    return fmt::format("  {:<22} {:>9.2f} {:>9.2f} {:>9.2f} {:>10}\n", row.label,
                       total / static_cast<double>(all.size()), least, most, sum);
}

// The array size must equal the number of entries: with fewer, the last rows would hold a null
// value pointer that rowLine calls. A trailing false shows a dash where a sum of peaks or
// percentiles would mean nothing.
constexpr std::array<Row, 18> kRows{{
    {"duration (s)", [](const MatchFigures& f) -> double { return f.seconds; }},
    {"knock-outs: punch", [](const MatchFigures& f) -> double { return f.punchKnockOuts; }},
    {"knock-outs: landing", [](const MatchFigures& f) -> double { return f.landingKnockOuts; }},
    {"knock-outs: bomb", [](const MatchFigures& f) -> double { return f.bombKnockOuts; }},
    {"knock-outs: train", [](const MatchFigures& f) -> double { return f.trainKnockOuts; }},
    {"grabs", [](const MatchFigures& f) -> double { return f.grabs; }},
    {"throws", [](const MatchFigures& f) -> double { return f.throws; }},
    {"escapes", [](const MatchFigures& f) -> double { return f.escapes; }},
    {"captures", [](const MatchFigures& f) -> double { return f.captures; }},
    {"side changes", [](const MatchFigures& f) -> double { return f.sideChanges; }},
    {"gifts opened", [](const MatchFigures& f) -> double { return f.giftsOpened; }},
    {"minion deaths by train", [](const MatchFigures& f) -> double { return f.trainDeaths; }},
    {"peak group size", [](const MatchFigures& f) -> double { return f.peakGroup; }, false},
    {"frames over 1 ms", [](const MatchFigures& f) -> double { return f.framesOver1ms; }},
    {"frame median (ms)", [](const MatchFigures& f) -> double { return f.frameMedianMs; }, false},
    {"frame p99 (ms)", [](const MatchFigures& f) -> double { return f.frameP99Ms; }, false},
    {"stuck fighters", [](const MatchFigures& f) -> double { return f.stuckFighters; }},
    {"stuck minions", [](const MatchFigures& f) -> double { return f.stuckMinions; }},
}};

// The fighters other than the local player still standing when the record was taken (the
// device's bots are its own too).
int standingOthers(const MatchRecord& record) {
    return static_cast<int>(
        std::count_if(record.seats.begin(), record.seats.end(),
                      [](const auto& s) { return (s.isBot || !s.isMine) && s.health > 0.0f; }));
}

// How the batch's matches ended for the pilot, and the places it finished in.
struct PilotEnds {
    int won = 0;
    int botWon = 0;
    int noEnd = 0;
    int knockedOut = 0;
    std::map<int, int> places;
};

// Gives a place from 1, or 0 when none is known. The place set at a knock-out comes first;
// otherwise the position in the ranking counts, so index 2 is place 3.
int pilotPlace(const MatchFigures& f) {
    if (f.pilotOutPlace > 0) return f.pilotOutPlace;
    const auto at = std::find(f.ranking.begin(), f.ranking.end(), kBatchPilotName);
    return at == f.ranking.end() ? 0 : static_cast<int>(at - f.ranking.begin()) + 1;
}

// Each match raises exactly one of the four counters. The knock-out test has to come first, since
// a match stopped that way would otherwise count as no end or by its winner.
void countEnd(PilotEnds& ends, const MatchFigures& f) {
    if (f.pilotKnockedOut)
        ++ends.knockedOut;
    else if (f.winner.empty())
        ++ends.noEnd;
    else if (f.winner == kBatchPilotName)
        ++ends.won;
    else
        ++ends.botWon;
    if (const int place = pilotPlace(f)) ++ends.places[place];
}

std::string winnersLine(const std::vector<MatchFigures>& all) {
    PilotEnds ends;
    for (const MatchFigures& f : all) countEnd(ends, f);
    std::string places;
    for (const auto& [place, count] : ends.places)
        places += fmt::format("{}{}: {}", places.empty() ? "" : ", ", place, count);
    return fmt::format(
        "  winner: the pilot {}, a bot {}, no end {}; the pilot knocked out {}\n"
        "  the pilot's end place: {}\n",
        ends.won, ends.botWon, ends.noEnd, ends.knockedOut, places.empty() ? "-" : places);
}

// The first few end hashes, and one digest of them all in seed order: two runs of a batch
// played the same matches when their digests agree.
std::string endHashesLine(const std::vector<BatchMatch>& matches) {
    std::uint64_t digest = kDigestBasis;
    std::string first;
    for (std::size_t i = 0; i < matches.size(); ++i) {
        // Mixes in every hash, not just the ones shown. The multiplication wraps modulo 2^64, and
        // the result depends on order, so the matches must arrive in seed order for digests to
        // compare.
        digest = (digest ^ matches[i].record.endHash) * kDigestPrime;
        if (i < kHashesShown)
            first += fmt::format("{}{} {}", i ? ", " : "", matches[i].seed,
                                 hashText(matches[i].record.endHash));
    }
    return fmt::format("  end state hashes: {}{}; digest of all {}\n", first,
                       matches.size() > kHashesShown ? ", ..." : "", hashText(digest));
}

}  // namespace

MatchFigures figuresOf(const BatchMatch& match) {
    MatchFigures f;
    f.seconds = match.record.seconds;
    for (const EndRow& row : match.record.scores) f.ranking.push_back(row.nickname);
    if (!f.ranking.empty()) f.winner = f.ranking.front();
    // A pilot knocked out in a match that still reached its end is not counted here; its place
    // then comes from the ranking.
    f.pilotKnockedOut = match.record.knockedOut && !match.record.ended;
    // With three others still standing, the pilot finished in place 1 + 3 = 4.
    if (f.pilotKnockedOut && !match.record.hasClock)
        f.pilotOutPlace = 1 + standingOthers(match.record);
    addFights(f, match.record.fights);
    addFrames(f, match.playFrameMs);
    for (const auto& r : match.record.stuck) (r.minion ? f.stuckMinions : f.stuckFighters)++;
    return f;
}

nlohmann::json matchLine(const BatchMatch& match) {
    const MatchFigures f = figuresOf(match);
    nlohmann::json hashes = nlohmann::json::array();
    for (std::uint64_t h : match.record.stateHashes) hashes.push_back(hashText(h));
    return {{"seed", match.seed},
            {"mode", match.mode},
            {"scene", match.record.scene},
            {"ended", match.record.ended},
            {"pilotKnockedOut", f.pilotKnockedOut},
            {"hasClock", match.record.hasClock},
            {"frames", match.frames},
            {"duration", f.seconds},
            {"winner", f.winner},
            {"ranking", f.ranking},
            {"knockOuts",
             {{"punch", f.punchKnockOuts},
              {"landing", f.landingKnockOuts},
              {"bomb", f.bombKnockOuts},
              {"train", f.trainKnockOuts}}},
            {"grabs", f.grabs},
            {"throws", f.throws},
            {"escapes", f.escapes},
            {"captures", f.captures},
            {"sideChanges", f.sideChanges},
            {"giftsOpened", f.giftsOpened},
            {"trainDeaths", f.trainDeaths},
            {"peakGroup", f.peakGroup},
            {"framesOver1ms", f.framesOver1ms},
            {"frameMedianMs", f.frameMedianMs},
            {"frameP99Ms", f.frameP99Ms},
            {"groupBySecond", groupsJson(match.record.fights)},
            {"stuck", stuckJson(match.record.stuck)},
            {"stateHashes", hashes},
            {"endHash", hashText(match.record.endHash)},
            {"wallSeconds", match.wallSeconds},
            {"cpuSeconds", match.cpuSeconds},
            {"faults", match.faults}};
}

double matchSecondsPerWallSecondPerJob(const std::vector<BatchMatch>& matches,
                                       const BatchTotals& totals) {
    double simulated = 0.0;
    for (const BatchMatch& m : matches) simulated += m.record.seconds;
    // Without measured wall time the speed is 0 instead of a division by zero, and fewer than one
    // job counts as one. For example, 600 match-seconds in 10 s on 4 jobs make 15.
    if (totals.wallSeconds <= 0.0) return 0.0;
    return simulated / totals.wallSeconds / std::max(1, totals.jobs);
}

std::string summaryTable(const std::vector<BatchMatch>& matches, const BatchTotals& totals) {
    if (matches.empty()) return "brawl batch: no matches\n";
    std::vector<MatchFigures> all;
    double simulated = 0.0;
    double cpu = 0.0;
    for (const BatchMatch& m : matches) {
        all.push_back(figuresOf(m));
        simulated += m.record.seconds;
        cpu += m.cpuSeconds;
    }
    std::string out = fmt::format(
        "brawl batch: {} {} match(es), seeds {} to {}, {} job(s)\n"
        "  {:.1f} match-seconds in {:.2f} s of wall time ({:.2f} s of CPU): {:.1f} match-seconds "
        "per wall-second per job\n",
        matches.size(), matches.front().mode, matches.front().seed, matches.back().seed,
        totals.jobs, simulated, totals.wallSeconds, cpu,
        matchSecondsPerWallSecondPerJob(matches, totals));
    // The mode and the clock are read from the first match alone, so a batch is expected to hold a
    // single mode.
    if (!matches.front().record.hasClock)
        out +=
            "  this mode has no clock: a match ends when one fighter is left, or at the frame "
            "budget\n";
    out += fmt::format("  {:<22} {:>9} {:>9} {:>9} {:>10}\n", "per match", "mean", "least", "most",
                       "total");
    for (const Row& row : kRows) out += rowLine(row, all);
    return out + winnersLine(all) + endHashesLine(matches);
}
