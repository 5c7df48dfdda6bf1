// Scene builders of the game.
#include "content/scenes.h"

#include "content/layers.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/scenes.h"
#include "engine/world.h"

namespace content {

void nameLayers(engine::Layers& layers) {
    layers.setName(kLayerTerrain, "Terrain");
    layers.setName(kLayerStatic, "Static");
    layers.setName(kLayerPlayer, "Player");
    layers.setName(kLayerZombie, "Zombie");
    layers.setName(kLayerItem, "Item");
    layers.setName(kLayerPlayerWear, "PlayerWear");
}

namespace {

// The menu scene: for now only its root, under which the menu's screens will hang.
void buildMainMenu(engine::World& world) { world.createObject("MainMenu"); }

}  // namespace

void registerScenes(engine::Device& device) {
    nameLayers(device.layers());
    device.scenes().add("MainMenu", buildMainMenu);
}

}  // namespace content
