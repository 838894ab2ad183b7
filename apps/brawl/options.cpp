#include "options.hpp"

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "frontend/quality_levels.hpp"
#include "match/game_modes.hpp"
#include "net/limits.hpp"
#include "net/untrusted_text.hpp"

namespace {
std::vector<std::string> modeNames() {
    std::vector<std::string> names;
    for (const GameModeRules& mode : gameModes()) names.emplace_back(mode.name);
    return names;
}
}  // namespace

std::optional<int> parseOptions(int argc, char** argv, Options& out) {
    CLI::App app{"brawl: a party brawler for up to four players and bots"};
    app.add_flag("--headless", out.headless,
                 "Run without a window, frame by frame with a fixed frame time");
    app.add_option("--frames", out.frames, "Stop after this many frames")
        ->check(CLI::Range(1, 100000000));
    std::uint64_t seed = 0;
    auto* seedOption =
        app.add_option("--seed", seed, "Seed of the shared random generator (default: the clock)");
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
    app.add_option("--name", out.name, "Your nickname (kept in the settings store)")
        ->check([](const std::string& name) {
            if (name.size() > net::msg::kMaxNicknameLength) return std::string("at most 32 bytes");
            return std::string(net::textFault(name));
        });
    app.add_option("--notification", out.notification,
                   "Open a push notification with this text at start, as if it had launched the "
                   "program")
        ->check([](const std::string& text) { return std::string(net::textFault(text)); });
    app.add_option("--report", out.report, "Write the match summary as JSON to this file");
    app.add_flag("--autoplay", out.autoplay, "Let the program play the human seat");
    app.add_option("--screenshot", out.screenshot, "Draw --frames frames, then write a PNG here");
    app.add_flag("--overlay", out.overlay,
                 "Show the frame figures from the start (F1 toggles them)");
    app.add_option("--quality", out.quality,
                   "Quality level, 0 (lowest) to " +
                       std::to_string(qualityLevelTable().size() - 1) +
                       ", chosen as the menu's control does (kept in the settings store)")
        ->check(CLI::Range(0, static_cast<int>(qualityLevelTable().size()) - 1));
    app.add_flag("--check-data", out.checkData,
                 "Read every data file once, name each broken one (file and field) and stop");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }
    if (*seedOption) out.seed = seed;
    return std::nullopt;
}
