/*
 * Loads scenes from JSON files and checks which sounds start, which settings reach the sources and
 * which data is refused. The fixture makes a temporary folder, and deviceWith writes the menu
 * scene there, builds a device on that folder and gives it a recording backend and two clips. A
 * test then loads the scene and reads the backend's list of calls, so deviceWith has to come
 * before loadScene. The parameterised suite puts one bad field at a time into an otherwise valid
 * source.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include <fstream>

#include "audio_test_support.hpp"
#include "engine/scenes.hpp"

namespace audio::testing {
namespace {

using Kind = AudioCall::Kind;

// A device reading scenes from a folder of its own, with the clips of AudioTest.
class AudioSceneTest : public ::testing::Test {
  protected:
    AudioSceneTest() {
        // mkdtemp overwrites the six X characters in place with a unique ending and creates the
        // folder, so tests running at the same time do not share one.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brawl-audio-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
        std::filesystem::create_directories(folder / "scenes");
    }
    ~AudioSceneTest() override {
        // With an error code passed in, remove_all reports a failed removal there and does not
        // throw a filesystem error out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    engine::Device& deviceWith(const std::string& scene) {
        // The temporary stream closes at the end of this statement, so the scene is completely
        // written before it can be loaded.
        std::ofstream(folder / "scenes/Menu.json") << scene;
        device = std::make_unique<engine::Device>(audioDevice(log, folder));
        auto backend = std::make_unique<RecordingBackend>();
        // The plain pointer is taken before ownership moves to the audio system. It stays usable
        // while the device keeps this backend.
        out = backend.get();
        AudioSystem& system = installAudio(*device, std::move(backend));
        // Clips have to be in place before the scene loads, because a source that plays on awake
        // starts during the load.
        EXPECT_TRUE(system.addClip(silentClip("music", 2.0f)));
        EXPECT_TRUE(system.addClip(silentClip("beep", 1.0f)));
        return *device;
    }

    std::filesystem::path folder;
    // Declared before the device, the log is destroyed after it and can still take messages while
    // the device shuts down.
    LogRecorder log{"audio-test"};
    std::unique_ptr<engine::Device> device;
    RecordingBackend* out = nullptr;
};

TEST_F(AudioSceneTest, SourcesFromSceneDataNameTheirClipsAndPlayOnAwake) {
    engine::Device& d = deviceWith(R"({"objects": [
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "music", "loop": true,
                                        "volume": 0.25}]},
      {"name": "Effects", "components": [{"type": "AudioSource", "clip": "beep",
                                          "playOnAwake": false, "volume": 3}]}]})");
    ASSERT_TRUE(d.scenes().loadScene("Menu"));
    const auto starts = out->callsOf(Kind::Start);
    // No tick has run yet, so the single start comes from loading itself. The second source has
    // playOnAwake off and stays silent.
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].clipName, "music");
    EXPECT_TRUE(starts[0].loop);
    EXPECT_FLOAT_EQ(starts[0].volume, 0.25f);
    auto* effects = d.find("Effects")->getComponent<AudioSource>();
    EXPECT_FALSE(effects->isPlaying());
    EXPECT_EQ(effects->volume(), 1.0f);  // clamped on the way in

    // The music survives a second while the scene runs, then goes with it.
    for (int i = 0; i < 4; ++i) d.tick(0.25f);
    EXPECT_TRUE(d.find("Music")->getComponent<AudioSource>()->isPlaying());
    std::ofstream(folder / "scenes/Other.json") << R"({"objects": []})";
    ASSERT_TRUE(d.scenes().loadScene("Other"));
    EXPECT_TRUE(out->voices().empty());
}

struct BadCase {
    const char* name;
    // This text is pasted into the component right after its type, so it has to be a valid JSON
    // member.
    const char* fields;
    const char* mentions;
};

class BadAudioData : public AudioSceneTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadAudioData, IsRefusedWithTheFieldNamed) {
    engine::Device& d = deviceWith(std::string(R"({"objects": [{"name": "S", "components": [)") +
                                   R"({"type": "AudioSource", )" + GetParam().fields + "}]}]}");
    const engine::Status status = d.scenes().loadScene("Menu");
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find(GetParam().mentions), std::string::npos) << status.message();
    // A refused scene must leave nothing half built behind, not even the object that holds the bad
    // component.
    EXPECT_EQ(d.objectCount(), 0u);
}

// The last argument names each test after its case. GoogleTest accepts just letters, digits and
// underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadAudioData,
    ::testing::Values(
        BadCase{"ClipNumber", R"("clip": 3)", "(AudioSource).clip: expected a clip name"},
        BadCase{"VolumeText", R"("volume": "loud")", "(AudioSource).volume: expected a number"},
        BadCase{"LoopNumber", R"("loop": 1)", "(AudioSource).loop: expected a boolean"},
        BadCase{"UnknownField", R"("pitch": 1.2)", "unknown field"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace audio::testing
