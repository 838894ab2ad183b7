/*
 * Turns device figures into a rating, the rating into a level, and the level into an engine
 * setting. On creation, Init takes the engine's present level as the current one, rates the device
 * and picks the automatic level; the stored or automatic level then goes to OnChange. Later
 * choices by number, by name or from the store end there too. The codec at the end checks and
 * reads table entries given as data.
 */
#include "frontend/auto_quality.hpp"

#include <cstdint>

#include "frontend/quality_levels.hpp"
#include "match/prefs.hpp"
#include "render/draw_quality.hpp"

namespace {

constexpr std::string_view kAndroid = "Android";
constexpr std::string_view kIPhone = "IPhonePlayer";

// The division is done in integers before the conversion, so fractions are dropped: 6 processors
// over a divisor of 4 give 1, not 1.5.
float quotient(std::int64_t figure, int divisor) {
    return divisor > 0 ? static_cast<float>(figure / divisor) : 0.0f;
}

}  // namespace

std::vector<InfoQuality> projectQualityTable() {
    std::vector<InfoQuality> table;
    for (const QualityLevelRow& row : qualityLevelTable())
        table.push_back({std::string(row.name), {row.threshold, row.threshold}});
    return table;
}

HardwareScores rateHardware(const engine::DeviceFacts& facts, const HardwareDivisors& divisors) {
    HardwareScores s;
    s.scoreShader = quotient(facts.graphicsShaderLevel, divisors.Shader);
    s.scoreVRAM = quotient(facts.graphicsMemoryMB, divisors.VRAM);
    s.scoreRAM = quotient(facts.systemMemoryMB, divisors.RAM);
    s.scoreCPU = quotient(facts.processorCount, divisors.CPU);
    // Widened to 64 bits before the multiplication, so width times height cannot overflow an int.
    s.scorePixel = quotient(std::int64_t{facts.screenWidth} * facts.screenHeight, divisors.Pixel);
    // With the default divisors, shader level 45, 2048 MB of video memory, 8192 MB of RAM and 8
    // processors give 1, 2, 4 and 2, hence a rating of 2.25.
    s.rating = (s.scoreShader + s.scoreVRAM + s.scoreRAM + s.scoreCPU) * 0.25f;
    return s;
}

// The scan does not stop at the first match, so the thresholds should rise with the index: with 0,
// 1, 2 and 3, a rating of 2.25 gives level 2.
int autoLevel(const std::vector<InfoQuality>& table, float rating, int previous) {
    int level = previous;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (rating >= table[i].scoreQuality.scoreDefault) level = static_cast<int>(i);
    return level;
}

bool appliesRequestedLevel(const std::string& platform) {
    return platform == kAndroid || platform == kIPhone;
}

std::function<void()>& AutoQuality::onRefresh(engine::Device& device) {
    // The default handler is an empty lambda, so OnChange can call it with no listener set; an
    // empty std::function put here would throw when called.
    return device.state<QualityRefresh>().onRefresh;
}

// Init has to come first, because it sets the automatic level that the lookup falls back on and
// the current level that OnChange compares with. If the engine already runs at the resulting
// level, nothing is stored, raised or applied.
void AutoQuality::awake() {
    Init();
    OnChange(storedOrAutomatic());
}

void AutoQuality::Init() {
    device().facts().sleepTimeout = -1;
    valueCurrent = render::qualityLevel(device());
    // The order matters: ScoreSystem sets the rating that ValueAuto compares with the table, and
    // DebugWork reports the results of both.
    ScoreSystem();
    ValueAuto();
    DebugWork();
}

float AutoQuality::ScoreSystem() {
    const HardwareScores s = rateHardware(device().facts(), {CPU, VRAM, RAM, Shader, Pixel});
    scoreShader = s.scoreShader;
    scoreVRAM = s.scoreVRAM;
    scoreRAM = s.scoreRAM;
    scoreCPU = s.scoreCPU;
    scorePixel = s.scorePixel;
    scoreHardware = scoreSystem = s.rating;
    return s.rating;
}

void AutoQuality::ValueAuto() {
    valueAuto = autoLevel(infoQuality, scoreSystem, valueAuto);
}

void AutoQuality::DebugWork() {
    if (!isDebug) return;
    const engine::DeviceFacts& f = device().facts();
    spdlog::logger& log = device().log();
    log.info("CPU: {}", f.processorCount);
    log.info("VRAM: {}", f.graphicsMemoryMB);
    log.info("RAM: {}", f.systemMemoryMB);
    log.info("Shader: {}", f.graphicsShaderLevel);
    log.info("Pixel: {}", std::int64_t{f.screenWidth} * f.screenHeight);
    log.info("scoreCPU: {}", scoreCPU);
    log.info("scoreVRAM: {}", scoreVRAM);
    log.info("scoreRAM: {}", scoreRAM);
    log.info("scoreShader: {}", scoreShader);
    log.info("scorePixel: {}", scorePixel);
    log.info("scoreHardware: {}", scoreHardware);
    log.info("scoreSystem: {}", scoreSystem);
    log.info("valueAuto: {}", valueAuto);
}

