/*
 * Each call becomes one ordered JSON object, which writeLine appends to the stream that open
 * truncated.
 */
#include "analytics/json_lines_recorder.hpp"

#include <nlohmann/json.hpp>

namespace analytics {

namespace {
std::string dumped(const nlohmann::ordered_json& line) {
    // Indent -1 keeps the object on one line; without replace, dump throws on invalid UTF-8.
    return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}
}  // namespace

std::unique_ptr<JsonLinesRecorder> JsonLinesRecorder::open(const std::filesystem::path& path,
                                                           std::string& error) {
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out) {
        error = "cannot write " + path.string();
        return nullptr;
    }
    return std::unique_ptr<JsonLinesRecorder>(new JsonLinesRecorder(std::move(out)));
}

void JsonLinesRecorder::logEvent(std::string_view name, const std::vector<Parameter>& parameters) {
    // Starting as an object makes an empty list write {} instead of null.
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    // A repeated name keeps its first place but takes the last value: a=1, b=2, a=3 gives a=3,
    // b=2.
    for (const Parameter& p : parameters) values[p.name] = p.value;
    writeLine(dumped({{"event", name}, {"parameters", values}}));
}

void JsonLinesRecorder::logScreen(std::string_view screenName) {
    writeLine(dumped({{"screen", screenName}}));
}

void JsonLinesRecorder::writeLine(const std::string& line) {
    out_ << line << '\n';
    out_.flush();
}

}  // namespace analytics
