/*
 * Plays a run of matches on several threads and reports on them. Workers draw match numbers from a
 * shared counter, play each with its own seed and hand the result to one Collector, which writes
 * the lines and the bar under its mutex. When the workers have been joined, runBatch takes the
 * results and builds the summary, and batchMain turns the outcome into output and an exit status.
 */
#include "batch.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <CLI/CLI.hpp>

#include "batch_report.hpp"
#include "match/game_modes.hpp"
#include "seed_option.hpp"

namespace {

constexpr int kBarWidth = 30;
constexpr int kMaxJobs = 256;
constexpr int kMaxMatches = 1'000'000;

// Matches finish in any order; lines go out in seed order, each as soon as those before it
// are out, so a batch cut short leaves a prefix of whole lines.
class Collector {
  public:
    Collector(std::size_t count, std::ofstream& out, std::FILE* progress)
        : done_(count), out_(out), progress_(progress), started_(Clock::now()) {}

    void add(std::size_t index, BatchMatch match) {
        std::lock_guard lock(mutex_);
        done_[index] = std::move(match);
        while (written_ < done_.size() && done_[written_]) {
            // The replace handler puts U+FFFD in place of invalid UTF-8, where the default one
            // would throw in a worker thread.
            out_ << matchLine(*done_[written_])
                        .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                 << '\n';
            ++written_;
        }
        out_.flush();
        ++finished_;
        drawBar();
    }

    // Takes no lock and dereferences every slot, so it may be called just once, after the workers
    // are joined and each index has been added.
    std::vector<BatchMatch> take() {
        std::vector<BatchMatch> all;
        for (auto& m : done_) all.push_back(std::move(*m));
        return all;
    }

  private:
    using Clock = std::chrono::steady_clock;
    void drawBar() {
        if (progress_ == nullptr) return;
        // Multiplying first keeps the integer division useful: 3 of 10 matches give 3 * 30 / 10 =
        // 9 marks, where 3 / 10 would give 0.
        const std::size_t filled = finished_ * kBarWidth / done_.size();
        const double seconds = std::chrono::duration<double>(Clock::now() - started_).count();
        std::fprintf(progress_, "\r[%s%s] %zu/%zu matches, %.1f s",
                     std::string(filled, '#').c_str(), std::string(kBarWidth - filled, '.').c_str(),
                     finished_, done_.size(), seconds);
        if (finished_ == done_.size()) std::fputc('\n', progress_);
        std::fflush(progress_);
    }

    std::mutex mutex_;
    std::vector<std::optional<BatchMatch>> done_;
    std::size_t written_ = 0;
    std::size_t finished_ = 0;
    std::ofstream& out_;
    std::FILE* progress_;
    Clock::time_point started_;
};

void work(const BatchOptions& options, std::atomic<int>& next, Collector& collector) {
    // Each fetch-and-increment hands a number to one worker only. The counter ends above the
    // number of matches, as every worker draws one number too many before it stops.
    for (int n = next++; n < options.matches; n = next++) {
        const std::uint64_t seed = options.seed + static_cast<std::uint64_t>(n);
        collector.add(static_cast<std::size_t>(n), playBatchMatch(options.match, seed));
    }
}

std::string dataFaults(const std::vector<BatchMatch>& matches) {
    for (const BatchMatch& m : matches)
        if (!m.faults.empty()) return "broken data: " + m.faults.front();
    return {};
}

std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const GameModeRules& mode : gameModes()) names.emplace_back(mode.name);
    return names;
}

}  // namespace

BatchOutcome runBatch(const BatchOptions& options, std::FILE* progress) {
    BatchOutcome outcome;
    // Opened before any match is played, so that an unusable path fails at once.
    std::ofstream out(options.out);
    if (!out) {
        outcome.error = "cannot write " + options.out;
        return outcome;
    }
    const auto started = std::chrono::steady_clock::now();
    Collector collector(static_cast<std::size_t>(options.matches), out, progress);
    std::atomic<int> next{0};
    {
        // The jthreads join at the end of this block; the timing and take() below depend on that.
        std::vector<std::jthread> workers;
        // More workers than matches would find nothing to do: 8 jobs for 3 matches start 3. The
        // clamp needs at least one match, which the option's range ensures.
        const int jobs = std::clamp(options.jobs, 1, options.matches);
        for (int j = 0; j < jobs; ++j)
            workers.emplace_back([&] { work(options, next, collector); });
    }
    BatchTotals totals{
        options.jobs,
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count()};
    outcome.matches = collector.take();
    outcome.summary = summaryTable(outcome.matches, totals);
    // A failed write leaves the stream in its failed state, so one look here covers all the lines.
    // It takes precedence over faults in the data.
    if (!out) outcome.error = "cannot write " + options.out;
    if (outcome.error.empty()) outcome.error = dataFaults(outcome.matches);
    return outcome;
}

int batchMain(int argc, char** argv) {
    BatchOptions options;
    options.match.dataDir = BRAWL_GAME_DATA;
    CLI::App app{"brawl batch: headless matches (the autoplay pilot and six bots) with a report"};
    app.add_option("--mode", options.match.mode, "Game mode: classic, lastman or arena")
        ->check(CLI::IsMember(modeNames()))
        ->capture_default_str();
    app.add_option("--matches", options.matches, "How many matches")
        ->check(CLI::Range(1, kMaxMatches))
        ->capture_default_str();
    app.add_option("--seed", options.seed, "Seed of the first match; each next one adds 1")
        ->check(seedFault)
        ->capture_default_str();
    app.add_option("--jobs", options.jobs, "Worker threads, each playing its own matches")
        ->check(CLI::Range(1, kMaxJobs))
        ->capture_default_str();
    app.add_option("--out", options.out, "Write one JSON line per match here")->required();
    app.add_option("--frames", options.match.frames,
                   "Stop each match after this many frames (default: its clock, or 5 minutes "
                   "without one)")
        ->check(CLI::Range(1, 100'000'000));
    app.add_option("--data", options.match.dataDir, "Folder of the game's data files")
        ->check(CLI::ExistingDirectory);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    const BatchOutcome outcome = runBatch(options, stderr);
    // The table goes to stdout while the bar and errors go to stderr, so the table can be
    // redirected alone.
    std::fputs(outcome.summary.c_str(), stdout);
    if (outcome.error.empty()) return 0;
    std::fprintf(stderr, "brawl batch: %s\n", outcome.error.c_str());
    return 1;
}
