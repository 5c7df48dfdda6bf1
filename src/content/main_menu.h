// The menu scene "MainMenu": every screen of the main menu with its controls, named for the driver,
// and the row prefab of the world lists.
#pragma once

namespace engine {
class Prefabs;
class World;
}  // namespace engine

namespace content {

void registerMenuPrefabs(engine::Prefabs& prefabs);
void buildMainMenu(engine::World& world);

}  // namespace content
