// The island as a place: see places.h.
#include "content/island/places.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "content/island/nature.h"
#include "content/island/roads.h"
#include "content/island/solids.h"
#include "content/layers.h"
#include "content/terrain/noise.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/physics/colliders.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

using engine::Status;

namespace {

constexpr float kLevelMargin = 3.0f;  // level ground around a footprint (wider than a height sample apart)
constexpr float kLevelBlend = 4.0f;   // and the blend into the land beyond it
constexpr float kBuildingClearance = 3.0f;  // no nature this close to a building
constexpr float kSpotClearance = 5.0f;      // nor to a town's prop or anchor

// The field's corner lies at minus half the island's size, so on a 1000 m island world x -500
// reads the field at 0.
float heightOn(const engine::Heightfield& field, const IslandParameters& p, float x, float z) {
    return field.height(x + p.size * 0.5f, z + p.size * 0.5f);
}

// A town's offset is only shifted, never turned. The flat index is not checked here: the layout
// has to be read against this same island's number of flats.
glm::vec2 townPoint(const IslandParameters& p, const Town& town, glm::vec2 at) { return p.flats[static_cast<std::size_t>(town.flat)].center + at; }

// Fence panels are the prop named "fence"; a layout without that prop gets no fences and no error.
void buildFences(SolidMaker& maker, engine::GameObject& parent, const IslandPlaces& places, const Town& town) {
    const auto fence = maker.layout().props.find("fence");
    if (fence == maker.layout().props.end() || town.fences.empty()) return;
    // The panel's length is the x size of the prop's first part, held to at least half a metre so
    // that a thin part cannot multiply the panel count.
    const float panel = std::max(fence->second.parts.front().size.x, 0.5f);
    for (const Fence& f : town.fences) {
        const glm::vec2 a = townPoint(places.island, town, f.from), b = townPoint(places.island, town, f.to);
        const float length = glm::length(b - a);
        // Runs under half a panel are dropped, which also keeps a zero length out of the division
        // below.
        if (length < panel * 0.5f) continue;
        const glm::vec2 dir = (b - a) / length;
        // A positive yaw turns +x towards -z, hence the minus: a fence running along +z gets yaw
        // -90.
        const float yaw = glm::degrees(std::atan2(-dir.y, dir.x));
        // Panels keep their size and the spacing gives way, so the run is filled evenly from end
        // to end. A 10 m run of 3 m panels gets 3 of them, 3.33 m apart, with centres at 1.67, 5
        // and 8.33.
        const int panels = std::max(1, static_cast<int>(std::round(length / panel)));
        const float spacing = length / static_cast<float>(panels);
        for (int i = 0; i < panels; ++i) {
            const glm::vec2 at = a + dir * (spacing * (static_cast<float>(i) + 0.5f));
            maker.prop("fence", &parent, {at.x, places.groundHeight(at.x, at.y), at.y}, yaw);
        }
    }
}

// Rounds the corners of the points, lays a ribbon over the ground and makes it one object. The
// ribbon takes its heights from places.groundHeight, so the levelled heights must already be in
// place.
void buildRoad(SolidMaker& maker, engine::GameObject& parent, const std::string& name, const std::vector<glm::vec2>& points,
               const RoadStyle& style, float width, const IslandPlaces& places) {
    const RoadSettings& s = maker.layout().roads;
    const std::vector<glm::vec2> line = roundedLine(points, s.cornerRadius, s.step);
    std::shared_ptr<engine::Mesh> mesh = roadMesh(line, width, s, [&](float x, float z) { return places.groundHeight(x, z); });
    engine::GameObject& road = maker.world().createObject(name, &parent);
    road.setLayer(kLayerTerrain);
    road.setStatic(true);
    if (auto surface = maker.layout().surfaces.find(style.surface); surface != maker.layout().surfaces.end())
        road.setTag(surface->second.tag);
    // Collider and renderer share one mesh, so the surface that is hit matches the one that is
    // drawn.
    road.addComponent<engine::MeshCollider>(mesh);
    auto& renderer = road.addComponent<engine::Renderer>();
    renderer.setMesh(std::make_shared<const engine::RenderMesh>(name, engine::Shape::triangles(mesh)));
    renderer.setSharedMaterial(maker.material(style.surface));
    renderer.castShadows = false;
}

// Roads and paths with the width nature keeps clear around each.
struct Corridor {
    std::vector<glm::vec2> points;
    float half;
};

}  // namespace

