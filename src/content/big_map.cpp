// The game scene "BigMap1": see big_map.h.
#include "content/big_map.h"

#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "content/effect_prefabs.h"
#include "content/held_items.h"
#include "content/hud_canvas.h"
#include "content/inventory_screen.h"
#include "content/layers.h"
#include "content/loot.h"
#include "content/island/places.h"
#include "content/scenery.h"
#include "content/terrain/island.h"
#include "content/zombie_prefabs.h"
#include "data/items/instance_ids_manager.h"
#include "data/offline_mode.h"
#include "data/items/items_database.h"
#include "data/save_load/save_ui.h"
#include "data/shared_statics.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/world.h"
#include "multiplayer/gameplay_ads_manager.h"
#include "multiplayer/server_manager.h"
#include "net/network_view.h"
#include "player/hud.h"
#include "player/desktop_input.h"
#include "player/save_load_manager.h"
#include "world/effects.h"
#include "world/environment_manager.h"
#include "world/spawn_points.h"

namespace content {

namespace {

// Scene view ids: the same on every device.
constexpr std::int32_t kSaveLoadView = 1;
// Must differ from kSaveLoadView, since both views live in this one scene.
constexpr std::int32_t kEnvironmentView = 2;

constexpr float kSpawnHeight = 0.2f;  // above the ground

// The two wide masks differ on purpose. The static one holds terrain and static objects alone, so
// a query with it passes through characters; the shooting one adds layer 0, zombies, players and
// items to the same base, so a shot can hit them.
void buildLayerMasks(engine::World& world) {
    auto& masks = world.createObject("LayerMasks").addComponent<LayerMasks>();
    const engine::LayerMask terrain = engine::LayerMask::of(kLayerTerrain);
    // The ground and what is built on it; not "Default", where other players' characters stand.
    const engine::LayerMask scenery = terrain | engine::LayerMask::of(kLayerStatic);
    masks.staticStuffMask_serialized = scenery;
    // Items lie on their own layer: the interaction ray finds them, and a swing at one hits it.
    masks.shootLayer_serialized = scenery | engine::LayerMask::of(0) | engine::LayerMask::of(kLayerZombie) |
                                  engine::LayerMask::of(kLayerPlayer) | engine::LayerMask::of(kLayerItem);
    masks._zombiesOnly = engine::LayerMask::of(kLayerZombie);
    masks._playersOnly = engine::LayerMask::of(kLayerPlayer);
    masks._terrainOnly = terrain;
}

// The island with its towns, roads and nature, and the spawn points: the places file's spawn
// anchors, or the centre of each town flat when it names none.
void buildIslandAndSpawnPoints(engine::World& world, const std::filesystem::path& sceneFile) {
    // buildIslandPlaces fills this even when it fails, and the terrain pointer tells how far it
    // got. Without terrain there is no island, and scenery and town flats are skipped; with
    // terrain but a failed status, the ground is still used. Either way the failure is logged and
    // the scene goes on being built.
    IslandPlaces island;
    if (engine::Status s = buildIslandPlaces(world, sceneFile, island); !s)
        engine::logError("\"BigMap1\" is built without " + std::string(island.terrain ? "its places: " : "its island: ") + s.error());
    if (island.terrain) addScenery(world, island.island, *island.terrain);
    std::vector<glm::vec3> places;
    for (const Anchor& anchor : island.anchors)
        if (anchor.kind == AnchorKind::Spawn) places.push_back(anchor.position);
    // A flat's centre is a point on the map, so its y becomes the world's z and the height comes
    // from the ground. A centre of (120, -40) on ground 6 m high gives (120, 6, -40), and the
    // spawn point then stands at 6.2.
    if (places.empty() && island.terrain)
        for (const IslandFlat& flat : island.island.flats)
            places.push_back({flat.center.x, island.groundHeight(flat.center.x, flat.center.y), flat.center.y});
    // The last resort is the world's origin, so there is at least one spawn point even when the
    // island could not be built.
    if (places.empty()) places.push_back(glm::vec3(0.0f));

    engine::GameObject& spawnPoints = world.createObject("SpawnPoints");
    for (glm::vec3 place : places)
        world.createObject("SpawnPoint", &spawnPoints).transform().setPosition(place + glm::vec3(0.0f, kSpawnHeight, 0.0f));
    // Added last, when all the child points exist and stand in their places, so that whatever it
    // reads of them is complete.
    spawnPoints.addComponent<SpawnPoints>();
}

void buildEffects(engine::World& world) {
    setUpEffectPools(world.createObject("ParticleManager").addComponent<ParticleManager>());

    engine::GameObject& environment = world.createObject("Environment");
    // The view goes on with its fixed id before the manager, so the manager never sits on this
    // object without it. The GameManager object below keeps the same order.
    environment.addComponent<net::NetworkView>().setViewId(kEnvironmentView);
    environment.addComponent<EnvironmentManager>();
}

// The keeper of player data with its scene view, the room, and the advertisement perks.
void buildManagers(engine::World& world, const HudControls& hud) {
    // SaveUI and SaveLoadManager share this one object and its network view. The buttons and texts
    // they are given belong to the HUD canvas, which therefore has to be built already.
    engine::GameObject& game = world.createObject("GameManager");
    game.addComponent<net::NetworkView>().setViewId(kSaveLoadView);
    auto& saveUI = game.addComponent<SaveUI>();
    saveUI.saveButton = hud.save.button;
    saveUI.saveButtonText = hud.save.text;
    saveUI.leaveButton = hud.leave.button;
    saveUI.leaveButtonText = hud.leave.text;
    auto& keeper = game.addComponent<SaveLoadManager>();
    keeper.spawnButton = hud.spawn.button;
    keeper.spawnText = hud.spawn.text;

    world.createObject("ServerManager").addComponent<ServerManager>();
    world.createObject("OfflineMode").addComponent<OfflineMode>();
    // The handlers look up their manager at the moment of the click instead of keeping a reference
    // from build time. If there is no such manager then, the click does nothing.
    hud.spawn.button->onClick.addBound([] {
        if (ServerManager* room = ServerManager::instance->get()) room->spawnPlayer();
    });
    hud.save.button->onClick.addBound([] {
        if (SaveLoadManager* saving = SaveLoadManager::instance->get()) saving->savePlayerData();
    });
    hud.leave.button->onClick.addBound([] {
        if (ServerManager* room = ServerManager::instance->get()) room->requestLeaveServer();
    });

    auto& ads = world.createObject("GameplayAdsManager").addComponent<GameplayAdsManager>();
    // The kit holds definitions: the catalogue must be there while the scene is built.
    if (itemsDatabase::allItems->empty()) itemsDatabase::loadItems();
    // An id that the catalogue does not know is left out, so the kit can be shorter than the list;
    // the order of the rest is kept.
    for (const char* id : kStarterKit)
        if (auto definition = itemsDatabase::getItemById(id)) ads.starterKit.push_back(definition);
}

}  // namespace

// Each step adds its objects to the same world, and the HUD controls are the one result handed
// from step to step, so buildHudCanvas must run before buildManagers. The scene file matters to
// the island step alone. No status is returned: a scene file that cannot be used shows up as a log
// line and a barer island, not as a failed build.
void buildBigMap(engine::World& world, const std::filesystem::path& sceneFile) {
    buildLayerMasks(world);
    world.createObject("CustomEventsHandler").addComponent<CustomEventsHandler>();
    world.createObject("DesktopInput").addComponent<DesktopInput>();
    world.createObject("ItemsDatabase").addComponent<itemsDatabase>();
    world.createObject("InstanceIdsManager").addComponent<InstanceIdsManager>();
    buildIslandAndSpawnPoints(world, sceneFile);
    buildEffects(world);
    buildSurfaces(world);
    buildZombieZones(world);
    buildLoot(world);
    const HudControls hud = buildHudCanvas(world);
    buildGameplaySounds(world);
    buildInventoryScreen(world);
    buildManagers(world, hud);
}

}  // namespace content
