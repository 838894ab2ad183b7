// Whole headless matches as the program plays them alone: seeded and reproducible, in
// batches on worker threads, recorded and played back.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "batch.hpp"
#include "batch_match.hpp"
#include "batch_report.hpp"
#include "match/state_hash.hpp"
#include "support/temp_directory.hpp"

namespace {

// Twelve seconds at 60 frames a second. The replay test also expects exactly this many recorded
// frames.
constexpr int kShortMatch = 720;  // 12 s: the launcher's wait, then about 6 s of play

// The data folder and the frame budget are set here and the rest keeps its defaults. The summary
// test below relies on the default mode being classic.
BatchMatchSettings shortClassic() {
    BatchMatchSettings s;
    s.dataDir = std::string(BRAWL_SOURCE_DIR) + "/data";
    s.frames = kShortMatch;
    return s;
}

// Each line has to be a whole JSON document, since parse throws on a broken one and so fails the
// test. A file that cannot be opened gives an empty list, which is why the caller checks the size
// before indexing.
std::vector<nlohmann::json> jsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(SeededMatch, OneSeedPlaysTheSameMatchTwiceAndAnotherSeedDoesNot) {
    const BatchMatch first = playBatchMatch(shortClassic(), 7);
    const BatchMatch second = playBatchMatch(shortClassic(), 7);
    const BatchMatch other = playBatchMatch(shortClassic(), 8);
    // Without a minimum count, two empty hash lists would compare equal and the test would prove
    // nothing.
    ASSERT_GE(first.record.stateHashes.size(), 4u);
    EXPECT_EQ(first.record.stateHashes, second.record.stateHashes);
    EXPECT_EQ(first.record.endHash, second.record.endHash);
    EXPECT_NE(first.record.endHash, other.record.endHash);
}

TEST(Batch, ThreeMatchesOnThreeThreadsWriteThreeLinesInSeedOrderAndASummary) {
    test_support::TempDirectory dir;
    BatchOptions options;
    options.match = shortClassic();
    options.matches = 3;
    // Seeds count up from here, so the three matches are 41, 42 and 43. The lines must come in
    // that order whichever of the three workers finishes first.
    options.seed = 41;
    options.jobs = 3;
    options.out = (dir.path() / "batch.jsonl").string();
    const BatchOutcome outcome = runBatch(options, nullptr);
    ASSERT_EQ(outcome.error, "");

    const auto lines = jsonLines(options.out);
    ASSERT_EQ(lines.size(), 3u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["seed"], 41 + i);
        for (const char* field :
             {"duration", "winner", "ranking", "knockOuts", "grabs", "throws", "escapes",
              "captures", "sideChanges", "giftsOpened", "trainDeaths", "peakGroup", "framesOver1ms",
              "frameMedianMs", "frameP99Ms", "endHash", "stuck"})
            EXPECT_TRUE(lines[i].contains(field)) << field;
        for (const char* cause : {"punch", "landing", "bomb", "train"})
            EXPECT_TRUE(lines[i]["knockOuts"].contains(cause)) << cause;
        // The bound stays below the 6 s or so of play that kShortMatch leaves after the launcher's
        // wait.
        EXPECT_GT(lines[i]["duration"].get<double>(), 4.0);
    }
    // A match on a worker thread is the match of its seed on any thread.
    EXPECT_EQ(lines[1]["endHash"], hashText(playBatchMatch(shortClassic(), 42).record.endHash));
    // Rows are searched for as pieces of text, so the figures beside them may change but these
    // labels may not.
    for (const char* row : {"3 classic match(es)", "match-seconds per wall-second per job",
                            "knock-outs: punch", "frame p99 (ms)", "winner:", "digest of all"})
        EXPECT_NE(outcome.summary.find(row), std::string::npos) << row;
}

