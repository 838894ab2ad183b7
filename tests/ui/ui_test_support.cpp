/*
 * Gives the UI tests a seeded device with a 1280 x 720 screen, canvases and elements made in code
 * instead of from scene data, and taps aimed in screen pixels.
 */
#include "ui_test_support.hpp"

#include "ui/image.hpp"

namespace ui::testing {

// The initialiser calls settings(), which reads log, so log must stay declared before device in
// the class.
UiTest::UiTest() : device(settings({})) {
    installUi(device);
    ui = device.findSystem<UiSystem>();
}

engine::DeviceSettings UiTest::settings(const std::filesystem::path& data) {
    engine::DeviceSettings s;
    s.name = "ui";
    s.dataDir = data;
    s.seed = 1;
    s.logger = log.logger;
    s.facts.screenWidth = 1280;
    s.facts.screenHeight = 720;
    return s;
}

engine::GameObject& UiTest::makeCanvas(const std::string& name, int sortOrder, float scale) {
    engine::GameObject& object = device.createObject(name);
    auto& canvas = object.addComponent<Canvas>();
    canvas.sortOrder = sortOrder;
    canvas.scaleFactor = scale;
    // Fitted last so that the size takes in the scale set above: 1280 x 720 pixels at a scale of 2
    // make 640 x 360 units.
    canvas.fitToScreen();
    return object;
}

engine::GameObject& UiTest::makeElement(engine::GameObject& parent, const std::string& name,
                                        const Placement& p) {
    engine::GameObject& object = device.createObject(name, &parent.transform());
    auto& rect = object.addComponent<RectTransform>();
    rect.setAnchorMin(p.anchorMin);
    rect.setAnchorMax(p.anchorMax);
    rect.setPivot(p.pivot);
    rect.setSizeDelta(p.size);
    rect.setAnchoredPosition(p.position);
    return object;
}

engine::GameObject& UiTest::makeImage(engine::GameObject& parent, const std::string& name,
                                      const Placement& placement) {
    engine::GameObject& object = makeElement(parent, name, placement);
    object.addComponent<Image>();
    return object;
}

void UiTest::tap(glm::vec2 screen, int pointer) {
    ui->pointerDown(pointer, screen);
    ui->pointerUp(pointer, screen);
    frame();
}

// The object must have a RectTransform. The point is in screen pixels, as pointerDown() takes it,
// whatever the canvas scale.
glm::vec2 UiTest::centerOf(const engine::GameObject& object) const {
    return object.getComponent<RectTransform>()->screenRect().center();
}

std::vector<std::string> whatHappened(const std::vector<TouchProbe::Entry>& journal) {
    std::vector<std::string> lines;
    for (const auto& entry : journal) lines.push_back(entry.what);
    return lines;
}

}  // namespace ui::testing
