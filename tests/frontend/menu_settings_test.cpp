// The settings store's preparation when the menu opens, and the tall-screen offset.
#include <gtest/gtest.h>

#include "frontend/iphone_fix.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "menu_lab.hpp"
#include "ui/text.hpp"

namespace {
using menu_testing::MenuDevice;
namespace keys = settings_keys;

// The marker is kDataVersion. When it is missing, opening the menu clears the whole store before
// writing the first-run values, so the old music setting of 1 does not survive either.
TEST(FirstRun, AStoreWithoutTheMarkerIsErasedAndGetsMusicOffSoundAndVibrationOn) {
    MenuDevice d;
    d.store().setString(keys::kPlayerName, "Old");
    d.store().setInt(keys::kBest, 900);
    d.store().setInt(keys::kQuality, 2);
    d.store().setInt(keys::kMusic, 1);
    d.open();
    // The fallback of -1 tells a key stored as 0 from a key that is missing.
    EXPECT_EQ(d.store().getInt(keys::kDataVersion, -1), 1);
    EXPECT_EQ(d.store().getInt(keys::kMusic, -1), 0);
    EXPECT_EQ(d.store().getInt(keys::kSound, -1), 1);
    EXPECT_EQ(d.store().getInt(keys::kVibration, -1), 1);
    EXPECT_EQ(d.store().getInt(keys::kSelectedModel, -1), 0);
    EXPECT_NE(d.store().getString(keys::kPlayerName), "Old");  // the name field's offer now
    EXPECT_FALSE(d.store().hasKey(keys::kBest));
    EXPECT_FALSE(d.store().hasKey(keys::kQuality));
    EXPECT_EQ(Statics::of(d.device).best, 0);
    // What the player sees of it: music off, sound and vibration on.
    EXPECT_TRUE(d.shown("MusicToggleOff"));
    EXPECT_FALSE(d.shown("MusicToggleOn"));
    EXPECT_TRUE(d.shown("SoundToggleOn"));
    EXPECT_TRUE(d.shown("VibrationToggleOn"));
}

TEST(FirstRun, AMarkedStoreKeepsItsKeysAndLoadsTheBestScore) {
    MenuDevice d;
    // The marker alone makes the difference from the test above: with it, opening the menu leaves
    // these keys as they are.
    d.store().setInt(keys::kDataVersion, 1);
    d.store().setInt(keys::kBest, 321);
    d.store().setInt(keys::kMusic, 1);
    d.store().setString(keys::kPlayerName, "Ann");
    d.open();
    EXPECT_EQ(Statics::of(d.device).best, 321);
    EXPECT_EQ(d.store().getString(keys::kPlayerName), "Ann");
    EXPECT_EQ(d.store().getInt(keys::kMusic), 1);
    EXPECT_TRUE(d.shown("MusicToggleOn"));
    auto* best = d.object("BestScore");
    ASSERT_NE(best, nullptr);
    EXPECT_EQ(best->getComponent<ui::Text>()->text, "321");
}

TEST(TallScreen, OnlyAScreenExactly2436PixelsTallMovesTheElement) {
    struct Case {
        int height;
        glm::vec3 expected;
    };
    const glm::vec3 placed{5.0f, 7.0f, 0.0f};
    for (const Case& c :
         {Case{2435, placed}, Case{2436, {0.0f, -130.0f, 0.0f}}, Case{2437, placed}}) {
        engine::DeviceFacts facts;
        facts.screenHeight = c.height;
        engine::DeviceSettings settings;
        settings.facts = facts;
        engine::Device device(settings);
        // This bare device does not go through setUpGameDevice, so the component type is
        // registered here before it is added.
        device.registry().add<iphoneFix>("iphoneFix");
        engine::GameObject& element = device.createObject("Banner");
        element.transform().setLocalPosition(placed);
        element.addComponent<iphoneFix>();
        // No frame is run, so the move has to happen while the component is being added. It
        // replaces the position instead of shifting it: at 2436, (5, 7, 0) becomes (0, -130, 0),
        // not (5, -123, 0).
        EXPECT_EQ(element.transform().localPosition(), c.expected) << "height " << c.height;
    }
}

}  // namespace
