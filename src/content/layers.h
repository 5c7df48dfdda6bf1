// The game's physics layers: numbers and names, named on every device when it starts.
#pragma once

#include "engine/layers.h"

namespace content {

// Layer numbers are scene data; every device must name them alike.
enum GameLayer : int {
    kLayerTerrain = 8,
    kLayerStatic = 9,   // static scenery: buildings, rocks, props
    kLayerPlayer = 10,
    kLayerZombie = 11,
    kLayerItem = 12,
    kLayerPlayerWear = 13,
};

// Names the game's layers in the device's table ("Terrain", "Static", "Player", "Zombie", "Item",
// "PlayerWear").
void nameLayers(engine::Layers& layers);

}  // namespace content
