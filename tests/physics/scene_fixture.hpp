#pragma once

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <spdlog/sinks/ringbuffer_sink.h>

#include "engine/device.hpp"
#include "physics_scene/physics_system.hpp"
#include "physics_scene/rigidbody.hpp"
#include "physics_scene/shape_colliders.hpp"

// A headless device with physics, a log that tests can read, and short ways to make the usual
// objects of a physics scene.
namespace physics::testing {

constexpr float kFrame = 0.02f;  // one physics step per frame

// Every contact call a ContactRecorder receives, as "self enter other" lines.
struct ContactJournal {
    std::vector<std::string> lines;
    [[nodiscard]] int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    // No enter twice without an exit between, no stay or exit without an enter, and, with
    // `closed`, every enter matched by its exit.
    [[nodiscard]] bool consistent(bool closed) const {
        std::map<std::string, int> open;
        for (const std::string& line : lines) {
            const auto first = line.find(' ');
            const auto second = line.find(' ', first + 1);
            const std::string what = line.substr(first + 1, second - first - 1);
            const std::string pair = line.substr(0, first) + "|" + line.substr(second + 1);
            if (what == "hit") continue;
            int& n = open[pair];
            if (what == "enter") {
                if (n != 0) return false;
                n = 1;
            } else if (n != 1) {
                return false;  // a stay or exit without an enter
            } else if (what == "exit") {
                n = 0;
            }
        }
        return !closed ||
               std::all_of(open.begin(), open.end(), [](const auto& p) { return p.second == 0; });
    }
};

class ContactRecorder : public engine::Component {
  public:
    ContactJournal* journal = nullptr;
    // Optional reactions, run after the call is noted.
    std::function<void(engine::Component& other)> onEnter;
    std::function<void(engine::Component& other)> onStay;

    void onTriggerEnter(engine::Component& other) override {
        note("enter", other);
        if (onEnter) onEnter(other);
    }
    void onTriggerStay(engine::Component& other) override {
        note("stay", other);
        if (onStay) onStay(other);
    }
    void onTriggerExit(engine::Component& other) override { note("exit", other); }
    void onCollisionEnter(engine::Component& other) override { note("hit", other); }

  private:
    void note(const char* what, engine::Component& other) {
        if (journal != nullptr) {
            journal->lines.push_back(gameObject().name() + " " + what + " " +
                                     other.gameObject().name());
        }
    }
};

inline engine::DeviceSettings deviceSettings(
    const std::string& name, const std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt>& sink) {
    engine::DeviceSettings s;
    s.name = name;
    s.dataDir = std::filesystem::path(BRAWL_SOURCE_DIR) / "tests" / "physics" / "data";
    s.seed = 1;
    s.logger = std::make_shared<spdlog::logger>(name, sink);
    return s;
}

class SceneTest : public ::testing::Test {
  protected:
    SceneTest()
        : journal(),
          sink(std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(128)),
          device(deviceSettings("physics", sink)),
          physics(installPhysics(device)) {}

    void frames(int n = 1) {
        for (int i = 0; i < n; ++i) device.tick(kFrame);
    }

    // An empty object at a world position.
    engine::GameObject& object(const std::string& name, const glm::vec3& at,
                               engine::Transform* parent = nullptr) {
        engine::GameObject& o = device.createObject(name, parent);
        o.transform().setPosition(at);
        return o;
    }

    // Parts are added with their object inactive, so they start with their settings.
    SphereCollider& sphere(engine::GameObject& o, float radius, bool trigger) {
        o.setActive(false);
        auto& s = o.addComponent<SphereCollider>();
        s.setRadius(radius);
        s.setIsTrigger(trigger);
        o.setActive(true);
        return s;
    }

    Rigidbody& body(engine::GameObject& o, bool kinematic) {
        o.setActive(false);
        auto& b = o.addComponent<Rigidbody>();
        b.setIsKinematic(kinematic);
        o.setActive(true);
        return b;
    }

    ContactRecorder& recorder(engine::GameObject& o) {
        auto& r = o.addComponent<ContactRecorder>();
        r.journal = &journal;
        return r;
    }

    // A kinematic trigger ball that reports its contacts.
    engine::GameObject& ball(const std::string& name, const glm::vec3& at, float radius = 0.5f) {
        engine::GameObject& o = object(name, at);
        body(o, true);
        sphere(o, radius, true);
        recorder(o);
        return o;
    }

    [[nodiscard]] bool logged(const std::string& text) const {
        for (const std::string& line : sink->last_formatted()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Before the device: exits are still delivered while the device takes its objects down.
    ContactJournal journal;
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink;
    engine::Device device;
    PhysicsSystem& physics;
};

}  // namespace physics::testing
