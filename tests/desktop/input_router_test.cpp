/*
 * Feeds hand-made SDL events through the input router into a real device with the demo scene, then
 * checks the pointers, the controls and the per-frame input that come out. Each call to send plays
 * one frame: events are routed between beginPump and endPump, then the device ticks so the UI can
 * react. Router, UI and input last for a whole test, so a press in one send and its release in a
 * later one belong together. Two plain tests at the end check the conversion from points to pixels
 * and the stick's dead zone.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "demo_scene.hpp"
#include "engine/device.hpp"
#include "input_router.hpp"
#include "ui/button.hpp"
#include "ui/input_field.hpp"
#include "ui/ui_system.hpp"

namespace desktop {
namespace {

// Events as SDL delivers them, made by hand; the window is 1280 x 720 points and pixels.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
    e.button.x = x;
    e.button.y = y;
    return e;
}

SDL_Event mouseMotion(int x, int y) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, unlike the mouse, which reports
// points.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

SDL_Event key(SDL_Keycode code, bool down = true, bool repeat = false) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = code;
    e.key.repeat = repeat ? 1 : 0;
    return e;
}

SDL_Event text(const char* typed) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event starts zeroed and the last byte is never written, so the text stays terminated
    // even when it is cut.
    std::strncpy(e.text.text, typed, sizeof(e.text.text) - 1);
    return e;
}

class InputRouterTest : public ::testing::Test {
  protected:
    // ui is looked up through device, so device must stay declared before it.
    InputRouterTest() : device(makeDemoDevice("input")), ui(device->findSystem<ui::UiSystem>()) {
        device->tick(1.0f / 60.0f);  // lays the canvas out
    }

    void send(std::initializer_list<SDL_Event> events) {
        router.beginPump(input);
        for (const SDL_Event& e : events) router.route(e, geometry, ui, input);
        // Focus is read after the events are routed and before the tick; it tells the router
        // whether the keys are typing or steering.
        router.endPump(ui, stick, false, ui->focusedInputField() != nullptr, input);
        device->tick(1.0f / 60.0f);
    }

    template <class T>
    T& control(const char* path) {
        engine::GameObject* object = device->find(path);
        EXPECT_NE(object, nullptr) << path;
        return *object->getComponent<T>();
    }

    std::unique_ptr<engine::Device> device;
    ui::UiSystem* ui;
    InputRouter router;
    WindowGeometry geometry;  // 1280 x 720, one pixel per point
    FrameInput input;
    glm::vec2 stick{0.0f};
};

// The play button's centre: 70 pixels above the bottom edge, in SDL's y-down points.
constexpr int kButtonX = 640;
constexpr int kButtonY = 720 - 70;

TEST_F(InputRouterTest, AMouseClickOnAButtonRunsIt) {
    int clicks = 0;
    control<ui::Button>("/Canvas/PlayButton").onClick.addListener([&] { ++clicks; });
    // Press and release go in separate sends so that the held state can be seen after the tick
    // between them.
    send({mouseButton(SDL_MOUSEBUTTONDOWN, kButtonX, kButtonY)});
    EXPECT_TRUE(ui->pointers().held(0));
    // UI positions count up from the bottom edge: SDL's y of 650 becomes 720 - 650 = 70.
    EXPECT_EQ(ui->pointers().position(0), glm::vec2(kButtonX, 70));
    send({mouseButton(SDL_MOUSEBUTTONUP, kButtonX, kButtonY)});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->pointers().held(0));
}

TEST_F(InputRouterTest, MovesCountOnlyWhileHeldAndArriveBeforeTheRelease) {
    send({mouseMotion(10, 10)});
    EXPECT_EQ(ui->pointers().position(0), glm::vec2(0.0f)) << "hovering is not a pointer";
    send(
        {mouseButton(SDL_MOUSEBUTTONDOWN, 100, 600), mouseMotion(110, 600), mouseMotion(120, 590)});
    // Both moves arrive in one frame and the last one stands: y 590 becomes 720 - 590 = 130.
    EXPECT_EQ(ui->pointers().position(0), glm::vec2(120, 130));
    // The release is at a different spot from the move before it, and the pointer must end where
    // the release happened.
    send({mouseMotion(200, 500), mouseButton(SDL_MOUSEBUTTONUP, 210, 500)});
    EXPECT_TRUE(ui->pointers().releasedThisFrame(0));
    EXPECT_EQ(ui->pointers().position(0), glm::vec2(210, 220));
}

TEST_F(InputRouterTest, FingersArePointersAndSdlsMadeUpMouseIsIgnored) {
    int clicks = 0;
    control<ui::Button>("/Canvas/PlayButton").onClick.addListener([&] { ++clicks; });
    const float fx = kButtonX / 1280.0f;
    const float fy = kButtonY / 720.0f;
    // The mouse event marked SDL_TOUCH_MOUSEID sits between the two fingers. If it counted, it
    // would take a pointer of its own and finger 43 would not get pointer 1.
    send({finger(SDL_FINGERDOWN, 42, fx, fy),
          mouseButton(SDL_MOUSEBUTTONDOWN, 5, 5, SDL_TOUCH_MOUSEID),
          finger(SDL_FINGERDOWN, 43, 0.1f, 0.1f)});
    EXPECT_TRUE(ui->pointers().held(0));
    EXPECT_TRUE(ui->pointers().held(1)) << "a second finger takes the next pointer";
    EXPECT_NEAR(ui->pointers().position(0).y, 70.0f, 1e-3f);
    send({finger(SDL_FINGERUP, 42, fx, fy), finger(SDL_FINGERUP, 43, 0.1f, 0.1f),
          mouseButton(SDL_MOUSEBUTTONUP, 5, 5, SDL_TOUCH_MOUSEID)});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(ui->pointers().held(0));
    EXPECT_FALSE(ui->pointers().held(1));
}

TEST_F(InputRouterTest, KeyboardEditsTheFocusedField) {
    auto& field = control<ui::InputField>("/Canvas/Name");
    std::string ended;
    field.onEndEdit.addListener([&](std::string value) { ended = std::move(value); });
    // The name field's centre: 180 px from the right edge, 60 px above the bottom.
    send({mouseButton(SDL_MOUSEBUTTONDOWN, 1100, 660), mouseButton(SDL_MOUSEBUTTONUP, 1100, 660)});
    ASSERT_TRUE(field.isFocused());
    // The second text is "a" followed by a two-byte "é". The first backspace must remove both
    // bytes of "é" at once and the second, a key repeat, removes the "a", which leaves "Ann".
    send({text("Ann"), text("a\xC3\xA9"), key(SDLK_BACKSPACE), key(SDLK_BACKSPACE, true, true)});
    EXPECT_EQ(field.text(), "Ann");
    EXPECT_EQ(field.textComponent->text, "Ann");
    send({key(SDLK_RETURN)});
    EXPECT_EQ(ended, "Ann");
    EXPECT_FALSE(field.isFocused());
}

TEST_F(InputRouterTest, EscapeIsTheBackKeyOncePerPress) {
    send({key(SDLK_ESCAPE)});
    EXPECT_TRUE(input.backPressed);
    send({key(SDLK_ESCAPE, true, true)});
    EXPECT_FALSE(input.backPressed) << "a held key's repeats are not new presses";
    send({key(SDLK_ESCAPE, false)});
    EXPECT_FALSE(input.backPressed);
}

TEST_F(InputRouterTest, ArrowKeysSteerUnlessTypingAndALargerStickWins) {
    // Up and right together give (1, 1), which is scaled to length 1, so each axis reads 1 /
    // sqrt(2) = 0.7071.
    send({key(SDLK_UP), key(SDLK_d)});
    EXPECT_NEAR(input.joystick.x, 0.7071f, 1e-3f);
    EXPECT_NEAR(input.joystick.y, 0.7071f, 1e-3f);
    // The keys are still down here, so this shows the fully deflected stick replacing their
    // direction and not adding to it.
    stick = {-1.0f, 0.0f};
    send({});
    EXPECT_EQ(input.joystick, glm::vec2(-1.0f, 0.0f));
    stick = glm::vec2(0.0f);
    // With the stick centred, releasing both keys must bring the direction back to exactly zero.
    send({key(SDLK_UP, false), key(SDLK_d, false)});
    EXPECT_EQ(input.joystick, glm::vec2(0.0f));

    // A click on the centre of the name field gives it focus.
    send({mouseButton(SDL_MOUSEBUTTONDOWN, 1100, 660), mouseButton(SDL_MOUSEBUTTONUP, 1100, 660)});
    send({key(SDLK_w)});
    EXPECT_EQ(input.joystick, glm::vec2(0.0f)) << "WASD types into a focused field instead";
}

TEST(InputGeometry, HighDensityWindowsMapPointsToPixels) {
    WindowGeometry geometry;
    geometry.points = {640, 360};
    geometry.pixels = {1280, 720};
    // Two pixels per point: (320, 180) doubles to (640, 360), and y is flipped to 720 - 360 = 360.
    // The window's top left corner therefore lands at y 720.
    EXPECT_EQ(geometry.toPixels(320, 180), glm::vec2(640, 360));
    EXPECT_EQ(geometry.toPixels(0, 0), glm::vec2(0, 720));
}

TEST(DeadZone, StickReadingsTable) {
    struct Case {
        glm::vec2 raw;
        glm::vec2 expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f}, {0.0f, 0.0f}},       {{0.15f, 0.0f}, {0.0f, 0.0f}},  // inside the dead zone
        {{0.6f, 0.0f}, {0.5f, 0.0f}},                                       // (0.6 - 0.2) / 0.8
        {{0.0f, -1.0f}, {0.0f, -1.0f}},                                     // full deflection
        {{1.0f, 1.0f}, {0.7071f, 0.7071f}},  // a corner is clamped to the circle
    };
    for (const Case& c : cases) {
        // The dead zone works on the stick's length, so (1, 1), with length 1.414, is first
        // limited to 1 and keeps its direction.
        const glm::vec2 out = applyDeadZone(c.raw, 0.2f);
        EXPECT_NEAR(out.x, c.expected.x, 1e-3f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(out.y, c.expected.y, 1e-3f) << c.raw.x << "," << c.raw.y;
    }
}

}  // namespace
}  // namespace desktop
