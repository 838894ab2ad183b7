/*
 * Runs a match scene from waiting for players to leaving. awake shuffles the palette, reads the
 * bot names, listens to room events and installs a hook that numbers and colours fighters as they
 * are created over the network. start resets that numbering, or goes back to the Loading scene
 * when there is no connection. update waits until enough players are in the room, then spawns this
 * client's fighter and, on the master client, the bots; in modes with minions, play begins once
 * enough players are ready. onDestroy takes down the listener and the hook.
 */
#include "match/game_manager.hpp"

#include <algorithm>

#include "anim/animator.hpp"
#include "arena/shuffle_list_extensions.hpp"
#include "engine/data_files.hpp"
#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "fighters/player_manager.hpp"
#include "match/game_modes.hpp"
#include "match/input_keys.hpp"
#include "match/loading.hpp"
#include "match/prefs.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "netsync/network_system.hpp"

namespace {
// Kept in the device's state and not in the manager, so the count outlives a match scene and start
// has to set it back to zero.
struct SpawnCount {
    int instaCount = 0;
};

// Null when the device has no network system, which is why the callers test it before use.
netsync::NetworkSystem* network(engine::Device& device) {
    return device.findSystem<netsync::NetworkSystem>();
}
}  // namespace

GameManager* GameManager::Instance(engine::Device& device) {
    return engine::InstanceSlot<GameManager>::get(device);
}

int& GameManager::instaCount(engine::Device& device) {
    return device.state<SpawnCount>().instaCount;
}

// ---- creation

void GameManager::awake() {
    // Set before anything else, because the creation hook below finds the manager through this
    // slot.
    engine::InstanceSlot<GameManager>::set(device(), this);
    shufflePalette();
    loadBotNames();
    if (auto* n = network(device())) {
        roomEvents_ = n->client().addListener(*this);
        // Runs for networked objects as they are created. It captures the device, not this, and
        // looks the manager up at each call; objects that are not fighters pass through without
        // using up a number.
        n->setCreationHook([&d = device()](engine::GameObject& object, const net::NetworkObject&) {
            auto* fighter = object.getComponent<PlayerManager>();
            GameManager* gm = GameManager::Instance(d);
            if (!fighter || !gm) return;
            int& counter = GameManager::instaCount(d);
            fighter->roomIndex = counter;
            // The remainder lets the colours repeat when there are more fighters than materials:
            // with 4 materials, fighter 5 gets material 1. The test for an empty list also
            // prevents a division by zero.
            if (!gm->materials.empty())
                fighter->setSkinMaterial(
                    gm->materials[static_cast<std::size_t>(counter) % gm->materials.size()]);
            ++counter;
        });
    }
}

// Both lists get the same permutation, so a colour keeps its capture effect.
void GameManager::shufflePalette() {
    if (materials.size() != captureEffects.size())
        device().log().warn("GameManager: {} materials but {} capture effects", materials.size(),
                            captureEffects.size());
    engine::Random random = device().random().fresh();
    // Only the part both lists share is shuffled. With 5 materials and 4 effects, material 4 stays
    // where it is, and no index runs past the shorter list.
    const std::size_t count = std::min(materials.size(), captureEffects.size());
    // A Fisher-Yates shuffle from the back. For 3 entries, n = 3 swaps entry 2 with one of 0 to 2,
    // then n = 2 swaps entry 1 with one of 0 and 1. It relies on range leaving out its upper
    // bound, so that k stays below n. The two swaps must use the same k, or colours and effects
    // come apart.
    for (std::size_t n = count; n >= 2; --n) {
        const auto k = static_cast<std::size_t>(random.range(0, static_cast<int>(n)));
        std::swap(materials[k], materials[n - 1]);
        std::swap(captureEffects[k], captureEffects[n - 1]);
    }
}

// Reads one name per line from the text called Name. A text that is not there counts as empty and
// leaves the list empty, so users of botNames must allow for that.
void GameManager::loadBotNames() {
    botNames.clear();
    const std::string text = device().data().text("Name").value_or("");
    std::size_t begin = 0;
    while (begin <= text.size()) {
        const std::size_t end = text.find_first_of("\r\n", begin);
        const std::string line =
            text.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
        // Splitting at either character makes "\r\n" yield an empty piece, which is dropped here
        // along with blank lines: "Ann\r\nBen" gives "Ann", an empty piece and "Ben".
        if (!line.empty()) botNames.push_back(line);
        // The last line may have no line break after it; it has been added by now, and the loop
        // must stop before end + 1 wraps round to 0.
        if (end == std::string::npos) break;
        begin = end + 1;
    }
    ShuffleListExtensions::Shuffle(botNames, device().random());
}

