#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Everything the command line of `brawl` can set.
struct Options {
    bool headless = false;
    int frames = -1;  // -1: until the match ends (headless) or the window closes
    std::optional<std::uint64_t> seed;
    std::string scene;     // start in this scene instead of the normal chain
    std::string dataDir;   // default: the data/ folder next to the program's sources
    std::string storeDir;  // the settings store's folder; default: the user's data folder
    std::string logFile;
    std::string logLevel = "info";
    std::string mode = "classic";  // classic, lastman, arena
    std::string server;            // HOST:PORT; empty: an embedded server on loopback
    int humans = 1;                // players in the room before the launcher's wait begins
    std::string name;              // the player's nickname, kept in the settings store
    std::string report;            // write the match summary as JSON here
    bool autoplay = false;
    std::string screenshot;         // draw --frames frames and write a PNG here
    bool checkData = false;         // read every data file once, report the broken ones and stop
    std::string adVideo = "ready";  // what the ad network has: ready, none, load-fails, show-fails
    std::string analyticsFile;      // write the analytics events here as JSON lines
    std::string record;             // write the solo match's seed, mode and input per frame here
    std::string replay;             // play a recorded match back headless
    bool overlay = false;           // the frame figures from the first frame (F1 toggles them)
    int quality = -1;  // a quality level chosen by hand; -1: the menu's (or automatic) one

    bool createPrivate = false;  // make a private room (its code is printed) instead of Play
    std::string joinCode;        // join a friend's private room by its code instead of Play

    std::string notification;  // a push notification opened at start
};

// Parses argv. Returns the exit code to leave with (0 for --help) when the program must not
// run, after printing the reason.
std::optional<int> parseOptions(int argc, char** argv, Options& out);