// Matches of an Arena batch as their records end: won by the pilot, won by a bot with the
// pilot second, stopped by the frame budget, and stopped where the pilot was knocked out with
// two others still standing.
std::vector<BatchMatch> arenaEnds() {
    // The ranking becomes the score list, best first, so its first name is the winner. An empty
    // ranking leaves the record without scores, as in a match that was stopped before its end.
    auto match = [](std::vector<std::string> ranking, bool ended, bool out) {
        BatchMatch m;
        m.mode = "arena";
        m.record.hasClock = false;
        m.record.ended = ended;
        m.record.knockedOut = out;
        for (auto& name : ranking) m.record.scores.emplace_back().nickname = name;
        return m;
    };
    // The order matters to the test below, which picks out index 2 as the match stopped by the
    // budget and index 3 as the one where the pilot was knocked out.
    std::vector<BatchMatch> out = {match({kBatchPilotName, "Noodle"}, true, false),
                                   match({"Noodle", kBatchPilotName}, true, false),
                                   match({}, false, false), match({}, false, true)};
    // Seats are added to the last match alone. The pilot sits first with health 0, and the bots
    // follow with 40, 0 and 12, so two are still standing ahead of the pilot and its place is
    // third.
    for (const float health : {0.0f, 40.0f, 0.0f, 12.0f}) {
        MatchRecord::Seat& seat = out.back().record.seats.emplace_back();
        seat.health = health;
        seat.isMine = true;  // the pilot's device is the master: its bots are its own
        // The seat is already in the list when the size is read: it is 1 for the pilot, giving
        // false, and 2 to 4 for the bots.
        seat.isBot = out.back().record.seats.size() > 1;
    }
    return out;
}

TEST(Batch, APilotKnockedOutIsCountedAsSuchWithThePlaceItFinishedIn) {
    const std::vector<BatchMatch> matches = arenaEnds();
    const std::string summary = summaryTable(matches, {});
    // The four matches fall into four separate counts: a match that stopped because the pilot was
    // knocked out must not be counted again under "no end".
    EXPECT_NE(summary.find("winner: the pilot 1, a bot 1, no end 1; the pilot knocked out 1"),
              std::string::npos)
        << summary;
    // First and second place come from the rankings of the two ended matches, third from the seats
    // of the last one. The match stopped by the budget has no place to give, so the places add up
    // to three and not four.
    EXPECT_NE(summary.find("the pilot's end place: 1: 1, 2: 1, 3: 1"), std::string::npos)
        << summary;
    EXPECT_FALSE(matchLine(matches[2])["pilotKnockedOut"].get<bool>());
    EXPECT_TRUE(matchLine(matches[3])["pilotKnockedOut"].get<bool>());
}

TEST(Batch, BadOptionsStopWithAnErrorStatus) {
    test_support::TempDirectory dir;
    const std::string out = (dir.path() / "x.jsonl").string();
    // Each row holds one fault and is otherwise usable, so a zero status points at the check for
    // that option. The row with just "--matches" is wrong because it names no output file.
    const std::vector<std::vector<std::string>> cases = {
        {"--matches", "0", "--out", out},
        {"--mode", "football", "--out", out},
        {"--jobs", "0", "--out", out},
        {"--matches", "2"},
        {"--seed", "-3", "--out", out},
        {"--data", (dir.path() / "missing").string(), "--out", out},
    };
    for (const auto& args : cases) {
        // The first word stands where a program's name does in argv, so the options start at index
        // 1.
        std::vector<std::string> words{"batch"};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of words, so that list must be complete before this
        // loop and stay unchanged until batchMain returns.
        for (auto& w : words) argv.push_back(w.data());
        EXPECT_NE(batchMain(static_cast<int>(argv.size()), argv.data()), 0) << words[1];
    }
    // Here runBatch is called directly, because the reason is in its outcome's error text while
    // batchMain gives just a status. The output's parent folder does not exist, so the file cannot
    // be created.
    BatchOptions unwritable;
    unwritable.out = (dir.path() / "no-such-folder" / "x.jsonl").string();
    EXPECT_NE(runBatch(unwritable, nullptr).error.find("cannot write"), std::string::npos);
}