// ---- start and frames

void GameManager::start() {
    // Fighters created from here on are numbered from 0 again, whatever the previous match on this
    // device counted up to.
    instaCount(device()) = 0;
    Statics& statics = Statics::of(device());
    // Only a stored 1 turns vibration or sound on; any other value counts as off.
    statics.vibrations = prefs(device()).getInt(settings_keys::kVibration) == 1;
    statics.sounds = prefs(device()).getInt(settings_keys::kSound) == 1;
    auto* n = network(device());
    // A match scene makes no sense without a connection, so the device goes back to Loading and
    // the rest of start is skipped. Spawning is left to update, which waits for the players.
    if (!n || !n->client().isConnected()) {
        device().scenes().loadScene("Loading");
        return;
    }
    if (playerPrefab.empty()) {
        device().log().error(
            "<Color=Red><b>Missing</b></Color> playerPrefab Reference. Please set it up in "
            "GameObject 'Game Manager'");
        return;
    }
    if (!PlayerManager::instance(device()))
        device().log().info("We are Instantiating LocalPlayer from {}",
                            device().scenes().activeSceneName());
    else
        device().log().info("Ignoring scene load for {}", device().scenes().activeSceneName());
}

void GameManager::update() {
    if (backKeyWentDown(device())) {
        QuitApplication();
        return;
    }
    auto* n = network(device());
    const Statics& statics = Statics::of(device());
    // The flag is set before the spawning and not cleared here, so a player who leaves and another
    // who enters later cause no second round of fighters.
    if (n && static_cast<int>(n->client().playerCount()) >= statics.userCount && !instantiated) {
        instantiated = true;
        if (auto* w = waitCanvas.get()) w->setActive(false);
        InstantiatePlayers();
    }
    startPlayWhenReady();
}

// Called on each frame that does not quit. Modes with minions hold the loading overlay until
// readyCount reaches userCount and then start everything once; the other modes count as started at
// once and hide the overlay whenever it is there.
void GameManager::startPlayWhenReady() {
    const Statics& statics = Statics::of(device());
    const GameModeRules& rules = gameModeRules(statics);
    if (rules.minions) {
        if (readyCount >= statics.userCount && !minionsInstantiated) {
            minionsInstantiated = true;
            device().log().debug("Play starts in frame {}", device().time().frameCount);
            // The spawner is found by its object name and told to start by message name, so
            // renaming either breaks the start without a compile error.
            if (engine::GameObject* spawner = device().find("MinionSpawner"))
                spawner->sendMessage("spawn");
            if (Loading* overlay = Loading::instance(device()))
                overlay->gameObject().setActive(false);
            // The train needs both an object set in the scene and a mode whose rules ask for it.
            if (auto* t = train.get(); t && rules.train) t->setActive(true);
        }
    } else {
        minionsInstantiated = true;
        if (Loading* overlay = Loading::instance(device())) overlay->gameObject().setActive(false);
    }
}

// ---- spawning

void GameManager::InstantiatePlayers() {
    auto* n = network(device());
    if (!n || playerPrefab.empty()) return;
    // A seat with no spawn point, by number or by an empty entry, is logged and falls back to a
    // point 1 above the origin, so the fighter still appears. Several such seats would share that
    // point.
    auto seat = [&](int s) -> glm::vec3 {
        if (s < 0 || s >= static_cast<int>(instaPoses.size()) ||
            !instaPoses[static_cast<std::size_t>(s)]) {
            device().log().error("GameManager: no spawn point for seat {}", s);
            return glm::vec3(0.0f, 1.0f, 0.0f);
        }
        return instaPoses[static_cast<std::size_t>(s)]->transform().position();
    };
    const glm::quat noRotation(1, 0, 0, 0);
    // Only the master client adds bots; if each client did, the room would get a set of them per
    // player. They take the seats from userCount up to kSeats - 1, so with userCount 2 the first
    // bot sits in seat 2.
    if (n->client().isMasterClient()) {
        for (int s = Statics::of(device()).userCount; s < kSeats; ++s) {
            engine::GameObject* bot = n->instantiate(playerPrefab.name, seat(s), noRotation, true);
            if (auto* fighter = bot ? bot->getComponent<PlayerManager>() : nullptr)
                fighter->isBot = true;
        }
    }
    const auto players = n->client().players();
    const auto local = std::find_if(players.begin(), players.end(),
                                    [](const net::Player& p) { return p.isLocal; });
    // The seat is the local player's position in the room's list, or 0 if it is not in it. Two
    // clients get different seats only as long as both see the list in the same order.
    const int position = local == players.end() ? 0 : static_cast<int>(local - players.begin());
    n->instantiate(playerPrefab.name, seat(position), noRotation, false);
}

