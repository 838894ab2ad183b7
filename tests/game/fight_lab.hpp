#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "anim/animator.hpp"
#include "arena/minion_script.hpp"
#include "fighters/hand_script.hpp"
#include "match_lab.hpp"
#include "ui/slider.hpp"
#include "ui/ui_system.hpp"

// Helpers for fights inside a MatchLab: started matches, fighters by seat, placing and
// locking fighters, taps and drags through the device's real UI input.
namespace game_testing {

inline ui::UiSystem& uiOf(GameDevice& d) {
    return *d.device.findSystem<ui::UiSystem>();
}

// One finger down and up before the next frame: a tap.
inline void tap(MatchLab& lab, GameDevice& d, glm::vec2 at = {300.0f, 200.0f}) {
    uiOf(d).pointerDown(0, at);
    uiOf(d).pointerUp(0, at);
    lab.frame();
}

// The fighter with view id `viewId` as this device holds it, or nullptr.
inline PlayerManager* copyOn(GameDevice& d, int viewId) {
    for (PlayerManager* f : d.fighters())
        if (f->viewId() == viewId) return f;
    return nullptr;
}

// The bots of a device, by room index.
inline std::vector<PlayerManager*> botsOf(GameDevice& d) {
    std::vector<PlayerManager*> bots;
    for (PlayerManager* f : d.fighters())
        if (f->isBot) bots.push_back(f);
    std::sort(bots.begin(), bots.end(),
              [](auto* a, auto* b) { return a->roomIndex < b->roomIndex; });
    return bots;
}

inline handScript* handOf(PlayerManager& fighter, bool right) {
    for (handScript* h : fighter.gameObject().getComponentsInChildren<handScript>())
        if (h->rightHand == right) return h;
    return nullptr;
}

inline bool attacking(PlayerManager& fighter) {
    return fighter.animator() && fighter.animator()->getBool("attack");
}

// The escape slider the player's fighter found at its start-up.
inline ui::Slider* escapeSlider(GameDevice& d) {
    PlayerManager* own = d.ownHuman();
    engine::GameObject* o = own ? own->saveTap.get() : nullptr;
    return o ? o->getComponent<ui::Slider>() : nullptr;
}

inline bool escapePanelShown(GameDevice& d) {
    ui::Slider* slider = escapeSlider(d);
    engine::Transform* panel = slider ? slider->transform().parent() : nullptr;
    return panel && panel->gameObject().activeSelf();
}

// A grab as the carrier's device makes it: the carrier holds the victim and the victim's
// "carried" goes to every device. Call it on the carrier's owning device.
inline void grab(PlayerManager& carrier, PlayerManager& victim) {
    carrier.holdingPlayer = victim.viewId();
    victim.getCarried(carrier.viewId());
}

// A bare minion of this device (no body, agent or route), owned by `master` (or by nobody).
// A spawned minion that holds the id goes first, so that one minion answers to it.
inline MinionScript& minionOf(GameDevice& d, int id, PlayerManager* master) {
    auto& slot = d.statics().minions[static_cast<std::size_t>(id)];
    if (MinionScript* spawned = slot.get()) {
        spawned->gameObject().setActive(false);
        d.device.destroy(spawned->gameObject());
    }
    engine::GameObject& o = d.device.createObject("Minion" + std::to_string(id));
    o.setTag("Minion");
    auto& minion = o.addComponent<MinionScript>();
    minion.minionID = id;
    slot = engine::Ref<MinionScript>(minion);
    if (master) {
        minion.master = engine::Ref<PlayerManager>(master);
        minion.placement = master->minionCount;
        minion.state = MinionScript::kFollow;
        master->minions[static_cast<std::size_t>(master->minionCount++)] =
            engine::Ref<MinionScript>(minion);
        d.statics().minionMasters[static_cast<std::size_t>(id)] = master->viewId();
    }
    return minion;
}

// Takes the spawned minions out of the match, for tests of fighters alone: minions roam the
// whole floor and would take locks and nudge walking fighters.
inline void withoutMinions(GameDevice& d) {
    for (auto& slot : d.statics().minions)
        if (MinionScript* minion = slot.get()) {
            minion->gameObject().setActive(false);
            d.device.destroy(minion->gameObject());
        }
}

inline int countNamed(GameDevice& d, const std::string& name) {
    int n = 0;
    for (engine::GameObject* o : d.device.rootObjects())
        if (o->name() == name && !o->isBeingDestroyed()) ++n;
    return n;
}

// A solo match that has started: the player's fighter and six bots, all owned here.
struct SoloMatch {
    MatchLab lab;
    GameDevice& device;
    bool started = false;

    explicit SoloMatch(const std::string& mode = "classic") : device(lab.add("Sam", 1, mode)) {
        lab.boot(device);
        started = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        lab.frames(2);
    }
    PlayerManager& human() { return *device.ownHuman(); }
    PlayerManager& bot(int k) { return *botsOf(device).at(static_cast<std::size_t>(k)); }
    GameManager& match() { return *device.match(); }
};

// Two humans on two devices and five bots of the first (the master).
struct DuoMatch {
    MatchLab lab;
    GameDevice& ann;
    GameDevice& ben;
    bool started = false;

    DuoMatch() : ann(lab.add("Ann", 2)), ben(lab.add("Ben", 2)) {
        lab.boot(ann);
        if (!lab.runUntil([&] { return ann.client().isInRoom(); })) return;
        lab.boot(ben);
        started = lab.runUntil([&] { return lab.allSeeSevenFighters(); });
        lab.frames(10);
    }
    int annId() { return ann.ownHuman()->viewId(); }
    int benId() { return ben.ownHuman()->viewId(); }
    // Each human as either device holds it.
    PlayerManager& annOn(GameDevice& d) { return *copyOn(d, annId()); }
    PlayerManager& benOn(GameDevice& d) { return *copyOn(d, benId()); }
};

}  // namespace game_testing
