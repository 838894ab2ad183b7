#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/device.hpp"
#include "support/log_recorder.hpp"
#include "support/temp_directory.hpp"
#include "ui/canvas.hpp"
#include "ui/pointer.hpp"
#include "ui/rect_transform.hpp"
#include "ui/registration.hpp"
#include "ui/ui_system.hpp"

namespace ui::testing {

using test_support::LogRecorder;
using test_support::TempDirectory;

// Where an element sits in its parent, as scene data would write it.
struct Placement {
    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};
    glm::vec2 position{0.0f};
    glm::vec2 size{100.0f};  // sizeDelta
};
inline Placement stretched(glm::vec2 sizeDelta = glm::vec2(0.0f)) {
    return Placement{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, sizeDelta};
}
// An element of `size` whose lower left corner sits at `corner` of a constant-scale canvas
// that covers the screen.
inline Placement at(glm::vec2 corner, glm::vec2 size) {
    return Placement{{0, 0}, {0, 0}, {0, 0}, corner, size};
}

// One device with the UI installed, a 1280 x 720 screen and a recorded log.
class UiTest : public ::testing::Test {
  protected:
    UiTest();
    engine::DeviceSettings settings(const std::filesystem::path& data);

    // A root canvas object; `scale` pixels per unit.
    engine::GameObject& makeCanvas(const std::string& name = "Canvas", int sortOrder = 0,
                                   float scale = 1.0f);
    // A child element with a RectTransform placed as asked.
    engine::GameObject& makeElement(engine::GameObject& parent, const std::string& name,
                                    const Placement& placement);
    // An element with an image that catches touches.
    engine::GameObject& makeImage(engine::GameObject& parent, const std::string& name,
                                  const Placement& placement);

    void frame(float seconds = 1.0f / 60.0f) { device.tick(seconds); }
    // Down and up at one point, delivered in the next frame.
    void tap(glm::vec2 screen, int pointer = 0);
    glm::vec2 centerOf(const engine::GameObject& object) const;

    LogRecorder log{"ui-test"};
    engine::Device device;
    UiSystem* ui = nullptr;
};

// Writes every pointer callback it receives as "label.kind" lines.
class TouchProbe : public engine::Component, public PointerHandler {
  public:
    struct Entry {
        std::string what;
        PointerEvent event;
    };
    std::vector<Entry>* journal = nullptr;
    std::string label;

    void onPointerDown(const PointerEvent& e) override { note("down", e); }
    void onDrag(const PointerEvent& e) override { note("drag", e); }
    void onPointerUp(const PointerEvent& e) override { note("up", e); }
    void onPointerClick(const PointerEvent& e) override { note("click", e); }

  private:
    void note(const char* what, const PointerEvent& e) {
        if (journal) journal->push_back({label + "." + what, e});
    }
};

std::vector<std::string> whatHappened(const std::vector<TouchProbe::Entry>& journal);

}  // namespace ui::testing
