#pragma once

#include <functional>
#include <string>
#include <vector>

#include "arena/singleton.hpp"
#include "engine/device_facts.hpp"
#include "engine/field_codec.hpp"
#include "engine/registry.hpp"

// The rating thresholds of one quality level.
struct ScoreQuality {
    float scoreIOS = 0.0f;  // named for iPhone builds; nothing reads it
    float scoreDefault = 0.0f;
    float scorePlatform() const { return scoreDefault; }
};

// One entry of the quality table: entry i describes the engine's quality level i.
struct InfoQuality {
    std::string name;
    ScoreQuality scoreQuality;
};

// The game's own table (names and thresholds of its quality levels), lowest first.
std::vector<InfoQuality> projectQualityTable();

// The figures a device is rated by, each an integer quotient of a device figure by its
// divisor, and the rating: the mean of all but the pixel quotient, which is only reported.
struct HardwareScores {
    float scoreCPU = 0.0f;
    float scoreVRAM = 0.0f;
    float scoreRAM = 0.0f;
    float scoreShader = 0.0f;
    float scorePixel = 0.0f;
    float rating = 0.0f;
};

struct HardwareDivisors {
    int CPU = 4;
    int VRAM = 1024;  // megabytes
    int RAM = 2048;   // megabytes
    int Shader = 30;
    int Pixel = 1250000;
};

// A divisor of 0 or below gives a quotient of 0, as an unreported figure does.
HardwareScores rateHardware(const engine::DeviceFacts& facts, const HardwareDivisors& divisors);
// The last table entry whose threshold the rating reaches; `previous` when none does.
int autoLevel(const std::vector<InfoQuality>& table, float rating, int previous);
// Android and iPhone apply the level asked for; other platforms a fixed one.
bool appliesRequestedLevel(const std::string& platform);

// Per device: raised after every change of quality level.
struct QualityRefresh {
    std::function<void()> onRefresh = [] {};
};

// Rates the device when created, chooses the best quality level the rating reaches and
// applies it, unless a level was chosen by hand earlier: that one is kept in the settings
// store (while it differs from the automatic one) and applied instead. Every creation repeats
// this; the component does not outlive its scene.
class AutoQuality : public Singleton<AutoQuality> {
  public:
    // Data: the divisors of the device figures.
    int CPU = 4;
    int VRAM = 1024;
    int RAM = 2048;
    int Shader = 30;
    int Pixel = 1250000;
    // The last rating.
    float scoreCPU = 0.0f, scoreVRAM = 0.0f, scoreRAM = 0.0f, scoreShader = 0.0f, scorePixel = 0.0f;
    float scoreHardware = 0.0f;
    bool isDebug = true;  // data: write the report to the log
    float scoreSystem = 0.0f;
    int valueAuto = -1;           // the automatic level; -1 while no entry qualifies
    int valueCurrent = -1;        // the level last asked for
    bool applyExpensive = false;  // data: expensive changes (the resolution) apply at once
    // Data: the level applied on platforms other than Android and iPhone; a negative value
    // applies the level asked for there too (the desktop program, whose look follows it).
    int maxQualityForPcs = 5;
    std::vector<InfoQuality> infoQuality = projectQualityTable();  // data
    std::string key = "xQuality";                                  // data

    // Replaces the base's creation step: no instance registration, no surviving scene loads.
    void awake() override;

    void Init();
    void GetValuePref();
    void SetValue(const std::string& name);
    void SetValue(int value);
    // The first entry named `name`, else the automatic level.
    int GetValue(const std::string& name) const;
    void OnChange(int value);
    // Keeps the hand-made choice in the store while it differs from the automatic level.
    void SetValuePref();

    static std::function<void()>& onRefresh(engine::Device& device);

  private:
    float ScoreSystem();
    void ValueAuto();
    void DebugWork();
    int storedOrAutomatic();
    int engineLevelFor(int value) const;
};

void registerAutoQuality(engine::Registry& registry);

namespace engine {
// A table entry in data: {"name": text, "scoreQuality": {"scoreIOS": x, "scoreDefault": x}}.
template <>
struct FieldCodec<InfoQuality> {
    static std::string check(const nlohmann::json& j, const LoadContext& ctx);
    static void apply(InfoQuality& f, const nlohmann::json& j, const LoadContext& ctx);
};
}  // namespace engine
