// The island Korvalis: its terrain generated from a seed and the parameters of the "BigMap1" scene
// file, and the terrain object (heightfield collider on the terrain layer, navigation mesh over the
// walkable land) built into a world.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <nlohmann/json.hpp>

#include "engine/navigation/nav_mesh.h"
#include "engine/physics/geometry.h"
#include "engine/status.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine

namespace content {

// Ground levelled for a town: a disc of `radius` metres at `height` above sea level (or, without
// one, at the height the land has there before its hills), blending into the land around it over
// `blend` metres.
struct IslandFlat {
    glm::vec2 center{0.0f};
    float radius = 50.0f;
    float blend = 40.0f;
    std::optional<float> height;
};

// A corridor where roads will run: the hills are flattened within `width` metres of the line
// through `points` (x, z), fading out over as much again.
struct IslandRoad {
    std::vector<glm::vec2> points;
    float width = 12.0f;
};

// The "island" section of the scene file. Distances are metres, heights are metres above sea level
// unless said otherwise; x and z are world coordinates, the island's centre at the origin.
struct IslandParameters {
    std::uint32_t seed = 1;
    float size = 1600.0f;        // side of the square heightfield around the island
    float spacing = 2.0f;        // between height samples
    float seaLevel = 0.0f;       // world height of the sea
    float seaDepth = 20.0f;      // how far the sea floor falls below the sea
    float radius = 650.0f;       // the coast's mean distance from the centre
    float coastNoise = 0.25f;    // how far the coast wanders in and out, as a share of the radius
    float coastScale = 350.0f;   // the size of its bays and capes
    float beachWidth = 40.0f;    // from the waterline to the foot of the land
    float beachHeight = 1.5f;    // the beach's top
    float inlandHeight = 8.0f;   // the plain's rise above the beach
    float inlandRamp = 150.0f;   // over which the plain and the hills rise
    float hillHeight = 50.0f;    // the highest hills above the plain
    float hillScale = 250.0f;    // the size of a hill
    int hillOctaves = 5;         // detail of the hills, 1 to 8
    std::vector<IslandFlat> flats;
    std::vector<IslandRoad> roads;
    engine::NavMeshBuildSettings navigation;  // the "navMesh" section; layers and floor are set here

    int samplesPerSide() const { return static_cast<int>(size / spacing) + 1; }
};

// Reads the "island" section of a scene file (other sections belong to other readers). A missing
// or unreadable file, malformed JSON, a missing, mistyped, unknown or out-of-range field fails with
// a message naming the file and the field; `out` is then untouched.
engine::Status readIslandParameters(const std::filesystem::path& sceneFile, IslandParameters& out);
engine::Status parseIslandParameters(const nlohmann::json& scene, const std::string& fileName, IslandParameters& out);

// The island's heights, the same for the same parameters on every device. Sample (0, 0) is the
// corner at (-size / 2, -size / 2).
std::shared_ptr<engine::Heightfield> generateIsland(const IslandParameters& parameters);

// The default scene file: assets/scenes/BigMap1.json.
std::filesystem::path islandSceneFile();

// Builds the island into `world` from the scene file: one object "Terrain", static, on the layer
// "Terrain" (content::kLayerTerrain), at (-size / 2, 0, -size / 2) so that the island's centre is the
// world origin, with a HeightfieldCollider and a NavMeshSurface. The navigation mesh covers the
// static, solid colliders on the layers "Default", "Terrain" and "Static" above sea level, and is
// built when the surface wakes: in a scene build, once the whole scene exists. On failure nothing is
// added to the world. `terrain`, when given, receives the object.
engine::Status buildIsland(engine::World& world, const std::filesystem::path& sceneFile = islandSceneFile(),
                           engine::GameObject** terrain = nullptr);
// The same from parameters already read.
engine::GameObject& buildIsland(engine::World& world, const IslandParameters& parameters);

// The two steps of buildIsland, for a scene that changes the heights first and adds its own static
// geometry before the navigation mesh: the terrain object "Terrain" (tagged "Ground") over `field`,
// and its NavMeshSurface, which outside a scene build builds at once, so add it last.
engine::GameObject& buildTerrain(engine::World& world, const IslandParameters& parameters,
                                 std::shared_ptr<const engine::Heightfield> field);
void addNavigation(engine::GameObject& terrain, const IslandParameters& parameters);

}  // namespace content
