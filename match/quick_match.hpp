#pragma once

#include <string>

#include "engine/component.hpp"
#include "engine/device.hpp"
#include "engine/registry.hpp"
#include "net/client_listener.hpp"
#include "net/subscription.hpp"

// What the program asks of the match it starts: which server, how many human seats.
struct LaunchSettings {
    std::string serverAddress;  // empty: the embedded server on loopback
    int humans = 1;
    int maxPlayersPerRoom = 4;
    static LaunchSettings& of(engine::Device& device) { return device.state<LaunchSettings>(); }
};

// The quick way into a match, used until the menu's launcher takes over: connect, join a
// random room or create one, wait until the asked number of humans is in, close the room,
// and load the match scene of the chosen mode. Every member loads the scene itself, so scene
// loads are not synchronised between members.
class QuickMatch : public engine::Component, public net::ClientListener {
  public:
    void start() override;
    void update() override;
    void onDestroy() override;

    // net::ClientListener
    void onConnectedToMaster() override;
    void onJoinRandomFailed(std::int16_t code, std::string_view message) override;
    void onCreateRoomFailed(std::int16_t code, std::string_view message) override;
    void onJoinedRoom() override;
    void onDisconnected(net::DisconnectCause cause) override;

    bool launched() const { return launched_; }

  private:
    void launch();
    std::string matchScene();

    net::Subscription events_;
    bool launched_ = false;
};

void registerQuickMatch(engine::Registry& registry);
