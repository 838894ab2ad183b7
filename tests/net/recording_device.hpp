#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/ringbuffer_sink.h>
#include <spdlog/spdlog.h>

#include "net/client.hpp"

namespace net::testing {

// Counts every line written, where the ring buffer keeps only the last ones.
class LineCounter final : public spdlog::sinks::base_sink<std::mutex> {
  public:
    std::size_t lines = 0;

  protected:
    void sink_it_(const spdlog::details::log_msg&) override { ++lines; }
    void flush_() override {}
};

// A logger of its own (not registered anywhere) whose lines a test can read back.
struct LogRecorder {
    std::shared_ptr<spdlog::sinks::ringbuffer_sink_mt> sink =
        std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(256);
    std::shared_ptr<LineCounter> counter = std::make_shared<LineCounter>();
    std::shared_ptr<spdlog::logger> logger;

    explicit LogRecorder(const std::string& name)
        : logger(std::make_shared<spdlog::logger>(name, spdlog::sinks_init_list{sink, counter})) {
        logger->set_level(spdlog::level::debug);
        logger->set_pattern("%l %v");
    }
    bool contains(const std::string& text) const {
        for (const std::string& line : sink->last_formatted()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }
    // Lines among the last kept that hold `text`.
    std::size_t count(const std::string& text) const {
        std::size_t n = 0;
        for (const std::string& line : sink->last_formatted())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
};

// Records every callback as a line such as "joined" or "entered 2".
class EventRecorder final : public ClientListener {
  public:
    std::vector<std::string> events;
    std::int16_t lastFailureCode = 0;

    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    void onConnectedToMaster() override { events.push_back("master"); }
    void onJoinRandomFailed(std::int16_t code, std::string_view) override {
        lastFailureCode = code;
        events.push_back("join random failed");
    }
    void onCreateRoomFailed(std::int16_t code, std::string_view) override {
        lastFailureCode = code;
        events.push_back("create failed");
    }
    void onJoinedRoom() override { events.push_back("joined"); }
    void onLeftRoom() override { events.push_back("left"); }
    void onDisconnected(DisconnectCause cause) override {
        events.push_back("disconnected " + std::string(disconnectCauseName(cause)));
    }
    void onPlayerEntered(const Player& p) override {
        events.push_back("entered " + std::to_string(p.actor));
    }
    void onPlayerLeft(const Player& p) override {
        events.push_back("player left " + std::to_string(p.actor));
    }
    void onMasterClientSwitched(const Player& p) override {
        events.push_back("master is " + std::to_string(p.actor));
    }
    void onSceneLoadRequested(std::string_view scene) override {
        events.push_back("load " + std::string(scene));
    }
};

// A stand-in for the engine bridge: keeps the objects it was told about, logs RPCs and
// records, registers the RPC "hit"(int, int) on every view and streams one int counter for
// each owned view.
class RecordingBridge final : public ObjectHandler {
  public:
    explicit RecordingBridge(Client& client) : client_(client) {}

    std::map<ViewId, NetworkObject> objects;
    std::vector<std::string> rpcs;                // "view:method:a,b"
    std::map<ViewId, std::vector<int>> received;  // counters received per view
    std::map<ViewId, int> counters;               // what this device streams next
    std::vector<std::string> ownerChanges;        // "view->actor"

    void onSpawned(const NetworkObject& object) override {
        objects[object.root()] = object;
        for (const ViewId v : object.views) {
            client_.registerRpc(v, "hit", {ValueType::Int, ValueType::Int});
            client_.registerRpc(v, "say", {ValueType::String});
        }
    }
    void onDestroyed(ViewId root) override { objects.erase(root); }
    void onRpc(const RpcCall& call) override {
        std::string line = std::to_string(call.view) + ":" + std::string(call.method) + ":";
        for (std::size_t i = 0; i < call.args.size(); ++i) {
            if (i > 0) line += ",";
            if (const auto* n = std::get_if<std::int32_t>(&call.args[i]))
                line += std::to_string(*n);
            if (const auto* s = std::get_if<std::string>(&call.args[i])) line += *s;
        }
        rpcs.push_back(line);
    }
    void onStream(ViewId view, StreamReader& record) override {
        std::int32_t counter = 0;
        if (record.read(counter)) received[view].push_back(counter);
    }
    void writeStream(ViewId view, StreamWriter& record) override {
        auto it = counters.find(view);
        if (it == counters.end()) return;
        record.write(std::int32_t{it->second++});
    }
    void onOwnerChanged(ViewId view, ActorNumber owner) override {
        ownerChanges.push_back(std::to_string(view) + "->" + std::to_string(owner));
    }

  private:
    Client& client_;
};

// One client with its log, callbacks and bridge.
struct Device {
    LogRecorder log;
    Client client;
    EventRecorder events;
    RecordingBridge bridge{client};
    Subscription subscription;

    Device(const std::string& name, const Clock& clock, Connector& connector)
        : log(name), client(ClientDependencies{log.logger, &clock, &connector}) {
        subscription = client.addListener(events);
        client.setObjectHandler(&bridge);
        client.setNickname(name);
    }
};

}  // namespace net::testing
