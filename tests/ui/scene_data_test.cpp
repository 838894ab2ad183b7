/*
 * Loads menu scenes from JSON written to a temporary folder and checks that the controls in them
 * reach C++ handlers by name. The calls land in MenuProbe, a component registered under the
 * strings the data uses, and the tests read its fields afterwards. The fixture builds a second
 * device over that folder, apart from the one its base class owns, so taps go through dataUi and
 * not through the base class's tap(). Scenes with one faulty component must be refused with a
 * message that names the fault.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/registry.hpp"
#include "engine/scenes.hpp"
#include "ui/button.hpp"
#include "ui/image.hpp"
#include "ui/slider.hpp"
#include "ui/toggle.hpp"
#include "ui_test_support.hpp"

namespace ui::testing {
namespace {

// The game's side of a menu: handlers that scene controls call by name.
class MenuProbe : public engine::Component {
  public:
    int classic = 0;
    bool sound = false;
    // The two -1 values lie outside what the tests send (3 for the index, 0.5 for the volume), so
    // a handler that was not called can't pass for one that was.
    int picked = -1;
    float volume = -1.0f;
    void classicMode() { ++classic; }
    void setSound(bool on) { sound = on; }
    void pick(int index) { picked = index; }
    void setVolume(float v) { volume = v; }
    void leave() { device().scenes().loadScene("Other"); }
};

// Ties the strings that scene data writes to member functions. They need not match the C++ names:
// "changeSound" runs setSound. "ClasicMode", which the Typo button asks for, is not among them,
// and the misspelling test relies on that.
void registerMenuProbe(engine::Registry& registry) {
    registry.add<MenuProbe>("MenuProbe")
        .method("ClassicMode", &MenuProbe::classicMode)
        .method("changeSound", &MenuProbe::setSound)
        .method("Pick", &MenuProbe::pick)
        .method("SetVolume", &MenuProbe::setVolume)
        .method("LeaveRoom", &MenuProbe::leave);
}

// Elements in a 640 x 360 reference layout, scaled to the screen.
const char* const kMenuScene = R"({"objects": [
  {"name": "Menu", "components": [{"type": "MenuProbe"}]},
  {"name": "Canvas",
   "components": [{"type": "Canvas", "scaleMode": "ScaleWithScreenSize",
                   "referenceResolution": [640, 360]},
                  {"type": "RectTransform"}],
   "children": [
    {"name": "CanvasPivot",
     "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                     "sizeDelta": [0, 0]}],
     "children": [
      {"name": "SaveTap",
       "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                       "sizeDelta": [0, 0]}],
       "children": [
        {"name": "Slider",
         "components": [
          {"type": "RectTransform", "anchorMin": [0.5, 0], "anchorMax": [0.5, 0],
           "pivot": [0.5, 0], "anchoredPosition": [0, 10], "sizeDelta": [200, 20]},
          {"type": "Image", "color": [1, 1, 1, 0.5]},
          {"type": "Slider", "value": 3, "fillRect": "Fill",
           "onValueChanged": [{"target": "Menu", "method": "SetVolume"}]}],
         "children": [
          {"name": "Fill",
           "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1],
                           "sizeDelta": [0, 0]},
                          {"type": "Image", "sprite": "bar", "imageType": "Filled",
                           "fillMethod": "Horizontal", "fillAmount": 1.5,
                           "raycastTarget": false}]}]}]},
      {"name": "Play",
       "components": [
        {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0, 1],
         "anchoredPosition": [10, -10], "sizeDelta": [100, 40]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Menu", "method": "ClassicMode"},
                                       {"target": "Menu", "method": "Pick", "argument": 3}]}]},
      {"name": "Sound",
       "components": [
        {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
         "sizeDelta": [40, 40]},
        {"type": "Image"},
        {"type": "Toggle", "isOn": false,
         "onValueChanged": [{"target": "Menu", "method": "changeSound"}]}]},
      {"name": "Typo",
       "components": [
        {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [0, 0], "pivot": [0, 0],
         "sizeDelta": [40, 40]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Menu", "method": "ClasicMode"}]}]},
      {"name": "Leave",
       "components": [
        {"type": "RectTransform", "anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0],
         "sizeDelta": [40, 40]},
        {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "Menu", "method": "LeaveRoom"}]}]}]}]}]})";

class SceneDataTest : public UiTest {
  protected:
    // Runs after the base constructor has made its own device with an empty data directory, so
    // only the device from menuDevice() reads these files.
    SceneDataTest() {
        folder.write("scenes/Menu.json", kMenuScene);
        folder.write("scenes/Other.json", R"({"objects": [{"name": "Elsewhere"}]})");
    }
    // A device reading the folder, with the UI and the probe's type registered.
    engine::Device& menuDevice() {
        // Built on first use and then kept, so a test can still write files before its first call,
        // as the refusal tests do with Bad.json.
        if (!data) {
            data = std::make_unique<engine::Device>(settings(folder.path()));
            installUi(*data);
            registerMenuProbe(data->registry());
            dataUi = data->findSystem<UiSystem>();
        }
        return *data;
    }
    // Presses and releases at the object's centre, then ticks once so the touch is delivered.
    // Needs menuDevice() to have run. An unknown path fails the test but only leaves this
    // function, so the caller's next lines still run.
    void tapOn(const char* path) {
        engine::GameObject* object = data->find(path);
        ASSERT_NE(object, nullptr) << path;
        const glm::vec2 at = centerOf(*object);
        dataUi->pointerDown(0, at);
        dataUi->pointerUp(0, at);
        data->tick(1.0f / 60.0f);
    }

    // Declared before the device, so the folder outlives the device that reads it.
    TempDirectory folder;
    std::unique_ptr<engine::Device> data;
    // Not owned: points into the device held by data, and stays null until menuDevice() has run.
    UiSystem* dataUi = nullptr;
};

TEST_F(SceneDataTest, ControlsFromSceneDataCallTheirHandlersByName) {
    engine::Device& d = menuDevice();
    ASSERT_TRUE(d.scenes().loadScene("Menu"));
    auto* menu = d.find("Menu")->getComponent<MenuProbe>();

    engine::GameObject* sliderObject = d.find("/Canvas/CanvasPivot/SaveTap/Slider");
    ASSERT_NE(sliderObject, nullptr);
    auto* slider = sliderObject->getComponent<Slider>();
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->value(), 1.0f);  // clamped on the way in
    // Fill comes later in the data than the slider that names it, so a match shows that the name
    // is resolved after the children exist.
    EXPECT_EQ(slider->fillRect.get(), d.find("Fill")->getComponent<RectTransform>());
    auto* fill = d.find("Fill")->getComponent<Image>();
    EXPECT_EQ(fill->sprite, "bar");
    EXPECT_EQ(fill->type, ImageType::Filled);
    EXPECT_EQ(fill->fillAmount(), 1.0f);
    EXPECT_FALSE(fill->raycastTarget);
    // 640 x 360 units on a 1280 x 720 screen: twice the size.
    const Rect play = d.find("Play")->getComponent<RectTransform>()->screenRect();
    // Play hangs from the top left corner, 10 units in and 10 down, and is 100 wide. Doubled, its
    // left edge is 10 * 2 = 20, its top (360 - 10) * 2 = 700 and its width 200, with y growing
    // upwards.
    EXPECT_NEAR(play.min.x, 20.0f, 1e-3f);
    EXPECT_NEAR(play.max().y, 700.0f, 1e-3f);
    EXPECT_NEAR(play.size.x, 200.0f, 1e-3f);

    // One tap runs both bindings of onClick: ClassicMode without a value, and Pick with the 3.
    tapOn("Play");
    EXPECT_EQ(menu->classic, 1);
    EXPECT_EQ(menu->picked, 3);  // the data's argument
    // isOn starts false, so the tap turns it on; with no argument in the binding, the handler gets
    // the new state.
    tapOn("Sound");
    EXPECT_TRUE(menu->sound);  // the toggle's own state
    // Set from code instead of by touch, and checked with no tick between, so the handler has to
    // run within setValue().
    slider->setValue(0.5f);
    EXPECT_FLOAT_EQ(menu->volume, 0.5f);
}

TEST_F(SceneDataTest, AMisspeltHandlerIsReportedWhenTheControlWakes) {
    engine::Device& d = menuDevice();
    ASSERT_TRUE(d.scenes().loadScene("Menu"));
    EXPECT_EQ(log.count("calls 'ClasicMode', which no component of 'Menu' has"), 1u);
    tapOn("Typo");  // and again when it is used; nothing else happens
    EXPECT_EQ(log.count("calls 'ClasicMode', which no component of 'Menu' has"), 2u);
    EXPECT_EQ(d.find("Menu")->getComponent<MenuProbe>()->classic, 0);
}

TEST_F(SceneDataTest, AHandlerThatLeavesTheSceneEndsItsControlsSafely) {
    engine::Device& d = menuDevice();
    ASSERT_TRUE(d.scenes().loadScene("Menu"));
    const engine::Ref<engine::GameObject> leave(d.find("Leave"));
    const glm::vec2 leaveAt = centerOf(*leave);
    // Both points are taken now because the objects are gone once the scene switches.
    const glm::vec2 playAt = centerOf(*d.find("Play"));
    // A double tap on Leave and a press on Play in the frame that switches the scene.
    dataUi->pointerDown(0, leaveAt);
    dataUi->pointerUp(0, leaveAt);
    dataUi->pointerDown(0, leaveAt);
    dataUi->pointerUp(0, leaveAt);
    // Pointer 1 is left down, so it is still held when the button under it disappears.
    dataUi->pointerDown(1, playAt);
    d.tick(1.0f / 60.0f);
    EXPECT_EQ(d.scenes().activeSceneName(), "Other");
    EXPECT_FALSE(leave);
    EXPECT_NE(d.find("Elsewhere"), nullptr);
    dataUi->pointerMove(1, playAt + glm::vec2(5, 0));
    dataUi->pointerUp(1, playAt);
    d.tick(1.0f / 60.0f);
    // Other.json holds no canvas, so an entry here would be one left over from Menu.
    EXPECT_TRUE(dataUi->canvasesInOrder().empty());
}

// A scene holding one UI component entry under test, and what its refusal must name.
struct BadCase {
    // Becomes part of the test's name, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    const char* component;
    const char* mentions;
};

class BadUiData : public SceneDataTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadUiData, IsRefusedWithTheFieldNamed) {
    // The component goes in as the only one of object X, under the canvas. Menu is present so that
    // bindings to it find their target and the case fails for its own reason; only the Ghost case
    // names an object that does not exist.
    folder.write(
        "scenes/Bad.json",
        std::string(R"({"objects": [{"name": "Menu", "components": [{"type": "MenuProbe"}]},
                   {"name": "Canvas", "components": [{"type": "Canvas"}],
                    "children": [{"name": "X", "components": [)") +
            GetParam().component + "]}]}]}");
    engine::Device& d = menuDevice();
    const engine::Status status = d.scenes().loadScene("Bad");
    ASSERT_FALSE(status);
    EXPECT_NE(status.message().find("scenes/Bad.json"), std::string::npos) << status.message();
    EXPECT_NE(status.message().find(GetParam().mentions), std::string::npos) << status.message();
    // A refused scene must leave nothing behind, not even the valid Menu and Canvas objects.
    EXPECT_EQ(d.objectCount(), 0u);
}

// No case expects a complaint about method "A", which MenuProbe does not have: an unknown method
// is logged when the control wakes and does not refuse the scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadUiData,
    ::testing::Values(
        BadCase{"FillMethodName", R"({"type": "Image", "fillMethod": "Diagonal"})",
                "(Image).fillMethod: expected one of Horizontal, Vertical, Radial360"},
        BadCase{"ImageTypeName", R"({"type": "Image", "imageType": "Tiled"})",
                "one of Simple, Filled"},
        BadCase{"ColourSize", R"({"type": "Image", "color": [1, 0, 0]})", "(Image).color"},
        BadCase{"ScaleModeName", R"({"type": "Canvas", "scaleMode": "Stretch"})",
                "one of ConstantPixelSize, ScaleWithScreenSize"},
        BadCase{"AlignmentName", R"({"type": "Text", "alignment": "Middle"})", "MiddleCenter"},
        BadCase{"AnchorSize", R"({"type": "RectTransform", "anchorMin": [1]})",
                "(RectTransform).anchorMin"},
        BadCase{"SliderValueText", R"({"type": "Slider", "value": "high"})",
                "(Slider).value: expected a number"},
        BadCase{"ToggleStateNumber", R"({"type": "Toggle", "isOn": 1})", "a boolean"},
        BadCase{"EventNotAList", R"({"type": "Button", "onClick": {"target": "Menu"}})",
                "(Button).onClick: expected an array"},
        BadCase{"BindingWithoutTarget", R"({"type": "Button", "onClick": [{"method": "A"}]})",
                "[0]: a binding with a target object"},
        BadCase{"BindingToNobody",
                R"({"type": "Button", "onClick": [{"target": "Ghost", "method": "A"}]})",
                "no object 'Ghost'"},
        BadCase{"BindingWithoutMethod", R"({"type": "Button", "onClick": [{"target": "Menu"}]})",
                "a binding with a method name"},
        BadCase{"BindingArgumentList",
                R"({"type": "Button", "onClick": [{"target": "Menu", "method": "A",
                    "argument": [1]}]})",
                "argument: a boolean, a number or a string"},
        BadCase{"BindingUnknownKey",
                R"({"type": "Button", "onClick": [{"target": "Menu", "method": "A",
                    "when": 1}]})",
                "unknown key 'when'"},
        BadCase{"UnknownField", R"({"type": "InputField", "maxLength": 3})", "unknown field"}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace ui::testing
