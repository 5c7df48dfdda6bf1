// The zombie prefabs (a regular and a tall zombie, made over the network by their zones) and the
// game scene's zombie zones with their manager.
#pragma once

namespace engine {
class Prefabs;
class World;
}  // namespace engine

namespace content {

inline constexpr const char* kRegularZombiePrefab = "pref_zombie";
inline constexpr const char* kTallZombiePrefab = "pref_tallZombie";

// Registers both zombie prefabs; every device registers them alike.
void registerZombiePrefabs(engine::Prefabs& prefabs);
// The scene's zones at the island's zombie anchors ("Anchors/Zombies"), in the order every device
// numbers them, then their manager. A scene without those anchors gets two empty zones at the
// middle (0: regular zombies, 1: tall ones) that fill nothing by themselves.
void buildZombieZones(engine::World& world);

}  // namespace content
