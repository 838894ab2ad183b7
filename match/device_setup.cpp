/*
 * Assembles a device for the game. setUpGameDevice adds the network system, then the interface,
 * physics, navigation, animation, audio and drawing layers, then the game's own component types,
 * and last the services such as leaderboards, ads and push messages. The network system has to be
 * there first because its RPC table is handed to the fighter and launcher registrations. The
 * leaderboards get at the client and the settings store through callbacks that look them up when
 * called. gameClientSettings stands apart and only fills in what a client connects with.
 */
#include "match/device_setup.hpp"

#include "ads/stand_in_ads.hpp"
#include "anim/animation_system.hpp"
#include "arena/arena_registration.hpp"
#include "arena/minion_script.hpp"
#include "arena/minion_spawner.hpp"
#include "audio/registration.hpp"
#include "fighters/player_manager.hpp"
#include "frontend/auto_quality.hpp"
#include "frontend/frontend_registration.hpp"
#include "frontend/leaderboard_screen.hpp"
#include "frontend/music_controller.hpp"
#include "frontend/quality_control.hpp"
#include "frontend/quality_levels.hpp"
#include "frontend/sound_bank.hpp"
#include "frontend/sound_controller.hpp"
#include "game_services/room_leaderboards.hpp"
#include "game_services/stored_leaderboards.hpp"
#include "match/game_manager.hpp"
#include "match/launcher.hpp"
#include "match/leaderboard_config.hpp"
#include "match/loader_anime.hpp"
#include "match/loading.hpp"
#include "match/match_watch.hpp"
#include "match/menu_play.hpp"
#include "match/minion_masters_sync.hpp"
#include "match/player_name_input_field.hpp"
#include "match/player_ui.hpp"
#include "match/prefs.hpp"
#include "match/reconnect_notice.hpp"
#include "match/score_manager.hpp"
#include "match/splash_script.hpp"
#include "match/target_indicator.hpp"
#include "match/ui_theme.hpp"
#include "nav/navigation_system.hpp"
#include "netsync/network_system.hpp"
#include "physics_scene/physics_system.hpp"
#include "push/local_push.hpp"
#include "render/camera_system.hpp"
#include "render/rendering.hpp"
#include "services/services_registration.hpp"
#include "ui/registration.hpp"

namespace {
// Gives the registry the game's own component types; the engine layers' types are not listed here.
// A component type added to the game needs its registration in this list or in one of the
// functions it calls.
void registerGameTypes(engine::Registry& registry) {
    registerFighter(registry);
    registerArenaObjects(registry);
    registerGameManager(registry);
    registerLoading(registry);
    registerSplash(registry);
    registerLoaderAnime(registry);
    registerMusicController(registry);
    registerSoundController(registry);
    registerScoreManager(registry);
    registerPlayerUI(registry);
    registerUiTheme(registry);
    registerTargetIndicator(registry);
    registerPlayerNameInputField(registry);
    registerFrontEnd(registry);
    // Registered by name alone, with no fields or methods for data to set or call.
    registry.add<MinionMastersSync>("MinionMastersSync");
    registerMinion(registry);
    registerMinionSpawner(registry);
    registerAutoQuality(registry);
    registerQualityControl(registry);
    registerLeaderboardScreen(registry);
    registerServices(registry);
}

// The leaderboards are the room server's, shared by its players, over the ones the device
// keeps in its own settings store.
void installLeaderboards(engine::Device& device) {
    // The callback asks for the store at each call instead of keeping a reference to it. It
    // captures the device by reference, so the leaderboards must not outlive the device.
    auto local = std::make_shared<game_services::StoredLeaderboards>(
        [&device]() -> store::SettingsStore& { return prefs(device); }, device.logger());
    // The boards and the sign-in result have to be set while local is still held here, since the
    // install below moves it into the room leaderboards.
    for (const auto& board : leaderboardConfig(device).boards) local->addBoard(board.id);
    // No platform account behind this device: sign-in fails and the menu offers a generated
    // name.
    local->setSignInResult({.succeeds = false, .userName = {}});
    game_services::install(device, std::make_unique<game_services::RoomLeaderboards>(
                                       std::move(local),
                                       [&device]() -> net::Client* {
                                           auto* net = device.findSystem<netsync::NetworkSystem>();
                                           // Null tells the room leaderboards that there is no
                                           // client. In setUpGameDevice the network system is
                                           // added well before this callback is installed.
                                           return net != nullptr ? &net->client() : nullptr;
                                       },
                                       device.logger()));
}

// The largest agents in play, the fighters' and the owned minions', are 0.4 in radius, and the
// crowd allows exactly that. Detour's grid of neighbours has cells three times the crowd's
// largest radius, and cells sized to the agents in play hold fewer of a dense group's minions
// for each search.
nav::NavigationSettings gameNavigation() {
    constexpr float kLargestAgentRadius = 0.4f;
    nav::NavigationSettings settings;
    // By the rule above the neighbour cells come out at 3 x 0.4 = 1.2 wide. An agent type with a
    // larger radius needs this constant raised with it.
    settings.crowd.maxAgentRadius = kLargestAgentRadius;
    return settings;
}
}  // namespace

void setUpGameDevice(engine::Device& device, net::ClientDependencies network) {
    netsync::registerNetsync(device.registry());
    // The dependencies are moved into the system here, so network must not be read after this
    // line; net stays in use for its RPC table.
    auto& net = device.addSystem<netsync::NetworkSystem>(device, std::move(network));
    registerFighterRpcs(net.rpcs());
    registerLauncher(device.registry(), net.rpcs());
    ui::installUi(device);
    physics::installPhysics(device);
    nav::installNavigation(device, gameNavigation());
    anim::installAnimation(device);
    audio::installAudio(device);
    installSoundBank(device);
    render::installCameras(device);
    render::installRendering(device);
    installQualityLevels(device);
    registerGameTypes(device.registry());
    installLeaderboards(device);
    ads::installStandInAds(device, {});
    // The device's push service takes ownership of this object; it delivers through the device
    // itself and shares its logger.
    push::install(device, std::make_unique<push::LocalPush>(device.logger()));
    installMatchWatch(device);
    installReconnectNotice(device);
}

net::ClientSettings gameClientSettings(std::string serverAddress) {
    net::ClientSettings settings;
    settings.serverAddress = std::move(serverAddress);
    // The Hello messages in the seed writers under fuzz/ spell out the same id and version, so a
    // change here should be made there too.
    settings.appId = "brawl";
    settings.gameVersion = "1.1";
    return settings;
}
