// The island generator and the terrain object: see island.h.
//
// The heights come from integer hashing and arithmetic only (no library maths but sqrt and floor,
// both exact), so every device that reads the same file grows the same island.
#include "content/terrain/island.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "content/island/roads.h"
#include "content/layers.h"
#include "content/scene_fields.h"
#include "content/terrain/noise.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/resources.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

using engine::AssetError;
using engine::AssetReader;
using engine::Status;
using nlohmann::json;

namespace {

using namespace noise;

// --- reading -------------------------------------------------------------------------------------

const json* arrayField(AssetReader& r, std::string_view field) {
    // An absent field gives null, which callers take as an empty list, so flats and roads are
    // optional; a present field must be a list, even if it is empty.
    if (!r.has(field)) return nullptr;
    const json& v = r.raw(field);
    if (!v.is_array()) r.fail(field, "expected a list");
    return &v;
}

// Each setting's current value goes in as its own fallback, so a section that names two fields
// changes those two and leaves the rest as `s` came in.
void readNavigation(const std::string& where, const json& section, engine::NavMeshBuildSettings& s) {
    AssetReader r(where, section);
    s.agentRadius = numberIn(r, "agentRadius", s.agentRadius, 0.05f, 10.0f);
    s.agentHeight = numberIn(r, "agentHeight", s.agentHeight, 0.1f, 20.0f);
    s.agentMaxClimb = numberIn(r, "agentMaxClimb", s.agentMaxClimb, 0.0f, 10.0f);
    s.agentMaxSlope = numberIn(r, "agentMaxSlope", s.agentMaxSlope, 0.0f, 89.0f);
    s.cellSize = numberIn(r, "cellSize", s.cellSize, 0.05f, 5.0f);
    s.cellHeight = numberIn(r, "cellHeight", s.cellHeight, 0.05f, 5.0f);
    s.tileSize = integerIn(r, "tileSize", s.tileSize, 16, 1024);
    s.minRegionArea = numberIn(r, "minRegionArea", s.minRegionArea, 0.0f, 1.0e6f);
    r.finish();
}

IslandParameters readIsland(const std::string& fileName, const json& scene) {
    if (!scene.is_object()) throw AssetError(fileName + ": the scene is not a JSON object");
    const auto section = scene.find("island");
    if (section == scene.end()) throw AssetError(fileName + ": no \"island\" section");
    const std::string where = fileName + " island";
    AssetReader r(where, *section);
    IslandParameters p;
    p.seed = static_cast<std::uint32_t>(r.integer("seed"));
    // Read before the radius, flats and spacing check because their limits come from it: a size of
    // 1600 caps the radius at 800 and keeps flat centres within 1600 of the origin on each axis.
    p.size = requiredIn(r, "size", 64.0f, 8192.0f);
    p.spacing = numberIn(r, "spacing", p.spacing, 0.25f, 16.0f);
    // Size 1600 at spacing 2 gives 1600 / 2 + 1 = 801 samples a side. Checking here reports the
    // field by name, where generateIsland would silently clamp the count.
    if (p.samplesPerSide() > engine::Heightfield::kMaxSamplesPerSide)
        r.fail("spacing", "too fine for the size: at most " + std::to_string(engine::Heightfield::kMaxSamplesPerSide) +
                              " samples a side");
    p.seaLevel = numberIn(r, "seaLevel", p.seaLevel, -1000.0f, 1000.0f);
    p.seaDepth = numberIn(r, "seaDepth", p.seaDepth, 0.0f, 500.0f);
    p.radius = requiredIn(r, "radius", 1.0f, p.size * 0.5f);
    p.coastNoise = numberIn(r, "coastNoise", p.coastNoise, 0.0f, 0.9f);
    p.coastScale = numberIn(r, "coastScale", p.coastScale, 1.0f, 1.0e5f);
    p.beachWidth = numberIn(r, "beachWidth", p.beachWidth, 0.0f, 1000.0f);
    p.beachHeight = numberIn(r, "beachHeight", p.beachHeight, 0.0f, 100.0f);
    p.inlandHeight = numberIn(r, "inlandHeight", p.inlandHeight, 0.0f, 500.0f);
    p.inlandRamp = numberIn(r, "inlandRamp", p.inlandRamp, 1.0f, 1.0e4f);
    p.hillHeight = numberIn(r, "hillHeight", p.hillHeight, 0.0f, 1000.0f);
    p.hillScale = numberIn(r, "hillScale", p.hillScale, 1.0f, 1.0e5f);
    p.hillOctaves = integerIn(r, "hillOctaves", p.hillOctaves, 1, 8);

    if (const json* flats = arrayField(r, "flats")) {
        for (std::size_t i = 0; i < flats->size(); ++i) {
            AssetReader f(where + ".flats[" + std::to_string(i) + "]", (*flats)[i]);
            IslandFlat flat;
            // The centre is a vec2, so world z is stored in its `y`; IslandShape::height reads it
            // back the same way.
            flat.center = {requiredIn(f, "x", -p.size, p.size), requiredIn(f, "z", -p.size, p.size)};
            flat.radius = requiredIn(f, "radius", 0.0f, p.size);
            flat.blend = numberIn(f, "blend", flat.blend, 0.0f, p.size);
            // Left empty when the file gives no height, which is different from 0: empty takes the
            // land's own level at the centre, 0 means exactly sea level.
            if (f.has("height")) flat.height = requiredIn(f, "height", -500.0f, 2000.0f);
            f.finish();
            p.flats.push_back(flat);
        }
    }
    if (const json* roads = arrayField(r, "roads")) {
        for (std::size_t i = 0; i < roads->size(); ++i) {
            const std::string at = where + ".roads[" + std::to_string(i) + "]";
            AssetReader road(at, (*roads)[i]);
            IslandRoad corridor;
            corridor.width = numberIn(road, "width", corridor.width, 0.5f, 200.0f);
            const json& points = road.raw("points");
            // One point makes no segment to measure a distance from, so a corridor needs two.
            if (!points.is_array() || points.size() < 2) road.fail("points", "expected a list of at least two [x, z]");
            for (std::size_t k = 0; k < points.size(); ++k)
                corridor.points.push_back(scenePoint(at + " points[" + std::to_string(k) + "]", points[k]));
            road.finish();
            p.roads.push_back(std::move(corridor));
        }
    }
    if (r.has("navMesh")) readNavigation(where + ".navMesh", r.raw("navMesh"), p.navigation);
    r.finish();
    return p;
}

// --- generating ----------------------------------------------------------------------------------

class IslandShape {
public:
    // Salting the one seed with two constants gives the coast and the hills unrelated noise, so
    // hills don't echo the bays. Changing either constant reshapes every existing island.
    explicit IslandShape(const IslandParameters& p)
        : p_(p), coastSeed_(mix(p.seed ^ 0xc0a57u)), hillSeed_(mix(p.seed ^ 0x4111u)) {}

