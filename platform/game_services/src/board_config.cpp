/*
 * Turns the JSON text of a leaderboard list into checked BoardConfig values. Reading a file goes
 * through the same parser as a string, with the file's path put in front of its error. Each entry
 * is checked against those already accepted, and the first bad one ends the parse, so a caller
 * gets the whole list or nothing.
 */
#include "game_services/board_config.hpp"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace game_services {

namespace {

bool plainId(const std::string& id) {
    return !id.empty() && id.size() <= kMaxBoardIdLength &&
           std::all_of(id.begin(), id.end(), [](char c) {
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '-' || c == '_' || c == '.';
           });
}

// Returns what was expected of the entry, or an empty string when it is good; the caller adds the
// position, as in "boards[1]: id: not a repeated one".
std::string checkBoard(const nlohmann::json& board, const std::vector<BoardConfig>& earlier) {
    if (!board.is_object()) return "an object {\"id\": name, \"maxScore\": number}";
    // Refusing unknown keys makes a misspelt optional "title" an error instead of silently
    // dropping it.
    for (const auto& [key, value] : board.items())
        if (key != "id" && key != "maxScore" && key != "title")
            return "no unknown key '" + key + "'";
    if (const auto title = board.find("title");
        title != board.end() &&
        (!title->is_string() || title->get<std::string>().size() > kMaxBoardIdLength))
        return "title: a text of at most 64 bytes";
    const auto id = board.find("id");
    if (id == board.end() || !id->is_string() || !plainId(id->get<std::string>()))
        return "id: a plain name (letters, digits, '-', '_', '.') of 1 to 64 bytes";
    const auto same = [&](const BoardConfig& b) { return b.id == id->get<std::string>(); };
    if (std::any_of(earlier.begin(), earlier.end(), same)) return "id: not a repeated one";
    // The number must be written as an integer: 500 passes, 500.0 does not.
    const auto max = board.find("maxScore");
    if (max == board.end() || !max->is_number_integer() || max->get<std::int64_t>() < 1 ||
        max->get<std::int64_t>() > kMaxBoardScore)
        return "maxScore: a whole number from 1 to 1000000";
    return {};
}

}  // namespace

std::optional<std::vector<BoardConfig>> parseBoardConfig(std::string_view json,
                                                         std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value.
    const nlohmann::json root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded()) {
        error = "not JSON";
        return std::nullopt;
    }
    const auto list = root.is_object() ? root.find("boards") : root.end();
    if (!root.is_object() || list == root.end() || !list->is_array()) {
        error = "boards: a list of boards";
        return std::nullopt;
    }
    std::vector<BoardConfig> boards;
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (auto e = checkBoard((*list)[i], boards); !e.empty()) {
            error = "boards[" + std::to_string(i) + "]: " + e;
            return std::nullopt;
        }
        const nlohmann::json& b = (*list)[i];
        // Indexing a const object needs the key to exist, which checkBoard has just established
        // for "id" and "maxScore"; "title" may be absent and then falls back to the id.
        boards.push_back({b["id"], b["maxScore"], b.value("title", b["id"].get<std::string>())});
    }
    return boards;
}

std::optional<std::vector<BoardConfig>> readBoardConfig(const std::filesystem::path& file,
                                                        std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    auto boards = parseBoardConfig(text.str(), error);
    if (!boards) error = file.string() + ": " + error;
    return boards;
}

}  // namespace game_services
