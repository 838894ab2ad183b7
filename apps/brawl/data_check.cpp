#include "data_check.hpp"

#include <filesystem>
#include <functional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "anim/animation_assets.hpp"
#include "engine/data_files.hpp"
#include "match/ui_theme.hpp"
#include "match/leaderboard_config.hpp"
#include "render/material.hpp"

namespace {

namespace fs = std::filesystem;

// The names (file stems) of the files with `extension` in one folder of the data.
std::vector<std::string> namesIn(const fs::path& folder, const char* extension) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_regular_file() && entry.path().extension() == extension)
            names.push_back(entry.path().stem().string());
    return names;
}

// Calls `check` with the name of each file of one folder of the data; returns their number.
int eachIn(engine::Device& device, const char* folder, const char* extension,
           const std::function<void(const std::string&)>& check) {
    const auto names = namesIn(device.data().root() / folder, extension);
    for (const std::string& name : names) check(name);
    return static_cast<int>(names.size());
}

// A line of a text resource: UTF-8 without control bytes (tabs and line ends aside).
bool isPlainLine(const std::string& line) {
    for (const char c : line)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\r' && c != '\t') return false;
    try {
        (void)nlohmann::json(line).dump();  // a strict dump refuses what is not UTF-8
    } catch (const nlohmann::json::type_error&) {
        return false;
    }
    return true;
}

void checkText(engine::Device& device, const std::string& name) {
    const std::string file = "text/" + name + ".txt";
    const auto text = device.data().text(name);
    if (!text) {
        device.data().reportFault(file + ": cannot be read");
        return;
    }
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number)
        if (!isPlainLine(line))
            device.data().reportFault(file + ": line " + std::to_string(number) +
                                      ": expected UTF-8 text without control bytes");
}

}  // namespace

DataCheck checkGameData(engine::Device& device) {
    engine::DataFiles& data = device.data();
    std::string ignored;  // each refusal is kept among the faults
    DataCheck check;
    check.files +=
        eachIn(device, "scenes", ".json", [&](const auto& n) { data.scene(n, ignored); });
    check.files +=
        eachIn(device, "templates", ".json", [&](const auto& n) { data.templ(n, ignored); });
    auto& animation = device.state<anim::AnimationAssets>();
    check.files +=
        eachIn(device, "controllers", ".json", [&](const auto& n) { animation.controller(n); });
    device.state<render::MaterialTable>();  // materials.json is read when the table is made
    device.state<UiTheme>();                // and ui/theme.json when the theme is
    leaderboardConfig(device);              // and leaderboards.json when the device is set up
    check.files += 2;
    check.files += eachIn(device, "text", ".txt", [&](const auto& n) { checkText(device, n); });
    check.faults = data.faults();
    return check;
}