int AutoQuality::storedOrAutomatic() {
    // A missing key yields the automatic level, which is why SetValuePref can delete the key
    // instead of storing that level.
    return prefs(device()).getInt(key, valueAuto);
}

void AutoQuality::GetValuePref() {
    OnChange(storedOrAutomatic());
}

void AutoQuality::SetValue(const std::string& name) {
    // A name that is not in the table resolves to the automatic level, so it selects that one.
    SetValue(GetValue(name));
}

void AutoQuality::SetValue(int value) {
    if (value != valueCurrent) OnChange(value);
}

int AutoQuality::GetValue(const std::string& name) const {
    for (std::size_t i = 0; i < infoQuality.size(); ++i)
        if (infoQuality[i].name == name) return static_cast<int>(i);
    return valueAuto;
}

void AutoQuality::OnChange(int value) {
    if (value == valueCurrent) return;
    device().log().info("OnChange: {}", value);
    // Set before the two calls below, since SetValuePref stores this value. Listeners run before
    // the engine is given the new level, so they should read valueCurrent and not the engine's
    // level.
    valueCurrent = value;
    SetValuePref();
    onRefresh(device())();
    render::setQualityLevel(device(), engineLevelFor(value), applyExpensive);
}

// The engine takes any index: one outside its levels applies the nearest (the lowest for
// the -1 of a device that reaches no entry).
int AutoQuality::engineLevelFor(int value) const {
    // With a limit of 5, a desktop asked for level 2 applies 5, while valueCurrent and the store
    // keep the 2; with a limit of -1 it applies 2.
    if (appliesRequestedLevel(device().facts().platform) || maxQualityForPcs < 0) return value;
    return maxQualityForPcs;
}

void AutoQuality::SetValuePref() {
    // Without a stored key, the next start follows whatever level is automatic then.
    if (valueAuto == valueCurrent)
        prefs(device()).deleteKey(key);
    else
        prefs(device()).setInt(key, valueCurrent);
}

void registerAutoQuality(engine::Registry& registry) {
    registry.add<AutoQuality>("AutoQuality")
        .field("CPU", &AutoQuality::CPU)
        .field("VRAM", &AutoQuality::VRAM)
        .field("RAM", &AutoQuality::RAM)
        .field("Shader", &AutoQuality::Shader)
        .field("Pixel", &AutoQuality::Pixel)
        .field("isDebug", &AutoQuality::isDebug)
        .field("applyExpensive", &AutoQuality::applyExpensive)
        .field("maxQualityForPcs", &AutoQuality::maxQualityForPcs)
        .field("infoQuality", &AutoQuality::infoQuality)
        .field("key", &AutoQuality::key)
        .method("GetValuePref", &AutoQuality::GetValuePref)
        .method("SetValuePref", &AutoQuality::SetValuePref);
}

namespace engine {

namespace {
// An empty result means accepted. Otherwise the text says what was expected, and callers prefix
// the field name, as in "scoreQuality: scoreDefault: ...".
std::string checkScoreQuality(const nlohmann::json& j, const LoadContext& ctx) {
    if (!j.is_object()) return "thresholds {\"scoreIOS\": x, \"scoreDefault\": x}";
    for (const auto& [field, value] : j.items()) {
        if (field != "scoreIOS" && field != "scoreDefault")
            return "thresholds without the unknown key '" + field + "'";
        if (auto e = FieldCodec<float>::check(value, ctx); !e.empty()) return field + ": " + e;
    }
    return {};
}
}  // namespace

std::string FieldCodec<InfoQuality>::check(const nlohmann::json& j, const LoadContext& ctx) {
    if (!j.is_object()) return "a quality entry {\"name\": text, \"scoreQuality\": {...}}";
    for (const auto& [field, value] : j.items()) {
        if (field == "name") {
            if (auto e = FieldCodec<std::string>::check(value, ctx); !e.empty())
                return "name: " + e;
        } else if (field == "scoreQuality") {
            if (auto e = checkScoreQuality(value, ctx); !e.empty()) return "scoreQuality: " + e;
        } else {
            return "a quality entry without the unknown key '" + field + "'";
        }
    }
    return {};
}

// Fields missing from the data keep the value the entry already has. Types are not tested again
// here, so check must have accepted the JSON first.
void FieldCodec<InfoQuality>::apply(InfoQuality& f, const nlohmann::json& j,
                                    const LoadContext& ctx) {
    if (j.contains("name")) FieldCodec<std::string>::apply(f.name, j["name"], ctx);
    if (!j.contains("scoreQuality")) return;
    const nlohmann::json& s = j["scoreQuality"];
    if (s.contains("scoreIOS"))
        FieldCodec<float>::apply(f.scoreQuality.scoreIOS, s["scoreIOS"], ctx);
    if (s.contains("scoreDefault"))
        FieldCodec<float>::apply(f.scoreQuality.scoreDefault, s["scoreDefault"], ctx);
}

}  // namespace engine