TEST(Replay, ARecordedMatchPlayedBackWithoutThePilotReachesTheSameEnd) {
    Replay recording;
    BatchMatchSettings record = shortClassic();
    // The settings hold a plain pointer, so the recording has to outlive the match that fills it.
    record.record = &recording;
    const BatchMatch recorded = playBatchMatch(record, 11);
    std::size_t touches = 0;
    for (const auto& frame : recording.frames) touches += frame.input.size();
    ASSERT_GT(touches, 10u);  // the pilot played through the queued input
    // A frame is recorded even when nothing was touched in it, which keeps the playback in step
    // frame by frame.
    ASSERT_EQ(recording.frames.size(), static_cast<std::size_t>(kShortMatch));

    // Through the file, as `brawl --replay` reads it.
    test_support::TempDirectory dir;
    const std::string file = (dir.path() / "match.replay").string();
    ASSERT_TRUE(writeReplay(file, recording));
    const ReplayRead read = readReplay(file);
    ASSERT_TRUE(read.replay) << read.error;

    BatchMatchSettings play = shortClassic();
    play.replay = &*read.replay;
    // The seed argument 0 is overruled by the recording, as the check for seed 11 on the next line
    // shows.
    const BatchMatch played = playBatchMatch(play, 0);
    EXPECT_EQ(played.seed, 11u);
    // An empty text means that the playback agrees with the recording.
    EXPECT_EQ(replayMismatch(*read.replay, played.record), "");
    EXPECT_EQ(played.record.endHash, recorded.record.endHash);

    // The same recording without its touches is another match, and the check says so.
    Replay idle = *read.replay;
    // Just the touches are removed. The number of frames and their other values stay, so a
    // difference in the result can come from the missing input alone.
    for (auto& frame : idle.frames) frame.input.clear();
    play.replay = &idle;
    EXPECT_NE(replayMismatch(idle, playBatchMatch(play, 0).record), "");
}

TEST(Replay, BrokenFilesAreRefusedNamingTheField) {
    Replay good;
    good.seed = 3;
    good.mode = "classic";
    // One frame is the least a valid recording can have, since an empty frame list is among the
    // refused cases below.
    good.frames.emplace_back().dt = 1.0f / 60.0f;
    const nlohmann::json base = toJson(good);
    // The undamaged recording has to be accepted first, or the refusals below could have some
    // other cause than the damaged value.
    ASSERT_TRUE(replayFromJson(base).replay) << replayFromJson(base).error;
    struct Case {
        const char* pointer;  // JSON pointer of the damaged value
        nlohmann::json value;
        const char* named;
    };
    // The time step appears twice, once out of range and once of the wrong type, and both must be
    // reported with the frame's number and the field.
    const std::vector<Case> cases = {
        {"/format", "other", "'format'"},
        {"/version", 9, "'version'"},
        {"/seed", -1, "'seed'"},
        {"/mode", "football", "'mode'"},
        {"/name", std::string(40, 'n'), "'name'"},
        {"/frames", nlohmann::json::array(), "'frames'"},
        {"/frames/0/dt", 0, "frame 0: 'dt'"},
        {"/frames/0/dt", "fast", "frame 0: 'dt'"},
        {"/frames/0/in", {{"down", 99, 1, 2}}, "frame 0: input 0 pointer"},
        {"/frames/0/in", {{"down", 0, 1e300, 2}}, "frame 0: input 0 x"},
        {"/frames/0/in", {{"jump"}}, "unknown kind 'jump'"},
        {"/frames/0/stick", {2, 0, true}, "stick x"},
        {"/frames/0/screen", {0, 720, 96}, "'screen' width"},
        {"/facts/processors", 0, "'processors'"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case keeps one case's damage out of the next.
        nlohmann::json broken = base;
        // Indexing by JSON pointer replaces the value or creates it when absent, so a case can
        // also damage a field that the small recording left out.
        broken[nlohmann::json::json_pointer(c.pointer)] = c.value;
        const ReplayRead read = replayFromJson(broken);
        EXPECT_FALSE(read.replay) << c.pointer;
        EXPECT_NE(read.error.find(c.named), std::string::npos) << c.pointer << ": " << read.error;
    }
    test_support::TempDirectory dir;
    // The text breaks off after a key, so parsing fails before a field can be looked at, and the
    // message names none.
    dir.write("not.json", "{\"format\": ");
    EXPECT_EQ(readReplay((dir.path() / "not.json").string()).error, "not JSON");
    EXPECT_FALSE(readReplay((dir.path() / "absent").string()).replay);
}

}  // namespace
