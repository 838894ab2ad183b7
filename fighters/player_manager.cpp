/*
 * Runs a fighter's life on one device: start-up, frame steps, the streamed record, and what
 * happens when the fighter dies, the clock runs out or the object goes. A copy owned here starts
 * at once, while a copy owned elsewhere starts when onDeserialize has applied a whole record;
 * update and lateUpdate do nothing before that. A frame takes the shared steps first and then the
 * bot or the human steps, and the clock, death and input parts of the human steps need ownership
 * as well. The fighters meet in the score board and GameManager tables, which are keyed by
 * Nickname, so the name must be settled before those tables are written.
 */
#include "fighters/player_manager.hpp"

#include <limits>

#include "anim/animator.hpp"
#include "arena/minion_script.hpp"
#include "engine/device.hpp"
#include "engine/instance_slot.hpp"
#include "fighters/fight_ledger.hpp"
#include "fighters/fight_registration.hpp"
#include "fighters/fight_rules.hpp"
#include "fighters/match_clock.hpp"
#include "match/game_manager.hpp"
#include "match/game_modes.hpp"
#include "match/match_record.hpp"
#include "match/prefs.hpp"
#include "match/score_manager.hpp"
#include "match/settings_keys.hpp"
#include "match/statics.hpp"
#include "match/ui_text.hpp"
#include "netsync/network_system.hpp"
#include "netsync/network_view.hpp"
#include "render/skeleton_renderer.hpp"

namespace {
// Null when the device has no network system, so callers must test the result before they use the
// client.
netsync::NetworkSystem* network(engine::Device& device) {
    return device.findSystem<netsync::NetworkSystem>();
}
}  // namespace

// The slot belongs to the device passed in, not to the class.
PlayerManager* PlayerManager::instance(engine::Device& device) {
    return engine::InstanceSlot<PlayerManager>::get(device);
}
void PlayerManager::setInstance(engine::Device& device, PlayerManager* fighter) {
    engine::InstanceSlot<PlayerManager>::set(device, fighter);
}

// Every minion asks its master for these each frame: the view is found once and kept.
netsync::NetworkView* PlayerManager::view() const {
    // A kept view that has since been detached is dropped and looked up again. A failed lookup is
    // stored as an empty reference, so the next call simply tries once more.
    if (netsync::NetworkView* v = view_.get(); v && !v->isDetached()) return v;
    netsync::NetworkView* v = getComponent<netsync::NetworkView>();
    view_ = engine::Ref<netsync::NetworkView>(v);
    return v;
}
int PlayerManager::viewId() const {
    auto* v = view();
    return v ? v->viewId() : 0;
}
bool PlayerManager::isMine() const {
    auto* v = view();
    // A fighter without a view counts as not owned here, so start() makes it wait for a record
    // too.
    return v && v->isMine();
}
// Asked for many times a frame by every concern of the fighter: found once and kept.
anim::Animator* PlayerManager::animator() const {
    if (anim::Animator* a = animator_.get()) return a;
    anim::Animator* a = getComponentInChildren<anim::Animator>(true);
    animator_ = engine::Ref<anim::Animator>(a);
    return a;
}

// The body's first three material slots (skin, shirt, trousers) take the fighter's colour;
// the shoes keep theirs.
void PlayerManager::setSkinMaterial(const std::string& material) {
    // The name is stored before the body is looked up, so it is kept even when there is no
    // renderer to colour yet.
    skinMaterial = material;
    engine::GameObject* body = skin.get();
    auto* figure = body != nullptr ? body->getComponent<render::SkeletonRenderer>() : nullptr;
    if (figure == nullptr) return;
    figure->material = material;
    figure->shirtMaterial = material;
    figure->trousersMaterial = material;
}

// ---- start-up

