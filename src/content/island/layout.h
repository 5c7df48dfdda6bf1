// The layout of the island's places, read from the scene's places file (BigMap1.places.json beside
// BigMap1.json): surfaces, props, building kinds, the towns on the island's flats with their
// buildings and named anchors, paths, the road settings and the nature scatter.
//
// Coordinates: towns place things in metres from their flat's centre (x east, z north); buildings
// and props in their own frame, turned by their yaw (degrees about up). A building's frame has its
// origin on the floor at the middle of its footprint; its front wall faces +z.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <nlohmann/json.hpp>

#include "engine/render/color.h"
#include "engine/status.h"

namespace content {

// What a surface is made of: the tag that picks its hit effects and the colour it is drawn with.
struct Surface {
    std::string tag;
    engine::Color colour{1.0f};
};

enum class PartShape { Box, Cylinder, Sphere, Cone };

// One solid of a prop, in the prop's frame (y up from the ground).
struct PropPart {
    PartShape shape = PartShape::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};  // full size; a cylinder's or cone's is (diameter, height, diameter)
    std::string surface;
    bool solid = true;     // collides (and shapes the navigation mesh)
};

struct PropKind {
    std::vector<PropPart> parts;
};

enum class WallSide { Front, Back, Left, Right };

// A gap in a wall: `at` metres from the wall's middle along it (towards +x on the front and back
// walls, +z on the side walls and from `from` to `to` on a partition), from `bottom` to `top`
// above the floor. A door reaches down to the floor.
struct Opening {
    float at = 0.0f;
    float width = 1.0f;
    float bottom = 0.0f;
    float top = 2.0f;  // doors: 2.5 unless set, so the navigation mesh passes under the lintel
    bool door = false;
};

struct ExteriorOpening {
    WallSide side = WallSide::Front;
    Opening opening;
};

// An inner wall between two points of the footprint, along x or along z.
struct Partition {
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
    std::vector<Opening> openings;
};

enum class RoofShape { Flat, Gable };

struct PlacedProp {
    std::string prop;
    glm::vec2 at{0.0f};
    float yaw = 0.0f;
};

// A room of a building: a named place for loot, at floor level.
struct Room {
    std::string name;
    glm::vec2 at{0.0f};
};

struct BuildingKind {
    glm::vec2 size{8.0f, 6.0f};  // footprint across x and z, outside the walls
    float height = 3.0f;         // floor to the top of the walls
    float wall = 0.25f;          // wall thickness
    std::string walls;           // surfaces
    std::string floor;
    std::string roof;
    RoofShape roofShape = RoofShape::Flat;
    float roofRise = 0.0f;       // a gable's ridge above the top of the walls
    float overhang = 0.3f;
    std::vector<ExteriorOpening> openings;
    std::vector<Partition> partitions;
    std::vector<Room> rooms;
    std::vector<PlacedProp> props;
};

struct PlacedBuilding {
    std::string kind;
    glm::vec2 at{0.0f};
    float yaw = 0.0f;
};

enum class AnchorKind { Spawn, Loot, Zombies };

// A named place later work finds by name: where characters spawn, loot lies, zombies walk.
struct AnchorSpec {
    std::string name;
    AnchorKind kind = AnchorKind::Spawn;
    glm::vec2 at{0.0f};
};

struct Fence {
    glm::vec2 from{0.0f};
    glm::vec2 to{0.0f};
};

struct Town {
    std::string name;
    std::string character;  // what kind of place it is, for the reader of the file
    int flat = 0;           // index into the island's flats
    std::vector<PlacedBuilding> buildings;
    std::vector<PlacedProp> props;
    std::vector<Fence> fences;
    std::vector<AnchorSpec> anchors;
};

// Road surfaces laid along the island's road points (and the paths): a ribbon `width` wide
// `groundOffset` above the ground, with a skirt `skirtDepth` deep reaching `skirtOut` beyond each
// edge, sampled every `step` metres along the line.
struct RoadStyle {
    float width = 7.0f;
    std::string surface;
};

struct RoadSettings {
    RoadStyle road;
    RoadStyle path;
    float groundOffset = 0.12f;
    float skirtDepth = 0.6f;
    float skirtOut = 0.6f;
    float step = 4.0f;
    float cornerRadius = 12.0f;
};

struct Path {
    std::vector<glm::vec2> points;  // world x, z
    float width = 0.0f;             // 0: the path style's width
};

// One kind of thing the scatter places: on ground between `minHeight` and `maxHeight` above the
// sea, no steeper than `maxSlope` degrees, on a share `density` of the scatter's cells (thinned
// where the cover noise is low), scaled by a random factor in [minScale, maxScale]. The kinds'
// densities add up to at most 1.
struct ScatterKind {
    std::string prop;
    float density = 0.0f;
    float minHeight = 0.0f;
    float maxHeight = 1000.0f;
    float maxSlope = 30.0f;
    float minScale = 1.0f;
    float maxScale = 1.0f;
    float sink = 0.0f;  // how far below the ground each one is set
    bool woods = false; // grows in woods: thinned where the cover noise is low
};

struct NatureSettings {
    std::uint32_t seed = 1;
    float cell = 12.0f;         // one candidate per cell of this side
    float coverScale = 180.0f;  // the size of woods and clearings
    float townMargin = 15.0f;   // kept clear around each town's flat
    float roadMargin = 4.0f;    // kept clear beside each road and path
    std::vector<ScatterKind> kinds;
};

struct IslandLayout {
    std::map<std::string, Surface> surfaces;
    std::map<std::string, PropKind> props;
    std::map<std::string, BuildingKind> buildings;
    std::vector<Town> towns;
    std::vector<Path> paths;
    RoadSettings roads;
    NatureSettings nature;
};

// Bounds on what a places file may hold, so a damaged file costs little.
inline constexpr std::uintmax_t kMaxLayoutFileBytes = 4u << 20;
inline constexpr std::size_t kMaxLayoutEntries = 4096;  // of any one list

// The places file beside a scene file: BigMap1.json -> BigMap1.places.json.
std::filesystem::path layoutFileFor(const std::filesystem::path& sceneFile);

// Reads a places file strictly: malformed JSON, a missing, mistyped, unknown or out-of-range field,
// a name that refers to nothing (a surface, prop or building kind, a flat past `flatCount`) and a
// list longer than kMaxLayoutEntries fail naming the file and the field; `out` is then untouched.
engine::Status readLayout(const std::filesystem::path& file, int flatCount, IslandLayout& out);
engine::Status parseLayout(const nlohmann::json& file, const std::string& fileName, int flatCount, IslandLayout& out);

}  // namespace content