    // Metres inside the coast at (x, z); negative out at sea.
    float inland(float x, float z) const {
        // Noise in [0, 1) becomes a share of the radius between -coastNoise and +coastNoise. With
        // the defaults, noise 0.75 gives 0.125, so the local radius is 731.25 and a point 700 from
        // the centre lies 31.25 inside. The noise is sampled at the point itself, not on the
        // coast, so the result only approximates the distance to the waterline.
        const float wobble = (fbm(x / p_.coastScale, z / p_.coastScale, coastSeed_, 3) - 0.5f) * 2.0f * p_.coastNoise;
        return p_.radius * (1.0f + wobble) - std::sqrt(x * x + z * z);
    }

    // The land without its hills: sea floor, beach and plain.
    float base(float t) const {
        if (t < 0.0f) {
            // The floor reaches full depth over twice the beach's width, but at least 40 metres,
            // which also keeps the divisor above zero when there is no beach. By default the shelf
            // is 80 wide, so 40 metres out the floor is 10 below the sea.
            const float shelf = std::max(2.0f * p_.beachWidth, 40.0f);
            return p_.seaLevel - p_.seaDepth * smooth01(-t / shelf);
        }
        // A beach of zero width would divide by zero; the land then starts at full beach height
        // right at the waterline.
        const float beach = p_.beachWidth > 0.0f ? smooth01(t / p_.beachWidth) : 1.0f;
        // Negative on the beach, where smooth01 clamps it to 0, so the plain starts rising where
        // the beach ends. By default, 115 metres inland gives 1.5 + 8 * 0.5 = 5.5 above the sea.
        const float plain = smooth01((t - p_.beachWidth) / p_.inlandRamp);
        return p_.seaLevel + p_.beachHeight * beach + p_.inlandHeight * plain;
    }

    // Layers the land in order: base, hills thinned by roads, then flats. Flats come last so that
    // they override both hills and corridors.
    float height(float x, float z) const {
        const float t = inland(x, z);
        float h = base(t);
        if (t > p_.beachWidth && p_.hillHeight > 0.0f) {
            float hills = fbm(x / p_.hillScale, z / p_.hillScale, hillSeed_, p_.hillOctaves);
            // Squaring keeps most ground low and leaves few peaks: with height 50, noise 0.5 gives
            // 12.5 and 0.9 gives 40.5. The ramp is 0 at the beach's edge, so the hills begin
            // without a step.
            hills = hills * hills * p_.hillHeight * smooth01((t - p_.beachWidth) / p_.inlandRamp);
            for (const IslandRoad& road : p_.roads) {
                const float half = road.width * 0.5f;
                // 1 within half the width of the line, fading to 0 over one more full width. For
                // width 12 that is full effect up to 6 metres and none from 18; at 12 metres it is
                // 0.5, leaving 55% of the hills.
                const float near = 1.0f - smooth01((distanceToLine(road.points, {x, z}) - half) / std::max(half * 2.0f, 1.0f));
                // A tenth of the hill height survives on the line itself, and the base slope is
                // untouched, so a corridor still follows the land. Where corridors overlap their
                // factors multiply.
                hills *= 1.0f - 0.9f * near;
            }
            h += hills;
        }
        for (const IslandFlat& flat : p_.flats) {
            const float dx = x - flat.center.x, dz = z - flat.center.y;
            const float d = std::sqrt(dx * dx + dz * dz);
            // Full weight inside the radius, falling to 0 at radius + blend: with 50 and 40, a
            // point 70 from the centre gets 0.5. Zero blend would divide by zero, so it becomes a
            // hard edge.
            const float w = flat.blend > 0.0f ? 1.0f - smooth01((d - flat.radius) / flat.blend) : (d <= flat.radius ? 1.0f : 0.0f);
            if (w <= 0.0f) continue;
            // Without its own height the level comes from the centre, not from this sample, so the
            // whole disc shares one height.
            const float level = flat.height ? p_.seaLevel + *flat.height : base(inland(flat.center.x, flat.center.y));
            // Mixes with the height so far, so where flats overlap the later one in the file has
            // the last word.
            h += (level - h) * w;
        }
        return h;
    }

private:
    // Held by reference: the parameters must outlive the shape and stay unchanged while it
    // samples.
    const IslandParameters& p_;
    std::uint32_t coastSeed_;
    std::uint32_t hillSeed_;
};

}  // namespace

