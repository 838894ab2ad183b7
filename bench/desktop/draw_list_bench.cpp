// CPU cost of one frame's drawing work without a GPU: the main camera's view of an arena with
// 7 animated fighters and 183 minion-sized figures at 1280 x 720, traversed into a draw list,
// sorted and packed into instanced batches (what the GL backend uploads and draws).
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "anim/animation_system.hpp"
#include "anim/animator.hpp"
#include "engine/device.hpp"
#include "render/camera.hpp"
#include "render/camera_system.hpp"
#include "render/draw_list.hpp"
#include "render/draw_quality.hpp"
#include "render/material.hpp"
#include "render/mesh_renderer.hpp"
#include "render/particles.hpp"
#include "render/rendering.hpp"
#include "render/skeleton_renderer.hpp"

namespace {

constexpr int kFighters = 7;
constexpr int kMinions = 183;
// Material names, picked by index modulo kFighters. A list shorter than kFighters would still
// compile and leave null pointers at its end.
const char* const kColours[kFighters] = {"Red",    "Blue",   "Green", "Yellow",
                                         "Purple", "Orange", "Pink"};

engine::DeviceSettings benchDevice() {
    engine::DeviceSettings s;
    s.name = "bench";
    s.dataDir = std::filesystem::path(BRAWL_SOURCE_DIR) / "bench/desktop/data";
    s.seed = 1;
    return s;
}

void addMaterials(engine::Device& device) {
    auto& table = device.state<render::MaterialTable>();
    for (int i = 0; i < kFighters; ++i) {
        render::Material m;
        // Red falls to green as i grows: i = 0 gives (0.3, 0.8, 0.5) and i = 6 gives (0.9, 0.2,
        // 0.5). The table's names are only keys and don't describe these colours.
        m.color = glm::vec4(0.3f + 0.1f * i, 0.8f - 0.1f * i, 0.5f, 1.0f);
        // Odd indices, which are Blue, Yellow and Orange, get the striped texture; the others have
        // none.
        m.texture = i % 2 ? "Stripes" : "";
        table.set(kColours[i], m);
    }
    render::Material ground;
    ground.texture = "Noise";
    table.set("Ground", ground);
    table.set("Minion", render::Material{});
}

void addBox(engine::Device& device, glm::vec3 position, glm::vec3 scale, const char* material) {
    engine::GameObject& o = device.createObject("prop");
    o.transform().setPosition(position);
    o.transform().setLocalScale(scale);
    auto& mesh = o.addComponent<render::MeshRenderer>();
    mesh.material = material;
    mesh.castShadow = true;
}

// Shirt and trousers share one material, so a figure uses two names from the table: "Minion" and
// its colour. Both must have been set by addMaterials.
void addFigure(engine::Device& device, glm::vec3 position, float scale, const char* shirt,
               bool crowd = false) {
    engine::GameObject& o = device.createObject("figure");
    o.transform().setPosition(position);
    o.transform().setLocalScale(glm::vec3(scale));
    o.addComponent<anim::Animator>().controller = "walk";
    auto& figure = o.addComponent<render::SkeletonRenderer>();
    figure.material = "Minion";
    figure.shirtMaterial = shirt;
    figure.trousersMaterial = shirt;
    figure.crowd = crowd;
}

// The match's arena as the follow camera sees it: ground, props, fighters in the middle and
// their minions around them, a hit effect playing.
void buildArena(engine::Device& device, bool minionFigures) {
    render::installCameras(device);
    render::installRendering(device);
    anim::installAnimation(device);
    device.facts().screenWidth = 1280;
    device.facts().screenHeight = 720;
    addMaterials(device);
    engine::GameObject& camera = device.createObject("Main Camera");
    camera.setTag("MainCamera");
    // From 16 up and 18 back, a pitch of 42 degrees down meets the ground about 17.8 ahead, at z =
    // -0.2, so the middle of the arena is in the centre of the picture.
    camera.transform().setPosition({0, 16, -18});
    camera.transform().setEulerAngles({42, 0, 0});
    camera.addComponent<render::Camera>();

    engine::GameObject& ground = device.createObject("ground");
    ground.transform().setLocalScale({4, 1, 4});
    auto& plane = ground.addComponent<render::MeshRenderer>();
    plane.shape = render::MeshShape::Plane;
    plane.material = "Ground";
    for (int i = 0; i < 16; ++i) {
        // A ring of radius 14 with a box every 22.5 degrees, 6.283 being a full turn in radians; i
        // = 4 lands near (0, 1, 14).
        const float angle = static_cast<float>(i) / 16 * 6.283f;
        addBox(device, {std::cos(angle) * 14, 1, std::sin(angle) * 14}, {2, 2, 2}, "Ground");
    }
    for (int i = 0; i < kFighters; ++i) {
        // Seven even steps of about 51 degrees on a circle of radius 5, beginning at (5, 0, 0).
        const float angle = static_cast<float>(i) / kFighters * 6.283f;
        addFigure(device, {std::cos(angle) * 5, 0, std::sin(angle) * 5}, 1.0f, kColours[i]);
    }
    for (int i = 0; i < kMinions; ++i) {
        // Rows of 15 centred on x = 0. The 183 minions fill 12 rows and put 3 in a thirteenth, so
        // x runs from -7 to 7 and z from -6 to 6; the factor 1.6 below spreads that to 11.2 and
        // 9.6 either side.
        const glm::vec3 at(static_cast<float>(i % 15) - 7.0f, 0.0f,
                           static_cast<float>(i / 15) - 6.0f);
        if (minionFigures) {
            addFigure(device, at * 1.6f, 0.45f, kColours[i % kFighters], true);
        } else {
            engine::GameObject& o = device.createObject("minion");
            // The capsule is raised by as much as its scale, 0.45, whereas the skeleton figures
            // are placed with their origin at ground height.
            o.transform().setPosition(at * 1.6f + glm::vec3(0, 0.45f, 0));
            o.transform().setLocalScale(glm::vec3(0.45f));
            auto& body = o.addComponent<render::MeshRenderer>();
            body.shape = render::MeshShape::Capsule;
            body.material = kColours[i % kFighters];
            body.castShadow = true;
        }
    }
    engine::GameObject& effect = device.createObject("hit effect");
    effect.transform().setPosition({0, 1.5f, 0});
    auto& sparks = effect.addComponent<render::ParticleEmitter>();
    sparks.loop = true;
    sparks.rate = 60;
    // Half a second of game time. Nothing ticks the device after this, so the benchmarks draw one
    // frozen moment and their iterations can be compared with each other.
    for (int i = 0; i < 30; ++i) device.tick(1.0f / 60.0f);  // poses evaluated, particles out
}

// The game's lowest quality level: no shadows, simple crowd figures, a quarter of the particles.
constexpr render::DrawQuality kLowest{false, 0.5f, 0.25f, render::FigureDetail::Simple};

void runDrawList(benchmark::State& state, bool minionFigures, bool lowest = false) {
    engine::Device device(benchDevice());
    // Set before the arena is built, so that the ticks at the end of buildArena already run at
    // this level. The list has one entry, and 0 selects it.
    if (lowest) device.state<render::QualityLevels>().setLevels({{"Lowest", kLowest}}, 0);
    buildArena(device, minionFigures);
    // The list and the batches outlive the iterations, so any storage they keep is reused as it
    // would be from frame to frame, and the counters below can read them after the loop.
    render::DrawList list;
    render::FrameBatches batches;
    for (auto _ : state) {
        render::buildMainCameraDrawList(device, list);
        render::packBatches(list, batches);
        benchmark::DoNotOptimize(batches.instances.data());
    }
    // These describe the last iteration's frame, not a sum over the run: renderers visited, items
    // listed and batches they were packed into.
    state.counters["renderers"] = list.renderersSeen;
    state.counters["items"] = static_cast<double>(list.items.size());
    state.counters["batches"] = static_cast<double>(batches.batches.size());
}

// Minions drawn as small skeleton figures (15 limbs each), the costlier case.
void BM_MatchDrawList_MinionFigures(benchmark::State& state) {
    runDrawList(state, true);
}
BENCHMARK(BM_MatchDrawList_MinionFigures)->Unit(benchmark::kMicrosecond);

// The same at the lowest quality level.
void BM_MatchDrawList_MinionFigures_LowestQuality(benchmark::State& state) {
    runDrawList(state, true, true);
}
BENCHMARK(BM_MatchDrawList_MinionFigures_LowestQuality)->Unit(benchmark::kMicrosecond);

// Minions drawn as one capsule each.
void BM_MatchDrawList_MinionCapsules(benchmark::State& state) {
    runDrawList(state, false);
}
BENCHMARK(BM_MatchDrawList_MinionCapsules)->Unit(benchmark::kMicrosecond);

// The packing step alone on the figures' list: sorting and batching.
void BM_PackBatches(benchmark::State& state) {
    engine::Device device(benchDevice());
    buildArena(device, true);
    render::DrawList list;
    // Built once, before timing, so the traversal isn't counted. The arena is that of
    // BM_MatchDrawList_MinionFigures, and the difference between the two results is roughly the
    // cost of the traversal.
    render::buildMainCameraDrawList(device, list);
    render::FrameBatches batches;
    for (auto _ : state) {
        render::packBatches(list, batches);
        benchmark::DoNotOptimize(batches.instances.data());
    }
}
BENCHMARK(BM_PackBatches)->Unit(benchmark::kMicrosecond);

}  // namespace
