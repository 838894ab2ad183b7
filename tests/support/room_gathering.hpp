#pragma once

#include <cstdint>
#include <initializer_list>

namespace test_support {

// Gathers clients in one room the way players do: `first` creates it for `maxPlayers`, then
// each of `others` joins a random room in turn, each waiting (lab.runUntil) until it is in;
// then the lab runs for `settle` so the room's news reaches everyone. Works with any lab that
// steps clients with runUntil and run, whose devices hold a `client`.
template <class Lab, class Device, class Options, class Duration>
void gatherInRoom(Lab& lab, Device& first, std::initializer_list<Device*> others,
                  const Options& room, Duration settle) {
    first.client.createRoom("", room);
    lab.runUntil([&] { return first.client.isInRoom(); });
    for (Device* d : others) {
        d->client.joinRandomRoom();
        lab.runUntil([&] { return d->client.isInRoom(); });
    }
    lab.run(settle);
}

}  // namespace test_support
