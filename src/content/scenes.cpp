// Scene builders of the game.
#include "content/scenes.h"

#include "content/big_map.h"
#include "content/effect_prefabs.h"
#include "content/hud_canvas.h"
#include "content/inventory_screen.h"
#include "content/layers.h"
#include "content/loot.h"
#include "content/main_menu.h"
#include "content/player_prefab.h"
#include "content/players_menu.h"
#include "content/terrain/island.h"
#include "content/zombie_prefabs.h"
#include "data/game_settings.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/prefabs.h"
#include "engine/scenes.h"
#include "engine/world.h"

namespace content {

// Connects the game's content to a device: it names the collision and drawing layers, then
// registers scene builders and prefabs by name. Nothing is built here, since the device receives
// functions to call when a scene or prefab is wanted. The layer constants serve as indices, so the
// names have to be set on the same device that uses them.
void nameLayers(engine::Layers& layers) {
    layers.setName(kLayerTerrain, "Terrain");
    layers.setName(kLayerStatic, "Static");
    layers.setName(kLayerPlayer, "Player");
    layers.setName(kLayerZombie, "Zombie");
    layers.setName(kLayerItem, "Item");
    layers.setName(kLayerPlayerWear, "PlayerWear");
}

void registerScenes(engine::Device& device, const SceneOptions& options) {
    nameLayers(device.layers());
    device.scenes().add("MainMenu", buildMainMenu);
    registerPlayerPrefabs(device.prefabs());
    registerHudPrefabs(device.prefabs());
    registerPlayersMenuPrefabs(device.prefabs());
    registerInventoryPrefabs(device.prefabs());
    registerMenuPrefabs(device.prefabs());
    registerZombiePrefabs(device.prefabs());
    registerEffectPrefabs(device.prefabs());
    registerItemModelPrefabs(device.prefabs());
    // An empty path selects the default island file. The choice is made once, at registration.
    const std::filesystem::path bigMapFile = options.bigMapFile.empty() ? islandSceneFile() : options.bigMapFile;
    // The path is captured by value because the builder can run long after this call, when
    // `options`, possibly a temporary default argument, is gone.
    device.scenes().add("BigMap1", [bigMapFile](engine::World& world) { buildBigMap(world, bigMapFile); });
}

}  // namespace content
