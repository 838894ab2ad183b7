// brawl-store-kill: the settings store's kill test as a program. Each round a writer process
// is killed with SIGKILL at a random moment and every write it had reported done is checked
// in the store it left. Exits 1 at the first lost write or damaged store.
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <CLI/CLI.hpp>

#include "kill_round.hpp"

namespace {

std::filesystem::path freshDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "brawl-store-kill-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 100;
    unsigned seed = std::random_device{}();
    CLI::App app{"brawl-store-kill: kill a settings store writer at random moments"};
    app.add_option("--kills", kills, "Rounds, one kill each")
        ->check(CLI::Range(1, 10'000'000))
        ->capture_default_str();
    app.add_option("--seed", seed, "Seed of the kill moments (default: random)");
    CLI11_PARSE(app, argc, argv);
    std::mt19937 random(seed);
    std::size_t reported = 0;
    for (int round = 0; round < kills; ++round) {
        const std::filesystem::path directory = freshDirectory();
        if (directory.empty()) {
            std::fprintf(stderr, "brawl-store-kill: no temporary directory\n");
            return 1;
        }
        const store_kill::KillRound result = store_kill::runKillRound(directory, random);
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
        if (!result.ok) {
            std::fprintf(stderr, "brawl-store-kill: seed %u, kill %d: %s\n", seed, round + 1,
                         result.problem.c_str());
            return 1;
        }
        reported += result.reported;
    }
    std::printf("brawl-store-kill: %d kills, %zu reported writes, none lost (seed %u)\n", kills,
                reported, seed);
    return 0;
}
