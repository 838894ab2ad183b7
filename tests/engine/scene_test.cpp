/*
 * Loads scenes, templates and text resources through an engine device and checks what comes out:
 * objects, component fields, references, and the survivors of a scene switch. The registry maps
 * the names in the JSON to members of one test component, so it must be filled before anything is
 * loaded. Synchronous loads finish within the call, while asynchronous ones advance through device
 * ticks and finish there. Good data comes from a fixed directory; the refusal cases write their
 * own files to a temporary one and compare the error text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>

#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "recorder.hpp"

using engine::GameObject;
using engine::Ref;

namespace {

const std::filesystem::path kData = std::filesystem::path(BRAWL_SOURCE_DIR) / "tests/engine/data";

// Carries one field of each type the tests set from data. The defaults differ from what the Good
// scene gives (speed 1 against 2.5, count 0 against 3), so a field that was never read shows up as
// a failure.
class Probe : public engine::Component {
  public:
    float speed = 1.0f;
    int count = 0;
    std::string label;
    Ref<GameObject> target;
    engine::TemplateRef prefab;
    std::vector<Ref<GameObject>> points;
    bool targetSeenInAwake = false;
    // Records whether the reference already pointed at an object when awake ran. This holds the
    // loader to resolving references before it wakes components, even when the target appears
    // elsewhere in the scene.
    void awake() override { targetSeenInAwake = static_cast<bool>(target); }
};

void registerProbe(engine::Registry& r) {
    // These strings are the keys used in the JSON and are repeated in the refusal messages, such
    // as "(Probe).speed". Renaming one means changing the data files and the expected messages
    // with it.
    r.add<Probe>("Probe")
        .field("speed", &Probe::speed)
        .field("count", &Probe::count)
        .field("label", &Probe::label)
        .field("target", &Probe::target)
        .field("prefab", &Probe::prefab)
        .field("points", &Probe::points);
}

struct SceneTest : ::testing::Test {
    // GoogleTest builds a new fixture for each test, so no scene, object or callback carries over
    // from one test to the next.
    engine::Device device{testDevice("s", kData)};
    void SetUp() override { registerProbe(device.registry()); }
};

TEST_F(SceneTest, LoadsObjectsComponentsFieldsAndReferences) {
    ASSERT_TRUE(device.scenes().loadScene("Good"));
    EXPECT_EQ(device.scenes().activeSceneName(), "Good");
    GameObject* slider = device.find("/Canvas/CanvasPivot/SaveTap/Slider");
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->layer(), 5);
    EXPECT_EQ(device.findWithTag("UI"), slider);
    GameObject* spawner = device.find("Spawner");
    ASSERT_NE(spawner, nullptr);
    auto* probe = spawner->getComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_FLOAT_EQ(probe->speed, 2.5f);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->label, "hi");
    EXPECT_EQ(probe->target.get(), device.find("/Canvas/CanvasPivot"));
    EXPECT_TRUE(probe->targetSeenInAwake);
    EXPECT_EQ(probe->prefab.name, "Crate");
    ASSERT_EQ(probe->points.size(), 2u);
    EXPECT_EQ(probe->points[0].get(), slider);
    // Forward along +X is what a 90 degree yaw gives; the tolerance absorbs floating-point
    // rounding.
    EXPECT_NEAR(spawner->transform().forward().x, 1.0f, 1e-5f);
    // Inactive objects exist but are not found by lookups.
    EXPECT_EQ(device.find("Hidden"), nullptr);
    // A template placed in the scene keeps its own internal references.
    GameObject* placed = device.find("PlacedCrate");
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->tag(), "Gift");
    EXPECT_EQ(
        placed->getComponent<Probe>()->target.get(),
        placed->transform().find("Lid") ? &placed->transform().find("Lid")->gameObject() : nullptr);
}

TEST_F(SceneTest, InstantiatesTemplatesAtAPlacement) {
    // The crate stands at height 0 and turns about the vertical axis, so the lid's height of 1
    // must come through unchanged.
    GameObject* crate = device.instantiate("Crate", {1, 0, 0}, engine::math::euler({0, 180, 0}));
    ASSERT_NE(crate, nullptr);
    auto* lid = crate->transform().find("Lid");
    ASSERT_NE(lid, nullptr);
    EXPECT_EQ(crate->getComponent<Probe>()->target.get(), &lid->gameObject());
    EXPECT_NEAR(lid->position().y, 1.0f, 1e-5f);
    EXPECT_EQ(device.instantiate("NoSuchTemplate"), nullptr);
    // From the templates directory this name would lead to a scene file that does exist, so the
    // null result cannot be put down to a missing file.
    EXPECT_EQ(device.instantiate("../scenes/Good"), nullptr);
}

TEST_F(SceneTest, SwitchingScenesKeepsOnlySurvivors) {
    ASSERT_TRUE(device.scenes().loadScene("Good"));
    GameObject& keeper = device.createObject("Keeper");
    device.dontDestroyOnLoad(keeper);
    std::vector<std::string> loaded;
    // Registered after Good has loaded, so the list must hold the switch to Other and nothing
    // before it.
    device.scenes().onSceneLoaded([&](const std::string& name) { loaded.push_back(name); });
    ASSERT_TRUE(device.scenes().loadScene("Other"));
    EXPECT_EQ(device.find("Spawner"), nullptr);
    EXPECT_NE(device.find("Keeper"), nullptr);
    EXPECT_NE(device.find("OtherRoot"), nullptr);
    EXPECT_EQ(loaded, (std::vector<std::string>{"Other"}));
}

TEST_F(SceneTest, AsynchronousLoadHoldsActivationUntilReleased) {
    ASSERT_TRUE(device.scenes().loadScene("Good"));
    auto load = device.scenes().loadSceneAsync("Other");
    // Set before the first tick; otherwise the scene could be switched before the hold takes
    // effect. While held, progress stops at 0.9 and the old scene stays active.
    load->allowSceneActivation = false;
    for (int i = 0; i < 5; ++i) device.tick(0.016f);
    EXPECT_FLOAT_EQ(load->progress, 0.9f);
    EXPECT_FALSE(load->isDone);
    EXPECT_EQ(device.scenes().activeSceneName(), "Good");
    load->allowSceneActivation = true;
    device.tick(0.016f);
    EXPECT_TRUE(load->isDone);
    EXPECT_EQ(device.scenes().activeSceneName(), "Other");
}

TEST_F(SceneTest, ASetReadTimeDelaysAnAllowedActivationUntilTheSceneIsRead) {
    ASSERT_TRUE(device.scenes().loadScene("Good"));
    // 0.48 s is not a multiple of the 0.05 s step: nine frames reach 0.45 and the tenth 0.50.
    // Rounding in the sum therefore cannot move the result by a frame.
    device.scenes().setAsyncReadSeconds(0.48f);
    auto load = device.scenes().loadSceneAsync("Other");
    float lastProgress = 0.0f;
    int frames = 0;
    // The bound of 100 frames turns a load that never finishes into a failed count instead of a
    // hang.
    for (; frames < 100 && !load->isDone; ++frames) {
        device.tick(0.05f);
        EXPECT_GE(load->progress, lastProgress);
        lastProgress = load->progress;
    }
    // Ten frames of 0.05 s to read it, the switch at the end of the next.
    EXPECT_EQ(frames, 11);
    EXPECT_EQ(device.scenes().activeSceneName(), "Other");
    // NaN is tried beside a negative number because it compares false with everything, so a test
    // for "less than zero" alone would let it through. Two ticks must be enough in both cases.
    for (float bad : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
        device.scenes().setAsyncReadSeconds(bad);  // read as no read time
        auto next = device.scenes().loadSceneAsync("Good");
        device.tick(0.05f);
        device.tick(0.05f);
        EXPECT_TRUE(next->isDone) << bad;
    }
}

// Bad files are refused whole with the file and the field named.
struct BadCase {
    // The whole content of the scene file, followed by a piece of text the refusal must contain,
    // in many cases the path of the offending field.
    const char* json;
    const char* mentions;
};

// Does not build on SceneTest, because the device here is given a directory that the test has to
// fill first.
class BadSceneTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadSceneTest, IsRefusedNamingFileAndFieldAndLeavesNothing) {
    // The process id keeps test processes running side by side from writing over each other's
    // files.
    const auto dir =
        std::filesystem::temp_directory_path() / ("brawl_bad_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "templates");
    // The unnamed stream is flushed and closed at the end of the statement, so the file is
    // complete before the device reads it.
    std::ofstream(dir / "scenes/Bad.json") << GetParam().json;
    std::ofstream(dir / "templates/Loop.json")
        << R"({"name":"Loop","children":[{"template":"Loop"}]})";
    engine::Device device{testDevice("bad", dir)};
    registerProbe(device.registry());
    auto status = device.scenes().loadScene("Bad");
    EXPECT_FALSE(status);
    EXPECT_NE(status.message().find("scenes/Bad.json"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(GetParam().mentions), std::string::npos) << status.message();
    // Nothing may remain of the objects that came before the fault, such as the valid child "ok"
    // ahead of the looping template.
    EXPECT_EQ(device.objectCount(), 0u);
    // The refusal is kept once among the data's faults, however often the file is asked for.
    const std::vector<std::string> faults = device.data().faults();
    ASSERT_FALSE(faults.empty());
    EXPECT_EQ(faults.back(), status.message());
    EXPECT_FALSE(device.scenes().loadScene("Bad"));
    EXPECT_EQ(device.data().faults(), faults);
    std::filesystem::remove_all(dir);
}

// The numeric cases probe different limits. 1e300 does not fit a float, while 3e38 does and is
// still refused as a position. 4294967297 is 2^32 + 1, which would turn into 1 if it were cut down
// to 32 bits unchecked.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSceneTest,
    ::testing::Values(
        BadCase{R"({"objects": [ {"name": "A"}, )", "not valid JSON"},
        BadCase{R"({"objects": {}})", "objects"},
        BadCase{R"({"objects": [{"name": "A", "layer": 40}]})", "objects[0].layer"},
        BadCase{R"({"objects": [{"name": "A", "position": [1, 2]}]})", "objects[0].position"},
        BadCase{R"({"objects": [{"name": "A", "position": [3e38, 0, 0]}]})", "objects[0].position"},
        BadCase{R"({"objects": [{"name": "A", "rotation": [0, 1e300, 0]}]})",
                "objects[0].rotation"},
        BadCase{R"({"objects": [{"name": "A", "colour": 1}]})", "objects[0].colour"},
        BadCase{R"({"objects": [{"components": [{"type": "Nope"}]}]})", "no type 'Nope'"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "speed": "fast"}]}]})",
                "(Probe).speed"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "speed": 1e300}]}]})",
                "(Probe).speed"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "count": 4294967297}]}]})",
                "(Probe).count"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "sped": 1}]}]})",
                "unknown field"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "target": "Ghost"}]}]})",
                "no object 'Ghost'"},
        BadCase{R"({"objects": [{"components": [{"type": "Probe", "prefab": "Missing"}]}]})",
                "no template 'Missing'"},
        BadCase{R"({"objects": [{"children": [{"name": "ok"}, {"template": "Loop"}]}]})",
                "refers to itself"}));

TEST(DataFiles, OnlyPlainNamesReachTheFileSystem) {
    // The stream output names the failing string, since all of them share one expectation. Slashes
    // inside a name are accepted further down, so what is refused here is an empty, absolute,
    // hidden or parent part, a backslash or a control character.
    for (const char* bad : {"", "../x", "/etc/passwd", "a//b", ".hidden", "a/../b", "a\\b", "x\n"})
        EXPECT_FALSE(engine::DataFiles::isSafeName(bad)) << bad;
    for (const char* good : {"Match-Room for 1", "Arena-0", "controllers/fighter", "Name"})
        EXPECT_TRUE(engine::DataFiles::isSafeName(good)) << good;
}

TEST_F(SceneTest, TextResourcesByName) {
    // The text comes back as stored, with its last line break kept.
    EXPECT_EQ(device.data().text("Name").value_or(""), "Alice\nBob\n");
    EXPECT_FALSE(device.data().text("Missing"));
}

}  // namespace