void PlayerManager::start() {
    // A copy owned elsewhere learns isBot from its first record; its start-up waits for it,
    // so that a bot's copy never runs the player start-up.
    if (!isMine() && !recordReceived_) {
        // onDeserialize sees this flag and runs the start-up after its first whole record. If that
        // record came before start(), recordReceived_ is already set and this branch is skipped.
        startUpPending_ = true;
        return;
    }
    runStartUp();
}

void PlayerManager::runStartUp() {
    // Cleared first, so that later records do not run the start-up a second time.
    startUpPending_ = false;
    startedUp_ = true;
    FightLedger::of(device()).enterScene(gameObject().sceneId());
    const GameModeRules& mode = gameModeRules(Statics::of(device()));
    GameManager* gm = GameManager::Instance(device());
    // A mode with no clock gets the largest float as its time. Taking a frame's fraction of a
    // second from so large a float leaves it unchanged, so runMatchClock never reaches zero and
    // the match does not end by time.
    if (mode.clockSeconds <= 0.0f) {
        gameTimer = std::numeric_limits<float>::max();
        if (gm && gm->timePanel) gm->timePanel->setActive(false);
    } else {
        gameTimer = mode.clockSeconds;
    }
    moveSpeed = mode.walkingSpeed;
    // Must come before the branch below: it sets the base health and makes the HUD, to which
    // playerStartUp then gives a name.
    sharedStartUp();
    if (isBot)
        botStartUp();
    else
        playerStartUp();
    refreshStayHearing(isMine());
}

void PlayerManager::sharedStartUp() {
    Statics& statics = Statics::of(device());
    const GameModeRules& mode = gameModeRules(statics);
    statics.baseHealth = mode.baseHealth;
    Health = maxHealth = static_cast<float>(statics.baseHealth);
    // Fighters in different rooms get different layers: room 0 takes the first fighter layer and
    // room 2 the one two above it.
    setCollisionLayer(roomIndex + fight::kFirstFighterLayer);
    bodySetUp();
    // The field starts at the origin; without this line the fighter's first move target would be
    // there instead of where it stands.
    targetMovePos = transform().position();
    makeHud(mode.hud == HudTemplate::Arena ? playerUiPrefabArena : playerUiPrefab);
    statics.listem[viewId()] = engine::Ref<engine::GameObject>(gameObject());
    // The timer counts up from here with the frame time, so a wait of less than seven seconds
    // measured on it has already passed at the start.
    actionTimer = 7.0f;
    // A room outside the list leaves captureEffect as it was: with four effects, rooms 0 to 3 are
    // served and room 4 or a negative room is not.
    if (GameManager* gm = GameManager::Instance(device());
        gm && roomIndex >= 0 && roomIndex < static_cast<int>(gm->captureEffects.size()))
        captureEffect = gm->captureEffects[static_cast<std::size_t>(roomIndex)];
    enableAgent(true);
}

void PlayerManager::makeHud(const engine::TemplateRef& which) {
    // Without a template the fighter carries on with no new HUD, and ui keeps its earlier value.
    if (which.empty()) {
        device().log().warn(
            "<Color=Red><b>Missing</b></Color> PlayerUiPrefab reference on player Prefab.");
        return;
    }
    engine::GameObject* hud = device().instantiate(which.name);
    ui = engine::Ref<engine::GameObject>(hud);
    // The HUD learns which fighter it shows through a message sent by name, and a result of 0
    // means that nothing on it took the message. The HUD is kept in ui even then.
    if (hud && hud->sendMessage("SetTarget", engine::Ref<engine::GameObject>(gameObject())) == 0)
        device().log().error("SendMessage SetTarget has no receiver on '{}'", hud->name());
}

// Every part of the fighter shares one layer, on which collisions are off, so a fighter's
// parts never collide with each other.
void PlayerManager::setCollisionLayer(int layer) {
    gameObject().setLayer(layer);
    if (auto* r = ragdoll.get())
        r->forEachInSubtree([layer](engine::GameObject& o) { o.setLayer(layer); });
    // The skin's siblings are reached through its parent, one level deep; unlike the ragdoll's
    // subtree, objects further down keep their layer.
    if (auto* s = skin.get())
        if (auto* parent = s->transform().parent()) {
            parent->gameObject().setLayer(layer);
            for (auto* child : parent->children()) child->gameObject().setLayer(layer);
        }
}

