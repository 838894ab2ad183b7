// The automatic quality level: the device rating, the automatic choice, a hand-made choice
// kept across starts, the desktop's fixed level.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/auto_quality.hpp"
#include "frontend/quality_control.hpp"
#include "frontend/quality_levels.hpp"
#include "match/prefs.hpp"
#include "render/draw_quality.hpp"
#include "support/log_recorder.hpp"

namespace {

// Shader level 45, 2 GB of graphics memory, 3800 MB of memory, 8 processors: 1, 2, 1, 2.
engine::DeviceFacts phone() {
    // These scores average to (1 + 2 + 1 + 2) / 4 = 1.5, the rating that the expected levels below
    // are built on.
    engine::DeviceFacts facts;
    facts.platform = "Android";
    facts.graphicsShaderLevel = 45;
    facts.graphicsMemoryMB = 2048;
    facts.systemMemoryMB = 3800;
    facts.processorCount = 8;
    // 1080 x 2340 gives the 2527200 pixels of the report. Their score of 2 is not averaged in;
    // with it the rating would be 8 / 5 = 1.6.
    facts.screenWidth = 1080;
    facts.screenHeight = 2340;
    return facts;
}

std::vector<InfoQuality> table(std::vector<float> thresholds) {
    std::vector<InfoQuality> t;
    // The name takes the size before the push, so the first entry is Level0 and a name's number
    // equals its index. Both numbers of an entry get the same threshold, so the tests do not
    // depend on which one is compared.
    for (float s : thresholds) t.push_back({"Level" + std::to_string(t.size()), {s, s}});
    return t;
}

// One start of the game on a device: the engine's levels at `engineLevel`, the settings store
// handed over from the previous start.
struct Start {
    // Declared before the device because members are built in this order and the device's settings
    // take their logger from it.
    test_support::LogRecorder log{"quality"};
    engine::Device device;
    AutoQuality* quality = nullptr;

