// The island Korvalis as a place: the terrain levelled under every building, the towns on its flats
// (buildings with their rooms and furniture, props, fences), the roads along the scene's road
// points and the paths, the nature scatter, the named anchors, and the navigation mesh over it all.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "content/island/buildings.h"
#include "content/island/layout.h"
#include "content/terrain/island.h"
#include "engine/status.h"

namespace engine {
class GameObject;
class Heightfield;
class World;
}  // namespace engine

namespace content {

// A named place for later work, on the ground (or a building's floor) where it stands.
struct Anchor {
    std::string name;
    AnchorKind kind = AnchorKind::Spawn;
    glm::vec3 position{0.0f};
};

// What a build made, for the scene around it and for tests.
struct IslandPlaces {
    engine::GameObject* terrain = nullptr;
    std::shared_ptr<const engine::Heightfield> heights;  // the terrain's, levelled under buildings
    IslandParameters island;
    IslandLayout layout;
    std::vector<BuildingPlacement> buildings;  // in build order; `kind` points into `layout`
    std::vector<Anchor> anchors;               // towns' anchors in file order, then the rooms
    std::size_t natureCount = 0;

    // The terrain's height at world (x, z).
    float groundHeight(float x, float z) const;
    // The centre of town `town` on the ground.
    glm::vec3 townCentre(std::size_t town) const;
};

// Builds everything into `world` from the scene file and the places file beside it (see
// layoutFileFor). Without a places file the island is built bare. A scene file that cannot be read
// fails with nothing added; a places file that cannot be read is a failure too, after the bare
// island is built. The anchors' objects hang under "Anchors", by kind; the navigation mesh comes
// last (built at once outside a scene build, else when the scene exists), on `navigationThreads`
// worker threads (0: every core; below 0: as the scene file says).
engine::Status buildIslandPlaces(engine::World& world, const std::filesystem::path& sceneFile, IslandPlaces& out,
                                 int navigationThreads = -1);

// Levels `heights` (the island's grid, corner at (-size / 2, -size / 2)) under each building's
// footprint to the height of its origin, blending into the land around it.
void levelUnderBuildings(std::vector<float>& heights, const engine::Heightfield& grid, const IslandParameters& island,
                         const std::vector<BuildingPlacement>& buildings);

}  // namespace content