void PlayerManager::playerStartUp() {
    GameManager* gm = GameManager::Instance(device());
    // As long as the preference key is absent the panel is hidden here, and the tutorialDelay call
    // queued at the end of this method comes 0.3 seconds later to open it.
    if (gm && !prefs(device()).hasKey(settings_keys::kFirstMatchTutorialShown) && gm->tutorial)
        gm->tutorial->setActive(false);
    locations.clear();
    if (auto* anchors = transform().find("Locations"))
        for (auto* child : anchors->children()) locations.emplace_back(&child->gameObject());
    // Guarded by ownership, so that another member's copy starting later does not take the slot
    // from the local player.
    if (isMine()) setInstance(device(), this);
    // Must precede the board, kills and playerName writes below, which all use Nickname.
    Nickname = ownerNickname();
    setHudName(Nickname);
    if (auto* board = Statics::of(device()).scoreManager.get())
        board->colorList[Nickname] = skinColour();
    if (gm) {
        gm->kills[Nickname] = kills;
        if (isMine()) gm->playerName = Nickname;
    }
    // playerFrameSteps turns this into one count on the match manager, and the owner streams it to
    // the other copies.
    isReady = true;
    // Another member's copy wears the outfit its owner streams, not this device's choice.
    if (isMine()) selectedModelPrefab = Statics::of(device()).selectedModelPrefab;
    // The escape slider is the local player's: a copy of another member's fighter leaves it
    // alone. Hidden, it can no longer be found by path, so a copy starting first (its owner's
    // record can come before this device's own fighter starts) would keep it from its player.
    if (isMine()) {
        saveTap =
            engine::Ref<engine::GameObject>(device().find("/Canvas/CanvasPivot/SaveTap/Slider"));
        if (auto* slider = saveTap.get())
            if (auto* parent = slider->transform().parent()) parent->gameObject().setActive(false);
    }
    invoke("tutorialDelay", 0.3f);
}

// The owner's network nickname; another member's fighter that carries the local player's
// nickname is shown with a leading blank.
std::string PlayerManager::ownerNickname() const {
    auto* n = network(device());
    if (!n) return Nickname;
    // The owner is matched by actor number, since nicknames need not be unique. If no listed
    // player has that number, the name stays empty.
    const net::ActorNumber owner = n->client().ownerOf(viewId());
    std::string name;
    for (const auto& p : n->client().players())
        if (p.actor == owner) name = p.nickname;
    // Keeps the two apart in the tables keyed by name: if both players are called Ana, this device
    // holds its own fighter as "Ana" and the other as " Ana", and their scores, colours and kills
    // do not overwrite each other.
    if (!isMine() && name == n->client().nickname()) name = " " + name;
    return name;
}

void PlayerManager::onEnable() {
    // The handler captures this fighter, so onDisable must remove it by the kept id; otherwise a
    // later scene load would call into a fighter that is disabled or gone.
    sceneLoadedHandler_ =
        device().scenes().onSceneLoaded([this](const std::string&) { onSceneLoaded(); });
}

void PlayerManager::onDisable() {
    device().scenes().removeSceneLoaded(sceneLoadedHandler_);
}

void PlayerManager::onSceneLoaded() {
    // With no ground within 5 units below, the fighter is put back above the middle of the scene
    // instead of falling out of it.
    if (!groundBelow(5.0f)) transform().setPosition({0.0f, 5.0f, 0.0f});
    makeHud(playerUiPrefab);
}

// ---- frames

void PlayerManager::update() {
    // Until the start-up has run, isBot may still hold its default, and a bot's copy would take
    // the human steps.
    if (!startedUp_) return;
    sharedFrameSteps();
    if (isBot)
        botFrameSteps();
    else
        playerFrameSteps();
}

