/*
 * Runs the desktop client on a real but hidden SDL window and checks both what it draws and how it
 * passes input on. SetUp opens the window, or skips the test when there is no display; frames()
 * then pumps events, ticks the device, draws and presents, and reads the last picture back for
 * at() to sample. Input tests push made-up SDL events into the queue, and the next pumpEvents
 * handles them. Pixel rows are stored bottom row first, so UI and camera coordinates index them
 * without a flip.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include <SDL.h>
#include <stb_image.h>

#include "demo_scene.hpp"
#include "desktop/client.hpp"
#include "desktop/display.hpp"
#include "engine/device.hpp"
#include "engine/haptics.hpp"
#include "gamepad.hpp"
#include "render/camera.hpp"
#include "render/skeleton_renderer.hpp"
#include "ui/button.hpp"

#include "system_start_up.hpp"

namespace desktop {
namespace {

struct Rgb {
    int r, g, b;
};

// Drawing happens under Xvfb with Mesa's software rasteriser in CI: a small window, few frames.
class WindowTest : public ::testing::Test {
  protected:
    // Half of the 1280 x 720 reference size in each direction, so canvas offsets are halved on
    // screen: 90 units become 45 pixels.
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 360;

    void SetUp() override {
        // Lives until SetUp returns, so it spans both the display check and the opening of the
        // window.
        const SystemStartUp quiet;
        // Skipping returns from SetUp at once and the test body does not run, so no test has to
        // deal with a missing device or a closed client.
        if (!displayAvailable()) GTEST_SKIP() << "no display (run under xvfb-run)";
        device = makeDemoDevice("window");
        WindowSettings settings;
        settings.hidden = true;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.msaaSamples = 0;
        settings.title = "desktop test";
        settings.logger = device->logger();
        const engine::Status status = client.open(settings);
        ASSERT_TRUE(status) << status.message();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            // pumpEvents returns false once a quit event has arrived, which counts as a failure
            // here.
            ASSERT_TRUE(client.pumpEvents(*device));
            device->tick(1.0f / 60.0f);
            // The count lasts for the whole test, not for one call, so only the very first draw
            // runs inside the scope object.
            if (drawnFrames++ == 0) {
                const SystemStartUp quiet;
                client.draw(*device);
            } else {
                client.draw(*device);
            }
            client.present();
        }
        // Read once after the loop: pixels hold the last frame only, whatever the count was.
        ASSERT_TRUE(client.readFrame(pixels, size));
    }

    // UI coordinates: pixels from the lower left.
    Rgb at(glm::vec2 p) const {
        // Fractions are cut off and points outside the picture read its nearest edge pixel. At
        // full size, (0, 359) gives byte offset (359 * 640 + 0) * 4 = 919040, the start of the top
        // row.
        const int x = std::clamp(static_cast<int>(p.x), 0, size.x - 1);
        const int y = std::clamp(static_cast<int>(p.y), 0, size.y - 1);
        const std::uint8_t* px = &pixels[static_cast<std::size_t>((y * size.x + x) * 4)];
        return {px[0], px[1], px[2]};
    }

    glm::vec2 onScreen(const glm::vec3& world) const {
        const auto* camera = render::Camera::main(*device);
        // EXPECT rather than ASSERT, because a fatal assertion can only return from a function
        // without a result.
        EXPECT_NE(camera, nullptr);
        return glm::vec2(camera->worldToScreenPoint(world));
    }

    // The pose is the one last stored by the skeleton, so call this after frames(), when it
    // belongs to the picture in pixels.
    glm::vec3 chestOf(const char* fighter) const {
        const auto* skeleton = device->find(fighter)->getComponent<render::SkeletonRenderer>();
        return skeleton->lastPose().positions[anim::kChest];
    }

    static std::string describe(Rgb c) {
        return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) +
               ")";
    }

    std::unique_ptr<engine::Device> device;
    // Declared after the device and so destroyed before it: the client was opened with the
    // device's logger.
    Client client;
    std::vector<std::uint8_t> pixels;
    glm::ivec2 size{0};
    int drawnFrames = 0;
};

TEST_F(WindowTest, TheDeviceScreenIsTheWindowsDrawableSize) {
    frames(1);
    EXPECT_EQ(size, glm::ivec2(kWidth, kHeight));
    // The demo device starts at 1280 x 720, so these values show that the client wrote the
    // window's size into the device's facts.
    EXPECT_EQ(device->facts().screenWidth, kWidth);
    EXPECT_EQ(device->facts().screenHeight, kHeight);
    EXPECT_GT(client.stats().drawItems, 20);
    EXPECT_GT(client.stats().uiGraphics, 8);
}

TEST_F(WindowTest, TheSceneShowsItsColoursWhereTheCameraPutsThem) {
    frames(3);
    std::set<int> colours;
    // Samples every seventh pixel, about 33000 of the 230400, and packs each into one integer so
    // that the set counts distinct colours. The i + 3 bound keeps a whole pixel inside the buffer.
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4 * 7)
        colours.insert(pixels[i] << 16 | pixels[i + 1] << 8 | pixels[i + 2]);
    EXPECT_GT(colours.size(), 200u) << "not blank, not one colour";

    // The colour checks compare channels with each other and use loose limits, which leaves room
    // for shading; exact values would tie the test to the lighting.
    const Rgb red = at(onScreen({-3, 0.75f, 1}));
    EXPECT_TRUE(red.r > 120 && red.r > 2 * red.g && red.r > 2 * red.b) << describe(red);
    const Rgb blue = at(onScreen({3, 0.75f, 1}));
    EXPECT_TRUE(blue.b > 120 && blue.b > 2 * blue.r && blue.b > blue.g + 40) << describe(blue);
    const Rgb yellow = at(onScreen({0, 1, 4}));
    EXPECT_TRUE(yellow.r > 140 && yellow.g > 120 && yellow.b < yellow.g / 2) << describe(yellow);
    const Rgb lawn = at(onScreen({-5, 0, -2}));
    EXPECT_TRUE(lawn.g > lawn.r && lawn.g > lawn.b) << describe(lawn);

    const Rgb purple = at(onScreen(chestOf("PurpleFighter")));
    EXPECT_TRUE(purple.b > purple.g + 30 && purple.r > purple.g + 20) << describe(purple);
    const Rgb orange = at(onScreen(chestOf("OrangeFighter")));
    EXPECT_TRUE(orange.r > 140 && orange.r > orange.g + 30 && orange.g > orange.b + 30)
        << describe(orange);
}

TEST_F(WindowTest, TheCanvasIsDrawnOverTheSceneScaledToTheWindow) {
    frames(2);
    // The marker sits 90 x 70 reference units in from the top-right corner; the canvas scales
    // 1280 x 720 to 640 x 360.
    const Rgb marker = at({kWidth - 45.0f, kHeight - 35.0f});
    EXPECT_TRUE(marker.r > 240 && marker.g < 20 && marker.b > 240) << describe(marker);
    // The marker's right edge is 45 - 30 = 15 pixels from the window's edge, so a point 5 pixels
    // from it lies outside the marker.
    const Rgb besideMarker = at({kWidth - 5.0f, kHeight - 35.0f});
    EXPECT_FALSE(besideMarker.r > 240 && besideMarker.g < 20) << "the marker is 60 pixels wide";

    int white = 0;  // the title's glyphs: white on the sky
    for (int y = kHeight - 35; y < kHeight - 5; ++y)
        for (int x = kWidth / 2 - 100; x < kWidth / 2 + 100; ++x)
            if (const Rgb c = at({x, y}); c.r > 235 && c.g > 235 && c.b > 235) ++white;
    // Out of the 200 x 30 = 6000 pixels searched, more than 40 must be nearly white. A count does
    // not depend on where a single glyph falls.
    EXPECT_GT(white, 40);

    // The health bar is filled to 70 %: green near its left end, not near its right end.
    const Rgb filled = at({20.0f + 10.0f, kHeight - 25.0f});
    EXPECT_TRUE(filled.g > 180 && filled.r < 120) << describe(filled);
    const Rgb empty = at({20.0f + 140.0f, kHeight - 25.0f});
    EXPECT_FALSE(empty.g > 180 && empty.r < 120) << describe(empty);
}

TEST_F(WindowTest, AScreenshotIsThePictureAsAPng) {
    frames(2);
    const auto path = std::filesystem::temp_directory_path() / "desktop_window_test.png";
    ASSERT_TRUE(client.screenshot(path));
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes the decoded bytes line up with the RGBA read-back, whatever the
    // file itself stores; that number goes into channels.
    unsigned char* read = stbi_load(path.string().c_str(), &w, &h, &channels, 4);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    // The PNG's first row is the picture's top row.
    const std::size_t top = static_cast<std::size_t>((kHeight - 1) * kWidth) * 4;
    EXPECT_EQ(read[0], pixels[top]);
    EXPECT_EQ(read[1], pixels[top + 1]);
    stbi_image_free(read);
    std::filesystem::remove(path);
    // A folder that does not exist must give false rather than an exception or a crash.
    EXPECT_FALSE(client.screenshot("/nonexistent-folder/shot.png"));
}

// The frame figures are a developer's view: off until F1, and off again on the next F1.
TEST_F(WindowTest, TheFrameFiguresShowOnlyAfterF1) {
    const glm::vec2 corner(40.0f, static_cast<float>(kHeight) - 20.0f);  // top left
    const auto pressF1 = [] {
        SDL_Event f1{};
        f1.type = SDL_KEYDOWN;
        f1.key.keysym.sym = SDLK_F1;
        // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a
        // negative number on error, hence the comparison with 1.
        ASSERT_EQ(SDL_PushEvent(&f1), 1);
    };
    // The figures' digits change from frame to frame, so one pixel may fall between glyphs:
    // the strongest change over a strip of the corner tells whether the overlay is drawn.
    const auto strip = [&] {
        std::vector<Rgb> row;
        // Takes 60 samples, from x = 40 to x = 158, all on the row 20 pixels below the top.
        for (float dx = 0.0f; dx < 120.0f; dx += 2.0f) row.push_back(at(corner + glm::vec2(dx, 0)));
        return row;
    };
    // The difference at a point is the sum over the three channels, from 0 to 765. Both rows come
    // from strip(), so they have equal length and one index serves both.
    const auto strongestChange = [](const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
        int strongest = 0;
        for (std::size_t i = 0; i < a.size(); ++i)
            strongest = std::max(strongest, std::abs(a[i].r - b[i].r) + std::abs(a[i].g - b[i].g) +
                                                std::abs(a[i].b - b[i].b));
        return strongest;
    };
    frames(2);
    EXPECT_FALSE(client.overlayShown());
    // Taken before the first F1 as the reference; it must be captured while the overlay is still
    // hidden.
    const auto plain = strip();
    pressF1();
    frames(2);
    EXPECT_TRUE(client.overlayShown());
    EXPECT_GT(strongestChange(strip(), plain), 60);
    pressF1();
    frames(2);
    EXPECT_FALSE(client.overlayShown());
}

// F11 and the game both choose full screen; the cursor hides when the game asks; the focus
// is reported to the game.
TEST_F(WindowTest, TheWindowFollowsFullScreenCursorAndFocus) {
    // The event is taken by value because SDL_PushEvent wants a pointer to a mutable event; SDL
    // copies it into its queue, so the local may go away afterwards.
    const auto push = [](SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1); };
    SDL_Event f11{};
    f11.type = SDL_KEYDOWN;
    f11.key.keysym.sym = SDLK_F11;
    frames(1);
    EXPECT_FALSE(client.fullScreen());
    push(f11);
    frames(1);
    // The key changes the same flag that the game can set, and the window follows that flag.
    EXPECT_TRUE(device->facts().fullScreen);
    EXPECT_TRUE(client.fullScreen());
    EXPECT_EQ(client.windowSize(), glm::ivec2(kWidth, kHeight));  // the size to come back to
    // Leaves full screen the game's way, by clearing the flag with no key event; one frame is
    // enough for the window to follow.
    device->facts().fullScreen = false;
    frames(1);
    EXPECT_FALSE(client.fullScreen());

    device->facts().pointerHidden = true;
    frames(1);
    // SDL_QUERY asks for the cursor's state without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    device->facts().pointerHidden = false;
    frames(1);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);

    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    push(focus);
    frames(1);
    EXPECT_FALSE(device->facts().windowFocused);
    focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    push(focus);
    frames(1);
    EXPECT_TRUE(device->facts().windowFocused);
}

TEST_F(WindowTest, PushedEventsReachTheUiAndTheBackKey) {
    // A first frame lays the canvas out, so the button has a rectangle that the click can hit.
    frames(1);
    int clicks = 0;
    device->find("/Canvas/PlayButton")->getComponent<ui::Button>()->onClick.addListener([&] {
        ++clicks;
    });
    int backs = 0;
    client.onBackKey = [&] { ++backs; };
    // The button's centre in window points (y down): 35 px above the bottom at this size.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = kWidth / 2;
        e.button.y = kHeight - 35;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    SDL_Event escape{};
    escape.type = SDL_KEYDOWN;
    escape.key.keysym.sym = SDLK_ESCAPE;
    ASSERT_EQ(SDL_PushEvent(&escape), 1);
    frames(1);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(backs, 1);
    // The same press is visible three ways: through the callback, in the client's own input and in
    // the FrameInput kept in the device's state for game code.
    EXPECT_TRUE(client.input().backPressed);
    ASSERT_NE(device->findState<FrameInput>(), nullptr);
    EXPECT_TRUE(device->findState<FrameInput>()->backPressed);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    // Calls pumpEvents directly because frames() would treat its false result as a failure.
    EXPECT_FALSE(client.pumpEvents(*device));
}

TEST_F(WindowTest, HapticsGoToTheControllerAndAreHarmlessWithoutOne) {
    client.installHaptics(*device);
    engine::Haptics& haptics = *device->state<engine::HapticsService>().haptics;
    // Shows that the client replaced the service with its controller version; the pulses that
    // follow must work even with no controller attached.
    EXPECT_NE(dynamic_cast<ControllerHaptics*>(&haptics), nullptr);
    haptics.pulse(engine::HapticType::Warning);
    haptics.pulse(engine::HapticType::MediumImpact);
    // The reference is used again after this, so the haptics object must stay alive in the device
    // and no longer need anything that close() released.
    client.close();
    haptics.pulse(engine::HapticType::Warning);  // the client is gone: still harmless
}

// Calls no frames(), so the client is open but has drawn nothing; reading and saving must both
// report false.
TEST_F(WindowTest, NothingToShowBeforeTheFirstFrame) {
    std::vector<std::uint8_t> rgba;
    glm::ivec2 frameSize;
    EXPECT_FALSE(client.readFrame(rgba, frameSize));
    EXPECT_FALSE(client.screenshot(std::filesystem::temp_directory_path() / "never.png"));
}

}  // namespace
}  // namespace desktop
