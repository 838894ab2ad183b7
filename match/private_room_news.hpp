#pragma once

#include <functional>
#include <string>

#include "engine/device.hpp"

// What the launcher tells the program of its private rooms: the code it shows while friends
// join (a headless run prints it), and the server's reason when a friend's code is refused.
struct PrivateRoomNews {
    std::function<void(const std::string& code)> codeShown;
    std::function<void(const std::string& reason)> codeRefused;
    static PrivateRoomNews& of(engine::Device& device) { return device.state<PrivateRoomNews>(); }
};