void PlayerManager::lateUpdate() {
    if (!startedUp_) return;
    carryLateSteps();
    if (!isBot) playerLateSteps();
}

void PlayerManager::sharedFrameSteps() {
    // Refreshed only while a target is locked; after the lock ends the distance keeps its last
    // value, so test the lock before relying on it.
    if (auto* target = lockedPlayer.get())
        targetPlayerDistance =
            glm::distance(transform().position(), target->transform().position());
    if (auto* minion = locked.get())
        targetMinionDistance =
            glm::distance(transform().position(), minion->transform().position());
    // An index of -1 holds the fitting back until a real one is set. modelSpawned then makes it a
    // single event, so a later change of index does not refit the fighter here.
    if (!modelSpawned && selectedModelPrefab != -1) {
        fitOutfit();
        modelSpawned = true;
    }
    agentFollowsThrowState();
    if (auto* board = Statics::of(device()).scoreManager.get()) {
        // An entry of -1 marks a fighter that has been destroyed, and it must stay. An entry of 12
        // with 15 minions now becomes 15, while an entry of -1 is left alone.
        auto entry = board->scoreList.find(Nickname);
        if (entry == board->scoreList.end())
            board->scoreList[Nickname] = minionCount;
        else if (entry->second != -1)
            entry->second = minionCount;
    }
    const float dt = device().time().deltaTime;
    actionTimer += dt;
    attackTimer += dt;
    // Fires when the count reaches 2 and starts it again from 0, so a run of four counted one at a
    // time pops twice.
    if (comboCount > 1) {
        comboCount = 0;
        textPop("COMBO");
    }
    // Despite its name this call acts on this device alone; the copies elsewhere make the same
    // check for themselves.
    if (carrierVanished()) releaseRPC();
    // Repeated each frame, so an attack begun just before a grab cannot keep playing while the
    // fighter carries or is carried.
    if (beingCarried || holdingPlayer != 0)
        if (auto* a = animator()) a->setBool("attack", false);
    growthSteps();
    minionTallyStep();
    if (auto* s = shadow.get()) s->setActive(!beingCarried && !onAir);
}

// The carrier of a carried fighter is gone. Where another device owns this fighter its
// streamed beingCarried may arrive before the "carried" RPC (or linger after a throw), so only
// a carrier that existed here and vanished counts; the owner's own flag is always true.
bool PlayerManager::carrierVanished() const {
    if (!beingCarried) return false;
    return carriedBy.isGone() || (isMine() && !carriedBy);
}

// Device-wide effects (clock, HUD, death, input) act only for the fighter this device owns;
// readiness is counted for every human copy.
void PlayerManager::playerFrameSteps() {
    GameManager* gm = GameManager::Instance(device());
    const bool own = isMine();
    if (own && gm && gm->minionsInstantiated) runMatchClock();
    if (own && gm) setLabel(gm->killText.get(), std::to_string(killCount));
    // deathSequence destroys the objects tagged as players, so the remaining steps are skipped
    // instead of acting on a fighter that is going away.
    if (own && Health <= 0.0f) {
        deathSequence();
        return;
    }
    // The bar opens below 40 percent health or while a fighter is locked: 3.9 of 10 opens it, and
    // exactly 4 of 10 does not.
    if (own && gm)
        if (auto* bar = gm->healthBarAnimator.get())
            bar->setBool("isOpen", Health / maxHealth < 0.4f || static_cast<bool>(lockedPlayer));
    if (own) decayEscapeSlider();
    // isReady stays true and is streamed again and again, so isReadySent is what keeps this copy
    // from being counted twice.
    if (isReady && !isReadySent) {
        isReadySent = true;
        if (gm) ++gm->readyCount;
    }
    if (attackTimer > fight::kAttackLength)
        if (auto* a = animator()) a->setBool("attack", false);
    if (own) {
        controlSteps();
        carryScheduling();
    }
}