// Without heights every place reads as 0, so the heights must be set before anything is put on the
// ground.
float IslandPlaces::groundHeight(float x, float z) const { return heights ? heightOn(*heights, island, x, z) : 0.0f; }

// A town index past the end throws from at().
glm::vec3 IslandPlaces::townCentre(std::size_t town) const {
    const glm::vec2 c = island.flats[static_cast<std::size_t>(layout.towns.at(town).flat)].center;
    return {c.x, groundHeight(c.x, c.y), c.y};
}

// Pulls the samples around each building towards its floor height. `heights` starts as a copy of
// the grid's samples, stored in rows along x; the grid itself supplies only the spacing and
// counts. Buildings are applied in order, each on the result of the last, so where two overlap the
// later one has the final say.
void levelUnderBuildings(std::vector<float>& heights, const engine::Heightfield& grid, const IslandParameters& p,
                         const std::vector<BuildingPlacement>& buildings) {
    const float half = p.size * 0.5f, spacing = grid.spacing();
    const int nx = grid.samplesX(), nz = grid.samplesZ();
    for (const BuildingPlacement& b : buildings) {
        // Half the footprint plus the margin on each side: an 8 by 6 m building gives 7 by 6, the
        // half sizes of the level rectangle.
        const glm::vec2 size = b.kind->size * 0.5f + kLevelMargin;
        // The rectangle's half diagonal plus the blend bounds the affected ground whatever the
        // yaw. For 7 by 6 that is about 9.2 + 4 = 13.2 m, and only samples in the square of that
        // reach are visited.
        const float reach = glm::length(size) + kLevelBlend;
        const int x0 = std::clamp(static_cast<int>(std::floor((b.origin.x - reach + half) / spacing)), 0, nx - 1);
        const int x1 = std::clamp(static_cast<int>(std::ceil((b.origin.x + reach + half) / spacing)), 0, nx - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((b.origin.z - reach + half) / spacing)), 0, nz - 1);
        const int z1 = std::clamp(static_cast<int>(std::ceil((b.origin.z + reach + half) / spacing)), 0, nz - 1);
        // The conjugate of a unit rotation is its inverse, so this takes world offsets into the
        // building's own frame, where the footprint is aligned with the axes.
        const glm::quat toLocal = glm::conjugate(yawRotation(b.yaw));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                const glm::vec3 world(static_cast<float>(x) * spacing - half, 0.0f, static_cast<float>(z) * spacing - half);
                const glm::vec3 local = toLocal * (world - glm::vec3(b.origin.x, 0.0f, b.origin.z));
                // Distance beyond the rectangle along each axis, 0 within it. With half sizes 7
                // and 6, a sample at local (10, 10) is 3 and 4 m out, so 5 m away and past the 4 m
                // blend.
                const float dx = std::max(std::fabs(local.x) - size.x, 0.0f), dz = std::max(std::fabs(local.z) - size.y, 0.0f);
                const float outside = std::sqrt(dx * dx + dz * dz);
                const float w = 1.0f - noise::smooth01(outside / kLevelBlend);
                if (w <= 0.0f) continue;
                float& h = heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(x)];
                // Moves the sample a share w of the way to the floor: ground at 10 under a floor
                // at 12 with w 0.5 becomes 11.
                h += (b.origin.y - h) * w;
            }
    }
}

