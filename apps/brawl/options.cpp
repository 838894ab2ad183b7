/*
 * Turns the command line into an Options struct and decides whether the program may go on. Rules
 * about a single option hang on that option and run while CLI11 parses; rules that span several
 * options are tested afterwards, when the values are in place. Both stages can end the run by
 * handing back an exit code, and nullopt means carry on. Values go straight into the caller's
 * struct, so its defaults stand for options that were not given.
 */
#include "options.hpp"

#include <cstdio>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "frontend/quality_levels.hpp"
#include "match/game_modes.hpp"
#include "net/limits.hpp"
#include "net/room_code.hpp"
#include "net/untrusted_text.hpp"
#include "seed_option.hpp"

namespace {
// Takes the names from the rules table, so --mode accepts exactly the modes listed there. The help
// text of --mode spells them out by hand and has to be kept in step.
std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const GameModeRules& mode : gameModes()) names.emplace_back(mode.name);
    return names;
}
// A recording or a playback is of a solo match, played by one device against bots.
std::optional<int> conflictingOptions(const Options& out) {
    // Points at a string literal once a rule is broken and stays null otherwise, so it doubles as
    // the result of the whole chain.
    const char* fault = nullptr;
    // Only the first matching rule is reported. With `--replay a.json --humans 2 --seed 5` the
    // second branch wins, so the solo-match message is printed, the seed is not mentioned and the
    // exit code is 2. Later branches can also count on --record and --replay not both being set.
    if (!out.record.empty() && !out.replay.empty())
        fault = "--record and --replay do not go together";
    else if ((!out.record.empty() || !out.replay.empty()) &&
             (!out.server.empty() || out.humans != 1))
        fault = "--record and --replay are for solo matches (no --server, one human)";
    else if (!out.replay.empty() && (out.autoplay || out.seed || !out.screenshot.empty()))
        fault =
            "--replay takes its seed, mode and input from the file (no --autoplay, --seed or "
            "--screenshot)";
    else if (out.createPrivate && !out.joinCode.empty())
        fault = "--create-private and --join-code do not go together";
    else if ((out.createPrivate || !out.joinCode.empty()) && out.server.empty())
        fault = "--create-private and --join-code need --server HOST:PORT, where friends meet";
    if (fault == nullptr) return std::nullopt;
    std::fprintf(stderr, "brawl: %s\n", fault);
    return 2;
}
}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"brawl: a party brawler for up to four players and bots"};
    app.add_flag("--headless", out.headless,
                 "Run without a window, frame by frame with a fixed frame time");
    // The range is tested on a value from the command line, not on the default, so -1 can still
    // mean that no limit was given.
    app.add_option("--frames", out.frames, "Stop after this many frames")
        ->check(CLI::Range(1, 100000000));
    // Parsed into a plain integer and copied to the optional only when the option was present, so
    // that `--seed 0` stays distinct from no seed at all. The variable has to live until parse has
    // run, because CLI11 writes through a reference to it.
    std::uint64_t seed = 0;
    auto* seedOption =
        app.add_option("--seed", seed, "Seed of the shared random generator (default: the clock)")
            ->check(seedFault);
    app.add_option("--scene", out.scene, "Start in this scene");
    app.add_option("--data", out.dataDir, "Folder of the game's data files")
        ->check(CLI::ExistingDirectory);
    app.add_option(
        "--store", out.storeDir,
        "Folder of the settings store (default: BRAWL_DATA_DIR or the user's data folder)");
    app.add_option("--log-file", out.logFile, "Also write the log to this file");
    app.add_option("--log-level", out.logLevel, "trace, debug, info, warn, error or off")
        ->check(CLI::IsMember({"trace", "debug", "info", "warn", "error", "off"}));
    app.add_option("--mode", out.mode, "Game mode: classic, lastman or arena")
        ->check(CLI::IsMember(modeNames()));
    app.add_option("--server", out.server, "Room server HOST:PORT (default: an embedded server)");
    app.add_option(
           "--humans", out.humans,
           "Players to wait for in the room before the launcher's 4 s wait begins (above 1, "
           "frames keep to real time)")
        ->check(CLI::Range(1, 4));
    // A check returns an empty string to accept and the reason to refuse. The length counts bytes,
    // not letters: 17 times 'é' is 34 bytes in UTF-8 and too long for a limit of 32. The message
    // spells that number out, so it must change along with the constant.
    app.add_option("--name", out.name, "Your nickname (kept in the settings store)")
        ->check([](const std::string& name) {
            if (name.size() > net::msg::kMaxNicknameLength) return std::string("at most 32 bytes");
            return std::string(net::textFault(name));
        });
    app.add_option("--notification", out.notification,
                   "Open a push notification with this text at start, as if it had launched the "
                   "program")
        ->check([](const std::string& text) { return std::string(net::textFault(text)); });
    app.add_flag("--create-private", out.createPrivate,
                 "Play with friends: make a private room and print its code (\"room code: "
                 "K7QX2M\"); the match starts once a friend is in");
    // The normalised form serves only as a test here; the code is kept in the options as it was
    // typed.
    app.add_option("--join-code", out.joinCode,
                   "Play with friends: join the private room of this code (stops non-zero when "
                   "the server refuses it)")
        ->check([](const std::string& code) -> std::string {
            if (net::room_code::normalise(code)) return {};
            return "not a room code: " + std::to_string(net::room_code::kLength) +
                   " of the letters and digits " + std::string(net::room_code::kAlphabet);
        });
    app.add_option("--report", out.report, "Write the match summary as JSON to this file");
    app.add_flag("--autoplay", out.autoplay, "Let the program play the human seat");
    app.add_option("--screenshot", out.screenshot, "Draw --frames frames, then write a PNG here");
    app.add_flag("--overlay", out.overlay,
                 "Show the frame figures from the start (F1 toggles them)");
    // The upper bound follows the table: four levels would give 0 to 3. The cast to int is needed
    // because CLI::Range wants both ends in one type and size() is unsigned.
    app.add_option("--quality", out.quality,
                   "Quality level, 0 (lowest) to " +
                       std::to_string(qualityLevelTable().size() - 1) +
                       ", chosen as the menu's control does (kept in the settings store)")
        ->check(CLI::Range(0, static_cast<int>(qualityLevelTable().size()) - 1));
    app.add_flag("--check-data", out.checkData,
                 "Read every data file once, name each broken one (file and field) and stop");
    app.add_option("--ad-video", out.adVideo,
                   "What the ad network has to show: ready, none, load-fails or show-fails")
        ->check(CLI::IsMember({"ready", "none", "load-fails", "show-fails"}));
    app.add_option("--analytics", out.analyticsFile,
                   "Write the analytics events to this file, one JSON object a line");
    app.add_option("--record", out.record,
                   "Record the solo match (seed, mode, your input per frame) to this file");
    app.add_option("--replay", out.replay,
                   "Play a recorded match back headless and check it reaches the same state")
        ->check(CLI::ExistingFile);
    app.footer("brawl batch --help: many headless matches with a report");
    // CLI11 throws for --help as well as for real errors. Its exit prints the help or the error
    // and returns the matching code, which is 0 for help.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (*seedOption) out.seed = seed;
    return conflictingOptions(out);
}