void PlayerManager::runMatchClock() {
    const float dt = device().time().deltaTime;
    timeTick += dt;
    gameTimer -= dt;
    engine::GameObject* timeLabel = clockLabel();
    anim::Animator* panel = nullptr;
    // The animator sits on the label's parent. If either is absent the pulses are skipped, but the
    // time still runs and can end the match.
    if (timeLabel && timeLabel->transform().parent())
        panel = timeLabel->transform().parent()->gameObject().getComponent<anim::Animator>();
    switch (match_clock::pulse(gameTimer, timeTick)) {
        case match_clock::Pulse::Open:
            if (panel) panel->setTrigger("open");
            break;
        case match_clock::Pulse::HoldOpen:
            if (panel) {
                panel->setBool("stay", true);
                panel->setTrigger("open");
            }
            break;
        case match_clock::Pulse::None:
            break;
    }
    // The text is refreshed before the check for the end, so clockText already holds the final
    // time when endGame runs.
    clockText = match_clock::label(gameTimer);
    setLabel(timeLabel, clockText);
    if (gameTimer <= 0.0f) endGame();
}

void PlayerManager::playerLateSteps() {
    // The health bar, camera and facing steps follow this device's own player; copies of other
    // members' fighters must not move them.
    if (!isMine()) return;
    resizeHealthBar();
    cameraLateSteps();
    faceTargetLateStep();
}

void PlayerManager::deathSequence() {
    recordKnockOut(device());  // before the fighters it shows are destroyed
    for (auto* o : device().findGameObjectsWithTag("Minion")) device().destroy(*o);
    for (auto* o : device().findGameObjectsWithTag("Player")) device().destroy(*o);
    if (GameManager* gm = GameManager::Instance(device())) {
        if (gm->deathUI) gm->deathUI->setActive(true);
        gm->deathDelay();
    }
    playDeathTune();
    hapticPulse(device(), engine::HapticType::Warning);
}

void PlayerManager::endGame() {
    stopMusicAndPlayEnd();
    hapticPulse(device(), engine::HapticType::Warning);
    for (auto* o : device().findGameObjectsWithTag("Minion")) device().destroy(*o);
    // The scores must be shown and the match recorded before destroyAll, because a fighter
    // destroyed with no death screen showing sets its own score entry to -1 in onDestroy.
    if (auto* board = Statics::of(device()).scoreManager.get()) board->showScores();
    recordMatchEnd(device());
    if (auto* n = network(device())) n->client().destroyAll();
}

void PlayerManager::onDestroy() {
    // Taken while the fighter's fields can still be read.
    FightLedger::of(device()).keep(*this);
    GameManager* gm = GameManager::Instance(device());
    // While the death screen shows, the board keeps the last counts. Otherwise the entry becomes
    // -1, which sharedFrameSteps then refuses to overwrite.
    if (gm && !(gm->deathUI && gm->deathUI->activeSelf()))
        if (auto* board = Statics::of(device()).scoreManager.get()) board->scoreList[Nickname] = -1;
}

// ---- the streamed record

void PlayerManager::onSerialize(net::StreamWriter& out) {
    // The order and types here are the record's format: onDeserialize reads the same eight values
    // in the same order, so a change to one needs the same change to the other. Integers go out as
    // 32 bits whatever the size of int.
    out.write(Health);
    out.write(maxHealth);
    out.write(beingCarried);
    out.write(std::int32_t{holdingPlayer});
    out.write(isReady);
    out.write(std::int32_t{minionCount});
    out.write(isBot);
    out.write(std::int32_t{selectedModelPrefab});
}

