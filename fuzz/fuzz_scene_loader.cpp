// Arbitrary text as a scene file and as a template file, read against the game's real
// component types and templates: the loader must refuse what is wrong with a message naming
// a file, and never crash. The input is written to a scratch data folder whose other files
// are links to data/.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <spdlog/sinks/null_sink.h>
#include <spdlog/spdlog.h>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "match/device_setup.hpp"
#include "net/clock.hpp"
#include "net/memory_network.hpp"

namespace {

namespace fs = std::filesystem;

constexpr const char* kName = "Fuzz";

// data/ as it is, with scenes/ and templates/ as folders of links, so that the input can be
// written beside the real files without touching them.
fs::path scratchDataFolder() {
    std::string pattern = (fs::temp_directory_path() / "brawl-fuzz-data-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    const fs::path root = pattern;
    const fs::path data = BRAWL_GAME_DATA;
    for (const auto& entry : fs::directory_iterator(data)) {
        const fs::path name = entry.path().filename();
        if (name == "scenes" || name == "templates") {
            fs::create_directory(root / name);
            for (const auto& file : fs::directory_iterator(entry.path()))
                fs::create_symlink(file.path(), root / name / file.path().filename());
        } else {
            fs::create_symlink(entry.path(), root / name);
        }
    }
    return root;
}

// A device with every component type of the game, so that fields are checked for real.
struct Game {
    std::shared_ptr<spdlog::logger> log =
        std::make_shared<spdlog::logger>("fuzz", std::make_shared<spdlog::sinks::null_sink_mt>());
    fs::path root = scratchDataFolder();
    net::ManualClock clock;
    net::MemoryNetwork network{clock};
    std::unique_ptr<net::Connector> connector = network.connector("nowhere");
    engine::Device device{settings()};

    Game() { setUpGameDevice(device, {log, &clock, connector.get()}); }
    ~Game() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    engine::DeviceSettings settings() {
        engine::DeviceSettings s;
        s.name = "fuzz";
        s.dataDir = root.string();
        s.logger = log;
        return s;
    }
};

void write(const fs::path& file, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// A refusal names the file it found wrong (the input, or a template it refers to).
void refusedWithAFileName(const std::string& error) {
    if (error.find(".json") == std::string::npos) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Game game;
    const std::string file = std::string(kName) + ".json";
    write(game.root / "scenes" / file, data, size);
    write(game.root / "templates" / file, data, size);
    engine::DataFiles files(game.root, game.device.registry());
    std::string error;
    if (!files.scene(kName, error)) refusedWithAFileName(error);
    error.clear();
    if (!files.templ(kName, error)) refusedWithAFileName(error);
    return 0;
}
