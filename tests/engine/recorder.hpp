#pragma once

#include <string>
#include <vector>

#include "engine/device.hpp"

// Settings of a test device: seeded, quiet unless something goes wrong.
inline engine::DeviceSettings testDevice(std::string name, std::filesystem::path data = {}) {
    engine::DeviceSettings s;
    s.name = std::move(name);
    s.dataDir = std::move(data);
    s.seed = 1;
    return s;
}

// A component that writes every lifecycle call it receives into a shared journal, so tests
// can compare whole sequences.
struct Journal {
    std::vector<std::string> lines;
    void add(const std::string& who, const char* what) { lines.push_back(who + "." + what); }
    void clear() { lines.clear(); }
};

class Recorder : public engine::Component {
  public:
    Journal* journal = nullptr;
    std::string label;
    Recorder() = default;
    Recorder(Journal& j, std::string l) : journal(&j), label(std::move(l)) {}
    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onDisable() override { note("onDisable"); }
    void onDestroy() override { note("onDestroy"); }

  private:
    void note(const char* what) {
        if (journal) journal->add(label, what);
    }
};