// A record is applied whole or not at all.
void PlayerManager::onDeserialize(net::StreamReader& in) {
    // Values are read into locals first; the chain of reads stops at the first failure and returns
    // before a field has been touched.
    float health = 0, maxH = 0;
    bool carried = false, ready = false, bot = false;
    std::int32_t holding = 0, count = 0, outfit = 0;
    if (!(in.read(health) && in.read(maxH) && in.read(carried) && in.read(holding) &&
          in.read(ready) && in.read(count) && in.read(bot) && in.read(outfit)))
        return;
    Health = health;
    maxHealth = maxH;
    const double now = device().time().time;
    // The carry RPCs change these two fields on this device as well, so the streamed value is
    // weighed against the local one and the time instead of simply replacing it.
    beingCarried = carriedGuard_.settle(beingCarried, carried, now);
    holdingPlayer = holdingGuard_.settle(holdingPlayer, int{holding}, now);
    isReady = ready;
    minionCount = count;
    isBot = bot;
    selectedModelPrefab = outfit;
    recordReceived_ = true;
    // Must follow the assignments above: the start-up chooses its branch by isBot, which has only
    // now arrived from the owner.
    if (startUpPending_) runStartUp();
    refreshStayHearing(isMine());
}

void PlayerManager::onOwnershipChanged(bool nowMine) {
    // A bot that passes to this device needs its agent running here to walk; a human fighter's
    // agent is left as it is.
    if (nowMine && isBot) enableAgent(true);
    refreshStayHearing(nowMine);
}

// The strings are the names that data and delayed calls use: invoke("tutorialDelay") depends on
// the entry of that name, so renaming a method means changing its entry and its callers together.
void registerFighter(engine::Registry& registry) {
    registry.add<PlayerManager>("PlayerManager")
        .field("camOffset", &PlayerManager::camOffset)
        .field("skin", &PlayerManager::skin)
        .field("skinMaterial", &PlayerManager::skinMaterial)
        .field("ragdoll", &PlayerManager::ragdoll)
        .field("rightHand", &PlayerManager::rightHand)
        .field("headPos", &PlayerManager::headPos)
        .field("spineBone", &PlayerManager::spineBone)
        .field("stunEffect", &PlayerManager::stunEffect)
        .field("shadow", &PlayerManager::shadow)
        .field("hitEffect", &PlayerManager::hitEffect)
        .field("guide", &PlayerManager::guide)
        .field("killPop", &PlayerManager::killPop)
        .field("playerUiPrefab", &PlayerManager::playerUiPrefab)
        .field("playerUiPrefabArena", &PlayerManager::playerUiPrefabArena)
        .method("textHeal", &PlayerManager::textHeal)
        .method("textBomb", &PlayerManager::textBomb)
        .method("tutorialDelay", &PlayerManager::tutorialDelay)
        .method("disablePop", &PlayerManager::disablePop)
        .method("captureAll", &PlayerManager::captureAll)
        .method("hitMinionM", &PlayerManager::hitMinionM)
        .method("release", &PlayerManager::release)
        .method("init", &PlayerManager::init)
        .method("botThrowDelay", &PlayerManager::botThrowDelay)
        .method("getUp", &PlayerManager::getUp)
        .method("botReleaseDelay", &PlayerManager::botReleaseDelay);
    registerFightParts(registry);
}

// The names travel between devices, so sender and receiver must agree on them. releaseRPC is not
// among them, since it is called directly as a local step, while textPop is both sent and called
// directly.
void registerFighterRpcs(netsync::RpcTable& rpcs) {
    rpcs.add<PlayerManager>("hitPlayerRPC", &PlayerManager::hitPlayerRPC);
    rpcs.add<PlayerManager>("carried", &PlayerManager::carried);
    rpcs.add<PlayerManager>("escaped", &PlayerManager::escaped);
    rpcs.add<PlayerManager>("openGift", &PlayerManager::openGift);
    rpcs.add<PlayerManager>("captureMinion", &PlayerManager::captureMinion);
    rpcs.add<PlayerManager>("setMinionTargetRPC", &PlayerManager::setMinionTargetRPC);
    rpcs.add<PlayerManager>("textPop", &PlayerManager::textPop);
    rpcs.add<PlayerManager>("killBot", &PlayerManager::killBot);
}
