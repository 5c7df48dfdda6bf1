// The game scene "BigMap1": the island Korvalis with its spawn points, the managers of the player's
// life (saving and spawning, the room, the effect pools, the clock) and the heads-up display.
#pragma once

#include <filesystem>

namespace engine {
class World;
}

namespace content {

// The start kit's items, by id, in the order they are given.
inline constexpr const char* kStarterKit[] = {"water_bottle", "canned_beans", "bandage", "kitchen_knife"};

// Builds the scene into `world`. The island comes from the scene file and its towns, roads, nature
// and anchors from the places file beside it; a spawn point stands at each spawn anchor (without
// any, at the centre of each flat; at the island's centre when it has none).
// A scene file that cannot be read is logged and the scene is built without its island.
void buildBigMap(engine::World& world, const std::filesystem::path& sceneFile);

}  // namespace content