    // The default engine level 5 differs from the phone's automatic level 2, so create() normally
    // has a change to apply.
    explicit Start(engine::DeviceFacts facts = phone(), int engineLevel = 5)
        : device(settings(facts, log)) {
        // The levels are installed first, so that the level set next is one the device has.
        installQualityLevels(device);
        render::setQualityLevel(device, engineLevel, true);
    }
    // Static because it runs in the initialiser list, before the device exists.
    static engine::DeviceSettings settings(engine::DeviceFacts facts,
                                           test_support::LogRecorder& log) {
        engine::DeviceSettings s;
        s.facts = std::move(facts);
        s.logger = log.logger;
        return s;
    }
    // Creates the component with `thresholds` in place of the project's table.
    AutoQuality& create(std::vector<float> thresholds = {0, 1, 1.5f, 2.5f, 3, 3.5f},
                        int maxQualityForPcs = 5) {
        // The object stays inactive while the table and the desktop level are filled in.
        // Activating it runs the component's start steps at once, so the tests can read the
        // results without a tick.
        engine::GameObject& object = device.createObject("AutoQuality");
        object.setActive(false);
        quality = &object.addComponent<AutoQuality>();
        quality->infoQuality = table(std::move(thresholds));
        quality->maxQualityForPcs = maxQualityForPcs;
        object.setActive(true);
        return *quality;
    }
    // The next start keeps this one's settings store.
    void handStoreTo(Start& next) {
        // The store is moved out, so this start's settings must not be read afterwards. The call
        // belongs before next.create(), which looks for a stored choice.
        installPrefs(next.device, std::move(*device.state<Prefs>().store));
    }
    bool stored() { return prefs(device).hasKey("xQuality"); }
    // The fallback -100 cannot be mistaken for a level, whereas -1 is a value the component can
    // hold.
    int storedLevel() { return prefs(device).getInt("xQuality", -100); }
};

TEST(QualityRating, QuotientsAreTruncatedAndThePixelsStayOutOfTheRating) {
    const HardwareScores s = rateHardware(phone(), HardwareDivisors{});
    EXPECT_EQ(s.scoreShader, 1.0f);
    EXPECT_EQ(s.scoreVRAM, 2.0f);
    EXPECT_EQ(s.scoreRAM, 1.0f);
    EXPECT_EQ(s.scoreCPU, 2.0f);
    EXPECT_EQ(s.scorePixel, 2.0f);
    EXPECT_EQ(s.rating, 1.5f);
    engine::DeviceFacts unreported = phone();
    // Memory reported as 0 scores 0 but still counts in the average: (1 + 0 + 1 + 2) / 4 = 1.
    unreported.graphicsMemoryMB = 0;
    EXPECT_EQ(rateHardware(unreported, {}).rating, 1.0f);
    // A divisor of zero or below makes its score 0, which leaves (1 + 0 + 1 + 0) / 4 = 0.5.
    EXPECT_EQ(rateHardware(phone(), {.CPU = 0, .VRAM = -5}).rating, 0.5f) << "no division by 0";
}

TEST(QualityRating, TheLastEntryTheRatingReachesIsTaken) {
    // All cases use the rating 1.5. In {0, 2, 1} the middle entry is out of reach but the last is
    // not, so the search must go on past a miss.
    const struct {
        std::vector<float> thresholds;
        int level;
    } cases[] = {
        {{0, 1, 1.5f, 2.5f}, 2},
        {{0, 2, 1}, 2},  // the later of the two that qualify
        {{2, 3}, -1},    // none: the previous value stays
        {{}, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(autoLevel(table(c.thresholds), 1.5f, -1), c.level);
    // The last argument comes back unchanged when no entry qualifies.
    EXPECT_EQ(autoLevel(table({}), 1.5f, 4), 4);
}

TEST(AutoQualityStart, ThirteenReportLinesInOrderThenTheAutomaticLevelIsApplied) {
    Start start;
    AutoQuality& q = start.create();
    EXPECT_EQ(q.scoreHardware, 1.5f);
    EXPECT_EQ(q.scoreSystem, 1.5f);
    // The rating 1.5 equals the third threshold, and equal counts as reached, so index 2 wins.
    EXPECT_EQ(q.valueAuto, 2);
    EXPECT_EQ(q.valueCurrent, 2);
    EXPECT_EQ(render::qualityLevel(start.device), 2);
    EXPECT_FALSE(start.stored());
    EXPECT_EQ(start.device.facts().sleepTimeout, -1);
    const std::vector<std::string> report{"CPU: 8",        "VRAM: 2048",         "RAM: 3800",
                                          "Shader: 45",    "Pixel: 2527200",     "scoreCPU: 2",
                                          "scoreVRAM: 2",  "scoreRAM: 1",        "scoreShader: 1",
                                          "scorePixel: 2", "scoreHardware: 1.5", "scoreSystem: 1.5",
                                          "valueAuto: 2",  "OnChange: 2"};
    const auto lines = start.log.sink->last_formatted();
    ASSERT_GE(lines.size(), report.size());
    // Compares the end of the log, since setting up the device may have written lines before. The
    // size check above keeps this unsigned subtraction from wrapping.
    const std::size_t first = lines.size() - report.size();
    for (std::size_t i = 0; i < report.size(); ++i)
        EXPECT_EQ(lines[first + i], "info " + report[i] + "\n") << i;
}

TEST(AutoQualityStart, AnEngineAlreadyAtTheAutomaticLevelChangesNothing) {
    Start start(phone(), 2);
    start.create();
    EXPECT_FALSE(start.log.contains("OnChange"));
    EXPECT_FALSE(start.stored());
}

TEST(AutoQualityStart, AHandMadeChoiceIsKeptAcrossStartsUntilTheAutomaticLevelIsChosenAgain) {
    Start first;
    // Level 1 differs from the automatic level 2, so it is stored as a choice.
    first.create().SetValue(1);
    EXPECT_EQ(first.storedLevel(), 1);
    EXPECT_EQ(render::qualityLevel(first.device), 1);

    Start second;
    first.handStoreTo(second);
    AutoQuality& q = second.create();
    EXPECT_TRUE(second.log.contains("OnChange: 1"));
    EXPECT_EQ(render::qualityLevel(second.device), 1);
    // Choosing the automatic level removes the stored key, so the third start finds no choice and
    // follows the rating again.
    q.SetValue(2);
    EXPECT_FALSE(second.stored());

    Start third;
    second.handStoreTo(third);
    third.create();
    EXPECT_EQ(render::qualityLevel(third.device), 2);
    EXPECT_FALSE(third.stored());
}

TEST(AutoQualityStart, OnADesktopARequestAppliesTheFixedLevelAndIsStillStored) {
    engine::DeviceFacts desktop = phone();
    desktop.platform = "Linux";
    Start start(desktop);
    AutoQuality& q = start.create();
    q.SetValue(0);
    EXPECT_EQ(q.valueCurrent, 0);
    // The request is remembered in valueCurrent and in the store, while the engine gets
    // maxQualityForPcs, here 5.
    EXPECT_EQ(render::qualityLevel(start.device), 5);
    EXPECT_EQ(start.storedLevel(), 0);

    Start program(desktop);
    // With maxQualityForPcs at -1 no level is fixed, and the request reaches the engine even on a
    // desktop.
    program.create({0, 1, 1.5f, 2.5f, 3, 3.5f}, -1).SetValue(0);  // the desktop program's data
    EXPECT_EQ(render::qualityLevel(program.device), 0);
}

TEST(AutoQualityStart, NamesPickTheirEntryExactlyAndAnUnknownNamePicksTheAutomaticLevel) {
    Start start;
    AutoQuality& q = start.create();
    const struct {
        const char* name;
        int level;
    } cases[] = {{"Level0", 0}, {"level0", 2}, {"Ultra", 2}, {"Level4", 4}, {"", 2}};
    // One start serves all cases, so an unknown name after Level0 also has to clear the choice
    // that Level0 stored.
    for (const auto& c : cases) {
        EXPECT_EQ(q.GetValue(c.name), c.level) << c.name;
        q.SetValue(c.name);
        EXPECT_EQ(render::qualityLevel(start.device), c.level) << c.name;
        EXPECT_EQ(start.stored(), c.level != 2) << c.name;
    }
}

TEST(AutoQualityStart, ADeviceThatReachesNoEntryGetsTheLowestLevel) {
    Start start;
    AutoQuality& q = start.create({2, 3});
    // The rating 1.5 is below both thresholds, so -1 stays in the component, while the render
    // layer reports it and falls back to level 0.
    EXPECT_EQ(q.valueAuto, -1);
    EXPECT_EQ(q.valueCurrent, -1);
    EXPECT_EQ(render::qualityLevel(start.device), 0);
    EXPECT_TRUE(start.log.contains("Quality level -1 is not one of the device's 6: level 0"));
    EXPECT_FALSE(start.stored());
}

TEST(AutoQualityStart, EveryChangeRaisesTheRefreshOnce) {
    Start start;
    int refreshes = 0;
    // Set before create(), because the change from level 5 to 2 at the start is the first of the
    // two refreshes. Asking for 2 again changes nothing, and the step to 4 is the second.
    AutoQuality::onRefresh(start.device) = [&] { ++refreshes; };
    AutoQuality& q = start.create();
    q.SetValue(2);
    q.OnChange(2);
    q.SetValue(4);
    EXPECT_EQ(refreshes, 2);
}

TEST(QualityControlSteps, TheButtonsStepTheLevelWithinTheTableAndTheLabelNamesIt) {
    Start start;
    start.create();
    engine::GameObject& panel = start.device.createObject("QualityPanel");
    auto& control = panel.addComponent<QualityControl>();
    control.label = engine::Ref<ui::Text>(panel.addComponent<ui::Text>());
    // The steps begin at the automatic level 2. The table has six entries, so a further Raise at 5
    // stays there.
    const struct {
        void (QualityControl::*press)();
        int level;
    } presses[] = {{&QualityControl::Raise, 3},
                   {&QualityControl::Raise, 4},
                   {&QualityControl::Raise, 5},
                   {&QualityControl::Raise, 5},
                   {&QualityControl::Lower, 4}};
    for (const auto& p : presses) {
        (control.*p.press)();
        EXPECT_EQ(render::qualityLevel(start.device), p.level);
    }
    // The label is read after a tick, which gives the control a frame to write the new name.
    start.device.tick(1.0f / 60.0f);
    EXPECT_EQ(control.label->text, "Quality: Level4");
    EXPECT_EQ(start.storedLevel(), 4);
}

}  // namespace
