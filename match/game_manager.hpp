#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/component.hpp"
#include "engine/registry.hpp"
#include "engine/template_ref.hpp"
#include "net/client_listener.hpp"
#include "net/subscription.hpp"

namespace anim {
class Animator;
}
class GiftBoxScript;

// Runs a match on each device: the match scene's directory (spawn, patrol and throw points,
// palette, panels), spawning the fighters once every human is in the room, starting play,
// and the ways out (own death, leaving, the back key).
class GameManager : public engine::Component, public net::ClientListener {
  public:
    static constexpr int kSeats = 7;
    // How long play waits, once this device has spawned, for the other members' fighters: a
    // member whose fighter never comes must not hold everyone at the start.
    static constexpr double kSpawnWaitSeconds = 10.0;

    // Per device: the match manager of the running match scene (kept after the scene ends
    // until the next one replaces it).
    static GameManager* Instance(engine::Device& device);

    int readyCount = 0;
    bool minionsInstantiated = false;
    std::vector<engine::Ref<engine::GameObject>> instaPoses;    // data: seat i spawns at [i]
    std::vector<engine::Ref<engine::GameObject>> patrolPoints;  // data
    std::vector<engine::Ref<engine::GameObject>> throwPoints;   // data
    std::vector<std::string> materials;                         // data: body palette
    std::vector<engine::TemplateRef> captureEffects;            // data: paired with materials
    std::vector<std::string> hitSounds, hitSounds2;             // data: clip names
    std::string throwSound;                                     // data
    std::vector<engine::Ref<GiftBoxScript>> gifts;              // data
    engine::Ref<engine::GameObject> healthBar;                  // data
    std::string playerName;
    engine::Ref<engine::GameObject> killText;       // data
    engine::Ref<anim::Animator> healthBarAnimator;  // data
    engine::Ref<engine::GameObject> train;          // data
    engine::Ref<engine::GameObject> deathUI;        // data
    engine::Ref<engine::GameObject> tutorial;       // data
    engine::Ref<engine::GameObject> timePanel;      // data
    engine::Ref<engine::GameObject> camShake;       // data
    std::vector<std::string> botNames;
    engine::Ref<engine::GameObject> winTitle, timeTitle;             // data
    engine::Ref<engine::GameObject> firstTutorial1, firstTutorial2;  // data
    std::map<std::string, int> kills;
    engine::TemplateRef playerPrefab;            // data
    engine::Ref<engine::GameObject> waitCanvas;  // data
    bool instantiated = false;
    double instantiatedAt = 0.0;  // unscaled seconds

    // The fighter creation counter of this device: the next fighter's room index.
    static int& instaCount(engine::Device& device);

    void InstantiatePlayers();
    void closeTutorial1();
    void closeTutorial2();
    void deathDelay();
    void dd();
    void LeaveRoom();
    void QuitApplication();
    void LoadArena();

    // engine::Component
    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    // net::ClientListener
    void onPlayerEntered(const net::Player& player) override;
    void onPlayerLeft(const net::Player& player) override;
    void onLeftRoom() override;

  private:
    void shufflePalette();
    void loadBotNames();
    void startPlayWhenReady();
    bool spawnWaitIsOver() const;
    net::Subscription roomEvents_;
};

void registerGameManager(engine::Registry& registry);
