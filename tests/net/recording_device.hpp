/*
 * Bundles a client with everything a test needs to see what it did: its log, its callbacks as
 * lines of text, and the objects, RPCs and streamed counters it handled. Device wires these
 * together in its constructor, so a test only has to connect the client and step it. Client calls
 * then land in EventRecorder and RecordingBridge, whose public containers the tests read, and in
 * the case of counters also fill.
 */
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/client.hpp"
#include "support/log_recorder.hpp"

namespace net::testing {

using test_support::LogRecorder;
using test_support::withDebugLines;

// Records every callback as a line such as "joined" or "entered 2".
class EventRecorder final : public ClientListener {
  public:
    std::vector<std::string> events;
    // Clearing events does not reset this, so it means something only after a failure event was
    // seen.
    std::int16_t lastFailureCode = 0;
    std::string lastFailureMessage;  // of a refused room code

    // Compares whole lines, so "entered 2" does not match "entered 21". It tells that the event
    // happened since events was last cleared, not when or how often.
    bool saw(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }

    void onConnectedToMaster() override { events.push_back("master"); }
    // The text is dropped here and in onCreateRoomFailed; only onJoinRoomFailed keeps it.
    void onJoinRandomFailed(std::int16_t code, std::string_view) override {
        lastFailureCode = code;
        events.push_back("join random failed");
    }
    void onCreateRoomFailed(std::int16_t code, std::string_view) override {
        lastFailureCode = code;
        events.push_back("create failed");
    }
    void onJoinRoomFailed(std::int16_t code, std::string_view message) override {
        lastFailureCode = code;
        lastFailureMessage = message;
        events.push_back("join room failed");
    }
    void onCreatedRoom() override { events.push_back("created"); }
    void onJoinedRoom() override { events.push_back("joined"); }
    void onLeftRoom() override { events.push_back("left"); }
    // A lost link, for example, gives "disconnected Timeout".
    void onDisconnected(DisconnectCause cause) override {
        events.push_back("disconnected " + std::string(disconnectCauseName(cause)));
    }
    void onReconnecting() override { events.push_back("reconnecting"); }
    void onRejoinedRoom() override { events.push_back("rejoined"); }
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

    // Keyed by the root view; an object's other views have no entry of their own.
    std::map<ViewId, NetworkObject> objects;
    std::vector<std::string> rpcs;                // "view:method:a,b"
    std::map<ViewId, std::vector<int>> received;  // counters received per view
    std::map<ViewId, int> counters;               // what this device streams next
    std::vector<std::string> ownerChanges;        // "view->actor"

    void onSpawned(const NetworkObject& object) override {
        objects[object.root()] = object;
        for (const ViewId v : object.views) {
            // Each view gets both RPCs, "say" with one string beside "hit", so tests may call
            // either on any view of a spawned object.
            client_.registerRpc(v, "hit", {ValueType::Int, ValueType::Int});
            client_.registerRpc(v, "say", {ValueType::String});
        }
    }
    // What was received, logged or counted for the object's views stays, so a test can still read
    // it afterwards.
    void onDestroyed(ViewId root) override { objects.erase(root); }
    // A call of hit(1, 2) on view 7 becomes "7:hit:1,2". An argument that is neither an int nor a
    // string leaves its place between the commas empty.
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
        // A record without a readable int adds nothing, not even an empty list for the view.
        if (record.read(counter)) received[view].push_back(counter);
    }
    void writeStream(ViewId view, StreamWriter& record) override {
        // Looked up with find because operator[] would add a counter and start streaming on views
        // the test never chose.
        auto it = counters.find(view);
        if (it == counters.end()) return;
        // Sends the value before the increment: a counter set to 0 streams 0, 1, 2 and so on.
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
    // The order of members matters: the client is built from the log's logger and the bridge from
    // the client. The subscription comes last, so it is destroyed first, while the client and the
    // recorder still exist.
    LogRecorder log;
    Client client;
    EventRecorder events;
    RecordingBridge bridge{client};
    Subscription subscription;

    // The clock and the connector are passed on by address and must outlive the device. Listener,
    // handler and nickname are set before the caller can connect, so no callback is missed.
    Device(const std::string& name, const Clock& clock, Connector& connector)
        : log(name, withDebugLines()), client(ClientDependencies{log.logger, &clock, &connector}) {
        subscription = client.addListener(events);
        client.setObjectHandler(&bridge);
        client.setNickname(name);
    }
};

}  // namespace net::testing
