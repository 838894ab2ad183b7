// A HUD-sized canvas: panels of eight images each, some of them buttons. What one touch costs
// to route (hit test), what the layout pass costs every frame, and a whole frame with a tap.
#include <benchmark/benchmark.h>

#include <spdlog/sinks/null_sink.h>

#include "engine/device.hpp"
#include "ui/button.hpp"
#include "ui/canvas.hpp"
#include "ui/image.hpp"
#include "ui/rect_transform.hpp"
#include "ui/registration.hpp"
#include "ui/ui_system.hpp"

namespace {

// Log output goes to a null sink, so the timings do not include writing it.
engine::DeviceSettings quietDevice() {
    engine::DeviceSettings s;
    s.name = "bench";
    s.seed = 1;
    s.logger =
        std::make_shared<spdlog::logger>("bench", std::make_shared<spdlog::sinks::null_sink_mt>());
    return s;
}

// With both anchors and the pivot at zero, the position is the offset between the parent's corner
// and the rect's own, and the size delta is the plain size.
ui::RectTransform& place(engine::GameObject& object, glm::vec2 corner, glm::vec2 size) {
    auto& rect = object.addComponent<ui::RectTransform>();
    rect.setAnchorMin({0, 0});
    rect.setAnchorMax({0, 0});
    rect.setPivot({0, 0});
    rect.setSizeDelta(size);
    rect.setAnchoredPosition(corner);
    return rect;
}

// `count` images in panels of eight across a 1280 x 720 canvas; every fourth is a button.
struct Hud {
    engine::Device device{quietDevice()};
    ui::UiSystem* ui = nullptr;
    int clicks = 0;

    explicit Hud(int count) {
        ui::installUi(device);
        // The system can be found only once installUi has added it to the device.
        ui = device.findSystem<ui::UiSystem>();
        engine::GameObject& canvas = device.createObject("Canvas");
        canvas.addComponent<ui::Canvas>();
        engine::GameObject* panel = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 8 == 0) {
                panel = &device.createObject("Panel", &canvas.transform());
                // Panels fill rows of eight: panel 9 has column 1 and row 1, so its corner is at
                // (160, 90). Eight items of width 20 fill its width of 160. At 256 images there
                // are 32 panels in four rows.
                const int p = i / 8;
                place(*panel,
                      {static_cast<float>(p % 8) * 160.0f, static_cast<float>(p / 8) * 90.0f},
                      {160, 90});
            }
            engine::GameObject& item = device.createObject("Item", &panel->transform());
            place(item, {static_cast<float>(i % 8) * 20.0f, 0}, {20, 90});
            item.addComponent<ui::Image>();
            // The listener holds this, so a Hud must stay where it was built.
            if (i % 4 == 0)
                item.addComponent<ui::Button>().onClick.addListener([this] { ++clicks; });
        }
        // One frame before any timing, so the benchmarks start from a canvas that has already been
        // through a tick.
        device.tick(1.0f / 60.0f);
    }
};

void BM_HitTest(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    // The point lies in item 0, which covers x from 0 to 20 in the first panel and is a button.
    for (auto _ : state) benchmark::DoNotOptimize(hud.ui->hitTest({5, 5}));
}
BENCHMARK(BM_HitTest)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_LayoutPass(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    for (auto _ : state) hud.ui->layout();
}
BENCHMARK(BM_LayoutPass)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

void BM_FrameWithATap(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Down and up at the same point make a click on item 0's button; the tick completes the
        // frame.
        hud.ui->pointerDown(0, {5, 5});
        hud.ui->pointerUp(0, {5, 5});
        hud.device.tick(1.0f / 60.0f);
    }
    // Guards the result: without a single click the loop would have timed frames in which the tap
    // did nothing.
    if (hud.clicks == 0) state.SkipWithError("the tap reached no button");
}
BENCHMARK(BM_FrameWithATap)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