// Builds in an order the steps depend on: heights, building positions, levelling, terrain, then
// what stands on it, and navigation last. Failures in the island's parameters or heights return
// before any object is made. A bad places file does not stop the build: the island goes up with an
// empty layout and the layout's failure is returned at the end, so a failed status can come with a
// usable world.
Status buildIslandPlaces(engine::World& world, const std::filesystem::path& sceneFile, IslandPlaces& out,
                         int navigationThreads) {
    out = IslandPlaces{};
    if (Status read = readIslandParameters(sceneFile, out.island); !read) return read;
    // A negative count keeps the thread setting read from the scene file.
    if (navigationThreads >= 0) out.island.navigation.threads = navigationThreads;
    const IslandParameters& p = out.island;
    std::shared_ptr<engine::Heightfield> generated = generateIsland(p);
    if (!generated) return Status::failure("the island's heights could not be made");

    Status layoutRead = Status::success();
    const std::filesystem::path layoutFile = layoutFileFor(sceneFile);
    std::error_code ec;
    // A missing places file is no error and leaves the layout empty. Passing ec keeps exists()
    // from throwing.
    if (std::filesystem::exists(layoutFile, ec)) layoutRead = readLayout(layoutFile, static_cast<int>(p.flats.size()), out.layout);
    if (!layoutRead) out.layout = IslandLayout{};
    const IslandLayout& layout = out.layout;

    // Where every building stands: on the ground at its place before any levelling.
    for (const Town& town : layout.towns) {
        std::map<std::string, int> counts;
        for (const PlacedBuilding& b : town.buildings) {
            BuildingPlacement placed;
            // Points into out.layout, so that map entry has to stay in place as long as the
            // placements are used.
            placed.kind = &layout.buildings.at(b.kind);
            placed.kindName = b.kind;
            // Numbers run per kind within a town, so two "house" entries in "Port" become
            // Port.house1 and Port.house2. Room anchors build on these names, so reordering a
            // town's buildings in the file can rename its loot places.
            placed.name = town.name + "." + b.kind + std::to_string(++counts[b.kind]);
            const glm::vec2 at = townPoint(p, town, b.at);
            // Read from the unlevelled ground, so no floor height depends on which neighbour was
            // levelled first.
            placed.origin = {at.x, heightOn(*generated, p, at.x, at.y), at.y};
            placed.yaw = b.yaw;
            out.buildings.push_back(std::move(placed));
        }
    }
    if (!out.buildings.empty()) {
        std::vector<float> heights = generated->heights();
        levelUnderBuildings(heights, *generated, p, out.buildings);
        auto levelled = std::make_shared<engine::Heightfield>();
        if (Status made = levelled->assign(generated->samplesX(), generated->samplesZ(), generated->spacing(), std::move(heights)); !made)
            return made;
        generated = std::move(levelled);
    }
    // Everything placed from here on asks groundHeight, so this must come after the levelling and
    // before the first prop or road.
    out.heights = generated;
    out.terrain = &buildTerrain(world, p, generated);

    SolidMaker maker(world, layout);
    engine::GameObject& towns = world.createObject("Towns");
    // Runs through out.buildings across all towns. It matches each building to its town only
    // because this loop visits towns and buildings in the order that filled the list.
    std::size_t next = 0;
    for (const Town& town : layout.towns) {
        engine::GameObject& root = world.createObject(town.name, &towns);
        for (std::size_t i = 0; i < town.buildings.size(); ++i)
            buildBuilding(maker, out.buildings[next++], &root);
        for (const PlacedProp& prop : town.props) {
            const glm::vec2 at = townPoint(p, town, prop.at);
            maker.prop(prop.prop, &root, {at.x, out.groundHeight(at.x, at.y), at.y}, prop.yaw);
        }
        buildFences(maker, root, out, town);
    }

    std::vector<Corridor> corridors;
    // The island's own roads are laid only when the layout has a town or a path. Otherwise no
    // corridors are recorded either, and nature is not kept off the road lines.
    if (!layout.towns.empty() || !layout.paths.empty()) {
        engine::GameObject& roads = world.createObject("Roads");
        for (std::size_t i = 0; i < p.roads.size(); ++i) {
            buildRoad(maker, roads, "Road" + std::to_string(i + 1), p.roads[i].points, layout.roads.road, layout.roads.road.width, out);
            corridors.push_back({p.roads[i].points, layout.roads.road.width * 0.5f});
        }
        for (std::size_t i = 0; i < layout.paths.size(); ++i) {
            const float width = layout.paths[i].width > 0.0f ? layout.paths[i].width : layout.roads.path.width;
            buildRoad(maker, roads, "Path" + std::to_string(i + 1), layout.paths[i].points, layout.roads.path, width, out);
            corridors.push_back({layout.paths[i].points, width * 0.5f});
        }
    }

    if (!layout.nature.kinds.empty()) {
        const NatureSettings& n = layout.nature;
        // Props and anchors the towns place beyond their flats (by the roads) stay clear too.
        std::vector<glm::vec2> keptSpots;
        for (const Town& town : layout.towns) {
            for (const PlacedProp& prop : town.props) keptSpots.push_back(townPoint(p, town, prop.at));
            for (const AnchorSpec& a : town.anchors) keptSpots.push_back(townPoint(p, town, a.at));
        }
        // Captures by reference, which holds because scatterNature calls it only while these lists
        // are alive. Towns are kept clear as circles: a flat of radius 60 with a margin of 15
        // clears everything within 75 m of its centre.
        const auto keptClear = [&](glm::vec2 q) {
            for (const Town& town : layout.towns) {
                const IslandFlat& flat = p.flats[static_cast<std::size_t>(town.flat)];
                if (glm::length(q - flat.center) < flat.radius + n.townMargin) return true;
            }
            for (const Corridor& c : corridors)
                if (distanceToLine(c.points, q) < c.half + n.roadMargin) return true;
            for (const BuildingPlacement& b : out.buildings)
                if (b.covers(q, kBuildingClearance)) return true;
            for (const glm::vec2 spot : keptSpots)
                if (glm::length(q - spot) < kSpotClearance) return true;
            return false;
        };
        // Uses the levelled terrain, so things near a building stand on the ground as it was
        // built.
        const std::vector<NaturePlacement> placed = scatterNature(n, p, *generated, keptClear);
        engine::GameObject& nature = world.createObject("Nature");
        for (const NaturePlacement& np : placed)
            maker.prop(n.kinds[static_cast<std::size_t>(np.kind)].prop, &nature, np.position, np.yaw, np.scale);
        out.natureCount = placed.size();
    }

    // Anchors: the towns' own, then a loot place in every room.
    for (const Town& town : layout.towns)
        for (const AnchorSpec& a : town.anchors) {
            const glm::vec2 at = townPoint(p, town, a.at);
            out.anchors.push_back({town.name + "." + a.name, a.kind, {at.x, out.groundHeight(at.x, at.y), at.y}});
        }
    // Room positions are in the building's frame, so toWorld turns and shifts them, with the
    // room's second coordinate as z and the floor's rise as the height.
    for (const BuildingPlacement& b : out.buildings)
        for (const Room& room : b.kind->rooms)
            out.anchors.push_back({b.name + "." + room.name, AnchorKind::Loot, b.toWorld({room.at.x, kFloorRise, room.at.y})});
    if (!out.anchors.empty()) {
        engine::GameObject& anchors = world.createObject("Anchors");
        // Indexed by AnchorKind's value, so the groups must stay in the enum's order: Spawn, Loot,
        // Zombies.
        engine::GameObject* groups[] = {&world.createObject("Spawn", &anchors), &world.createObject("Loot", &anchors),
                                        &world.createObject("Zombies", &anchors)};
        for (const Anchor& a : out.anchors)
            world.createObject(a.name, groups[static_cast<int>(a.kind)]).transform().setPosition(a.position);
    }

    // Comes after the buildings, props and roads, because solid parts shape the navigation mesh.
    addNavigation(*out.terrain, p);
    return layoutRead;
}

}  // namespace content
