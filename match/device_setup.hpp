#pragma once

#include "engine/device.hpp"
#include "net/client.hpp"

// The composition root of a game device: registers every component type the scenes and
// templates use, and adds the engine layers in frame order (network first, cameras last).
// The network dependencies (logger, clock, connector) must outlive the device.
void setUpGameDevice(engine::Device& device, net::ClientDependencies network);

// The settings the game connects with: only clients of the same application id and game
// version meet.
net::ClientSettings gameClientSettings(std::string serverAddress);