// ---- tutorials, death and leaving

void GameManager::closeTutorial1() {
    // Brings the game back to normal speed as well as hiding both panels, and closeTutorial2 does
    // the same by calling this.
    device().time().timeScale = 1.0f;
    if (auto* t = firstTutorial1.get()) t->setActive(false);
    if (auto* t = firstTutorial2.get()) t->setActive(false);
}

void GameManager::closeTutorial2() {
    closeTutorial1();
}

void GameManager::deathDelay() {
    // The call is by name, and dd is registered under that same string at the end of the file, so
    // a rename has to change both.
    invoke("dd", 4.0f);
}

void GameManager::dd() {
    // Drops the whole connection, where LeaveRoom gives up only the room and stays connected.
    if (auto* n = network(device())) n->client().disconnect();
    device().scenes().loadScene("Loading");
}

void GameManager::LeaveRoom() {
    // Asks to leave and loads nothing itself; the scene changes in onLeftRoom, when the client
    // reports that the room has been left.
    if (auto* n = network(device())) n->client().leaveRoom();
}

void GameManager::QuitApplication() {
    device().facts().quit();
}

void GameManager::LoadArena() {
    auto* n = network(device());
    if (!n) return;
    if (!n->client().isMasterClient())
        device().log().error("Trying to load a level, but only the master client should load one");
    device().log().info("Loading the level for {} players", n->client().playerCount());
    // The scene name is built from the current number of players, so 2 players load "Match-Room
    // for 2" and a scene of that name has to exist for each possible count.
    networkedLevelLoad(device(), "Match-Room for " + std::to_string(n->client().playerCount()));
}

void GameManager::onPlayerEntered(const net::Player& player) {
    device().log().info("OnPlayerEnteredRoom() {}", player.nickname);
    if (auto* n = network(device()); n && n->client().isMasterClient())
        device().log().info("OnPlayerEnteredRoom IsMasterClient {}", n->client().isMasterClient());
}

void GameManager::onPlayerLeft(const net::Player& player) {
    device().log().info("OnPlayerLeftRoom() {}", player.nickname);
    if (auto* n = network(device()); n && n->client().isMasterClient())
        device().log().info("OnPlayerLeftRoom IsMasterClient {}", n->client().isMasterClient());
}

// Nothing in the match scene releases this load; the overlay shows while it reads the scene,
// then it is let in.
void GameManager::onLeftRoom() {
    auto load = networkedLevelLoad(device(), "Loading");
    load->allowSceneActivation = true;
}

void GameManager::onDestroy() {
    // Dropping the handle ends the room events before the manager goes, and the empty hook stops
    // new objects from being numbered by a match that is over.
    roomEvents_.reset();
    if (auto* n = network(device())) n->setCreationHook({});
}

// The strings are the names by which scene and template data set fields and by which methods are
// called, so renaming a member in C++ is harmless while changing its string breaks the data that
// uses it.
void registerGameManager(engine::Registry& registry) {
    registry.add<GameManager>("GameManager")
        .field("instaPoses", &GameManager::instaPoses)
        .field("patrolPoints", &GameManager::patrolPoints)
        .field("throwPoints", &GameManager::throwPoints)
        .field("materials", &GameManager::materials)
        .field("captureEffects", &GameManager::captureEffects)
        .field("hitSounds", &GameManager::hitSounds)
        .field("hitSounds2", &GameManager::hitSounds2)
        .field("throwSound", &GameManager::throwSound)
        .field("healthBar", &GameManager::healthBar)
        .field("killText", &GameManager::killText)
        .field("healthBarAnimator", &GameManager::healthBarAnimator)
        .field("train", &GameManager::train)
        .field("deathUI", &GameManager::deathUI)
        .field("tutorial", &GameManager::tutorial)
        .field("timePanel", &GameManager::timePanel)
        .field("camShake", &GameManager::camShake)
        .field("winTitle", &GameManager::winTitle)
        .field("timeTitle", &GameManager::timeTitle)
        .field("firstTutorial1", &GameManager::firstTutorial1)
        .field("firstTutorial2", &GameManager::firstTutorial2)
        .field("playerPrefab", &GameManager::playerPrefab)
        .field("waitCanvas", &GameManager::waitCanvas)
        .method("closeTutorial1", &GameManager::closeTutorial1)
        .method("closeTutorial2", &GameManager::closeTutorial2)
        .method("dd", &GameManager::dd)
        .method("LeaveRoom", &GameManager::LeaveRoom)
        .method("QuitApplication", &GameManager::QuitApplication)
        .method("LoadArena", &GameManager::LoadArena);
}
