/*
 * Checks where, and in which colour, the UI renderer puts the demo canvas by reading the vertices
 * it adds to an ImGui background draw list. The fixture ticks a demo device once so that the
 * canvas has a layout; each test may then alter a component, redraws through drawAndFind and finds
 * its graphic by the exact packed vertex colour. The device is not ticked again, so a change has
 * to show from the component's own state. Each redraw leaves its ImGui frame open until the next
 * redraw or the destructor closes it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <optional>

#include <imgui.h>

#include "demo_scene.hpp"
#include "engine/device.hpp"
#include "ui/canvas_group.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/selectable.hpp"
#include "ui/ui_system.hpp"
#include "ui_renderer.hpp"

namespace desktop {
namespace {

// The demo canvas drawn into an ImGui frame without any GPU: the vertices tell where every
// graphic went. The screen is the device's default 1280 x 720, one point per pixel.
class UiRendererTest : public ::testing::Test {
  protected:
    UiRendererTest() : context(ImGui::CreateContext()), device(makeDemoDevice("ui")) {
        ImGui::SetCurrentContext(context);
        ImGuiIO& io = ImGui::GetIO();
        // A null name keeps ImGui from loading or saving its settings file, so window state cannot
        // carry over between runs.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(1280, 720);
        io.DeltaTime = 1.0f / 60.0f;
        fonts.bySize.push_back(io.Fonts->AddFontDefault());
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Fetching the pixels builds the font atlas, which has to exist before the first NewFrame
        // as there is no graphics backend to build it. The pixels themselves are not used.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        device->tick(1.0f / 60.0f);  // lays the canvas out
    }
    ~UiRendererTest() override {
        // Closes the frame that the last drawAndFind left open; every test here draws at least
        // once.
        ImGui::EndFrame();
        ImGui::DestroyContext(context);
    }

    // Draws the canvas; returns the box around the vertices of `colour`.
    struct Box {
        // The corners start inverted so that the first matching vertex sets both. With no match
        // they stay inverted, so check the vertex count before using them.
        ImVec2 min{FLT_MAX, FLT_MAX};
        ImVec2 max{-FLT_MAX, -FLT_MAX};
        int vertices = 0;
    };
    // The match is on the whole packed colour, alpha included: a faded or tinted graphic no longer
    // counts under its old colour, and graphics sharing a colour merge into one box.
    Box drawAndFind(ImU32 colour, std::optional<glm::vec2> hover = std::nullopt) {
        if (frameOpen) ImGui::EndFrame();
        ImGui::NewFrame();
        frameOpen = true;
        ImDrawList& list = *ImGui::GetBackgroundDrawList();
        UiRenderer renderer([](std::string_view) { return ImTextureID{}; }, fonts);
        drawn = renderer.draw(*device->findSystem<ui::UiSystem>(), list, 720.0f, 1.0f, 0.0, hover);
        Box box;
        for (const ImDrawVert& v : list.VtxBuffer) {
            if (v.col != colour) continue;
            box.min = ImVec2(std::min(box.min.x, v.pos.x), std::min(box.min.y, v.pos.y));
            box.max = ImVec2(std::max(box.max.x, v.pos.x), std::max(box.max.y, v.pos.y));
            ++box.vertices;
        }
        return box;
    }

    engine::GameObject& find(const char* path) { return *device->find(path); }

    ImGuiContext* context;
    std::unique_ptr<engine::Device> device;
    UiFonts fonts;
    bool frameOpen = false;
    int drawn = 0;
};

constexpr ImU32 kMagenta = IM_COL32(255, 0, 255, 255);

TEST_F(UiRendererTest, AnImageCoversItsRectangleOnScreen) {
    const Box marker = drawAndFind(kMagenta);
    ASSERT_EQ(marker.vertices, 4);
    // 120 x 80 centred 90 x 70 in from the top-right corner; ImGui's y runs down.
    EXPECT_FLOAT_EQ(marker.min.x, 1280 - 150);
    // The centre is at x = 1280 - 90 = 1190 and half the width is 60, so the edges are 1130 and
    // 1250. Vertically 70 - 40 = 30 and 70 + 40 = 110.
    EXPECT_FLOAT_EQ(marker.max.x, 1280 - 30);
    EXPECT_FLOAT_EQ(marker.min.y, 30);
    EXPECT_FLOAT_EQ(marker.max.y, 110);
    EXPECT_GE(drawn, 14);
}

TEST_F(UiRendererTest, ACanvasGroupFadesEverythingBelowIt) {
    auto& group = find("/Canvas/Marker").addComponent<ui::CanvasGroup>();
    group.alpha = 0.5f;
    EXPECT_EQ(drawAndFind(kMagenta).vertices, 0);
    // Half alpha is 0.5 * 255 = 127.5, which is packed as 128; the colour channels stay as they
    // were.
    EXPECT_EQ(drawAndFind(IM_COL32(255, 0, 255, 128)).vertices, 4);
    group.alpha = 0.0f;
    drawAndFind(kMagenta);
    const int withoutMarker = drawn;
    group.alpha = 1.0f;
    drawAndFind(kMagenta);
    EXPECT_EQ(drawn, withoutMarker + 1) << "a fully faded graphic is not drawn at all";
}

TEST_F(UiRendererTest, AHorizontalFillCoversItsShareOfTheBar) {
    auto* fill = find("/Canvas/Health/Fill").getComponent<ui::Image>();
    fill->color = {0, 1, 0, 1};
    const Box seventy = drawAndFind(IM_COL32(0, 255, 0, 255));
    // Half of the bar's 70 % fill, so the drawn width must halve while the left edge stays put.
    fill->setFillAmount(0.35f);
    const Box half = drawAndFind(IM_COL32(0, 255, 0, 255));
    ASSERT_EQ(seventy.vertices, 4);
    EXPECT_FLOAT_EQ(half.min.x, seventy.min.x);
    EXPECT_NEAR(half.max.x - half.min.x, (seventy.max.x - seventy.min.x) / 2, 1e-3f);
    fill->setFillAmount(0.0f);
    EXPECT_EQ(drawAndFind(IM_COL32(0, 255, 0, 255)).vertices, 0);
}

TEST_F(UiRendererTest, ARadialFillIsAFanFromTheCentre) {
    auto* clock = find("/Canvas/Clock").getComponent<ui::Image>();
    clock->color = {0, 0, 1, 1};
    const Box box = drawAndFind(IM_COL32(0, 0, 255, 255));
    // A plain image has 4 vertices, so more than 10 shows that the sweep was cut into a fan.
    EXPECT_GT(box.vertices, 10);
    // 60 % swept clockwise from the bottom: the bottom, left and top edges are reached.
    EXPECT_FLOAT_EQ(box.min.x, 20);
    EXPECT_FLOAT_EQ(box.max.y, 160);
}

TEST_F(UiRendererTest, AControlThatDoesNotReactIsDimmed) {
    auto& button = find("/Canvas/PlayButton");
    auto* image = button.getComponent<ui::Image>();
    // On white, the drawn colour is the tint itself: 0.78 * 255 = 198.9 becomes 199.
    image->color = {1, 1, 1, 1};
    EXPECT_GT(drawAndFind(IM_COL32(255, 255, 255, 255)).vertices, 0);
    button.getComponent<ui::Selectable>()->interactable = false;
    const ImU32 dimmed = IM_COL32(199, 199, 199, 128);  // 0.78 grey at half alpha
    EXPECT_GT(drawAndFind(dimmed).vertices, 0);
}

// The mouse resting over a control takes the control's hover tint; elsewhere it is untinted.
TEST_F(UiRendererTest, AControlUnderTheMouseTakesItsHoverTint) {
    auto& button = find("/Canvas/PlayButton");
    button.getComponent<ui::Image>()->color = {1, 1, 1, 1};
    button.getComponent<ui::Selectable>()->hoverTint = {0.5f, 0.5f, 0.5f, 1.0f};
    // The hover point is given in the same coordinates as screenRect, so the rectangle's centre
    // needs no conversion.
    const glm::vec2 over = button.getComponent<ui::RectTransform>()->screenRect().center();
    const ImU32 white = IM_COL32(255, 255, 255, 255);
    const ImU32 hovered = IM_COL32(128, 128, 128, 255);
    EXPECT_GT(drawAndFind(hovered, over).vertices, 0);
    EXPECT_EQ(drawAndFind(hovered, glm::vec2(5.0f, 700.0f)).vertices, 0);
    EXPECT_GT(drawAndFind(white, glm::vec2(5.0f, 700.0f)).vertices, 0);
    EXPECT_EQ(drawAndFind(hovered).vertices, 0);
}

}  // namespace
}  // namespace desktop