Status parseIslandParameters(const json& scene, const std::string& fileName, IslandParameters& out) {
    try {
        // Assigned only once readIsland has returned, so a throw part way leaves `out` as it was.
        out = readIsland(fileName, scene);
        return Status::success();
    } catch (const AssetError& e) {
        return Status::failure(e.what());
    } catch (const json::exception& e) {
        // JSON library errors don't name the file, so it is added here; AssetError messages raised
        // by readIsland already start with it.
        return Status::failure(fileName + ": " + e.what());
    }
}

Status readIslandParameters(const std::filesystem::path& sceneFile, IslandParameters& out) {
    std::string text;
    if (Status read = engine::files::readAll(sceneFile, text); !read)
        return Status::failure("Failed to load file " + sceneFile.string() + ": " + read.error());
    // With exceptions turned off, malformed text yields a discarded value, tested on the next
    // line, instead of a throw.
    const json scene = json::parse(text, nullptr, false);
    if (scene.is_discarded()) return Status::failure(sceneFile.filename().string() + ": not valid JSON");
    return parseIslandParameters(scene, sceneFile.filename().string(), out);
}

std::shared_ptr<engine::Heightfield> generateIsland(const IslandParameters& p) {
    // Parameters may also be filled in by code that skips the parser's check, so the count is
    // bounded again.
    const int n = std::clamp(p.samplesPerSide(), 2, engine::Heightfield::kMaxSamplesPerSide);
    const IslandShape shape(p);
    const float half = p.size * 0.5f;
    std::vector<float> heights(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    // Rows run along z, with x varying fastest. Subtracting half the size centres the grid: at
    // size 1600 and spacing 2, index 400 samples world coordinate 0.
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            heights[static_cast<std::size_t>(z) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] =
                shape.height(static_cast<float>(x) * p.spacing - half, static_cast<float>(z) * p.spacing - half);
    auto field = std::make_shared<engine::Heightfield>();
    if (Status made = field->assign(n, n, p.spacing, std::move(heights)); !made) return nullptr;
    return field;
}

std::filesystem::path islandSceneFile() { return engine::assetsRoot() / "scenes" / "BigMap1.json"; }

engine::GameObject& buildTerrain(engine::World& world, const IslandParameters& p, std::shared_ptr<const engine::Heightfield> field) {
    engine::GameObject& terrain = world.createObject("Terrain");
    terrain.setLayer(kLayerTerrain);
    terrain.setTag("Ground");
    terrain.setStatic(true);
    // Must match the half-size shift in generateIsland, or the collider slides off the coordinates
    // the heights were sampled at. The y is 0 because the heights already include the sea level.
    terrain.transform().setPosition({-p.size * 0.5f, 0.0f, -p.size * 0.5f});
    terrain.addComponent<engine::HeightfieldCollider>(std::move(field));
    return terrain;
}

void addNavigation(engine::GameObject& terrain, const IslandParameters& p) {
    engine::NavMeshBuildSettings navigation = p.navigation;
    // Set on a copy, after the file's settings, so they hold whatever `p.navigation` carried. The
    // terrain layer must stay in the mask, as buildTerrain puts the ground there.
    navigation.layers = engine::LayerMask::of(0) | engine::LayerMask::of(kLayerTerrain) | engine::LayerMask::of(kLayerStatic);
    navigation.walkableFloor = p.seaLevel;
    terrain.addComponent<engine::NavMeshSurface>(navigation);
}

engine::GameObject& buildIsland(engine::World& world, const IslandParameters& p) {
    engine::GameObject& terrain = buildTerrain(world, p, generateIsland(p));
    addNavigation(terrain, p);
    return terrain;
}

Status buildIsland(engine::World& world, const std::filesystem::path& sceneFile, engine::GameObject** terrain) {
    IslandParameters p;
    // Reading finishes before the world is touched, so a bad file adds no objects.
    if (Status read = readIslandParameters(sceneFile, p); !read) return read;
    engine::GameObject& made = buildIsland(world, p);
    if (terrain) *terrain = &made;
    return Status::success();
}

}  // namespace content
