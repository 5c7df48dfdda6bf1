// The island as a place: the real "BigMap1" layout built into a device (once per test, since every
// test runs in a process of its own), walked on foot and on the navigation mesh; and the places
// file's errors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "content/island/buildings.h"
#include "content/island/layout.h"
#include "content/island/places.h"
#include "content/island/roads.h"
#include "content/layers.h"
#include "content/terrain/island.h"
#include "engine/device.h"
#include "engine/files.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "support/keep_messages.h"
#include "support/temp_dir.h"

namespace content {
namespace {

// What a person can stand on or bump into: the terrain and the static objects. Anchors may rest on
// either, so the ground ray below uses both.
const engine::LayerMask kScenery = engine::LayerMask::of(kLayerTerrain) | engine::LayerMask::of(kLayerStatic);

// Builds the shipped island in its constructor and keeps the status, because a fatal gtest
// assertion cannot be used in a constructor; each test asserts it first. `in` is initialised
// before the constructor's body runs, so the build happens with this device current. `errors` is
// declared before the device whose log fills it.
struct BuiltIsland {
    BuiltIsland() {
        testing_support::keepMessages(device.log(), errors, {engine::LogType::Error, engine::LogType::Exception});
        status = buildIslandPlaces(device.world(), islandSceneFile(), places);
    }

    testing_support::TempDir dir;
    std::vector<std::string> errors;
    engine::Device device{{.dataDir = dir.path(), .name = "island"}};
    engine::Device::Scope in{device};
    IslandPlaces places;
    engine::Status status;
};

// Every object in order with what a device must agree on.
std::string describe(const engine::World& world) {
    std::ostringstream out;
    // Nine significant digits tell any two different floats apart, so equal text means equal
    // positions and rotations, not merely close ones.
    out.precision(9);
    for (const engine::GameObject* o : world.objects()) {
        const glm::vec3 p = o->transform().position();
        const glm::quat q = o->transform().rotation();
        out << o->name() << '|' << o->tag() << '|' << o->layer() << '|' << o->isStatic() << '|' << p.x << ',' << p.y << ','
            << p.z << '|' << q.w << ',' << q.x << ',' << q.y << ',' << q.z;
        for (const engine::Collider* c : o->getComponents<engine::Collider>()) {
            const engine::ColliderShape s = c->shape();
            out << '|' << static_cast<int>(s.kind) << ':' << s.size.x << ',' << s.size.y << ',' << s.size.z << ',' << s.radius;
            // A mesh collider is described by its vertex and triangle counts alone, so a vertex
            // that merely moved does not show here.
            if (s.mesh) out << ",mesh " << s.mesh->vertices.size() << '/' << s.mesh->triangles.size();
        }
        out << '\n';
    }
    return out.str();
}

TEST(IslandPlaces, BuildsTheSameTwice) {
    BuiltIsland a;
    ASSERT_TRUE(a.status) << a.status.error();
    // Taken before the second island is built, so `first` records the state that `a` reached by
    // itself.
    const std::string first = describe(a.device.world());
    const int polygons = engine::NavMesh::of(a.device).polygonCount();
    BuiltIsland b;
    ASSERT_TRUE(b.status) << b.status.error();
    // Compared inside EXPECT_TRUE so that a failure prints one sentence; EXPECT_EQ would print
    // both descriptions, thousands of lines long.
    EXPECT_TRUE(first == describe(b.device.world())) << "the objects, their order or their places differ";
    EXPECT_EQ(polygons, engine::NavMesh::of(b.device).polygonCount());
    EXPECT_GT(a.device.world().objectCount(), 2000u);
    EXPECT_TRUE(a.errors.empty()) << a.errors.front();
}

// The whole island at once, since it takes a while to build: towns, rooms, anchors, tags, nature.
TEST(IslandPlaces, IsAPlaceToWalkThrough) {
    // The blocks below share this one island. A failed ASSERT leaves the whole test, so the blocks
    // after it do not run; a failed EXPECT lets them go on.
    BuiltIsland island;
    ASSERT_TRUE(island.status) << island.status.error();
    ASSERT_TRUE(island.errors.empty()) << island.errors.front();
    const IslandPlaces& places = island.places;
    engine::PhysicsWorld& physics = engine::PhysicsWorld::of(island.device);
    engine::NavMesh& nav = engine::NavMesh::of(island.device);
    ASSERT_TRUE(nav.hasMesh());

    ASSERT_EQ(places.layout.towns.size(), 4u) << "a central town, a farm village, a harbour and an industrial site";
    std::set<std::string> kinds;
    for (const Town& town : places.layout.towns)
        for (const PlacedBuilding& b : town.buildings) kinds.insert(b.kind);
    for (const char* kind : {"house", "shop", "shed", "barn", "warehouse", "school", "station", "garage", "cottage"})
        EXPECT_TRUE(kinds.contains(kind)) << kind;

    {
        SCOPED_TRACE("the towns are reachable on foot from each other");
        // Town 0 is the hub: if each other town can be reached from it, any two are joined through
        // it, without trying each pair.
        for (std::size_t t = 1; t < places.layout.towns.size(); ++t) {
            engine::NavMeshPath path;
            EXPECT_TRUE(nav.calculatePath(places.townCentre(0), places.townCentre(t), path, 1.0f)) << places.layout.towns[t].name;
        }
    }
    {
        SCOPED_TRACE("every room of every building is reachable on foot from its town's centre");
        // `places.buildings` is one list across the towns while the layout groups buildings by
        // town, so this index runs on from town to town. If the first town has 12 buildings, the
        // second town's first is number 12. The two lists must keep the same order.
        std::size_t building = 0;
        for (std::size_t t = 0; t < places.layout.towns.size(); ++t) {
            const glm::vec3 centre = places.townCentre(t);
            for (std::size_t i = 0; i < places.layout.towns[t].buildings.size(); ++i, ++building) {
                const BuildingPlacement& b = places.buildings[building];
                ASSERT_FALSE(b.kind->rooms.empty()) << b.name << " has no room";
                for (const Room& room : b.kind->rooms) {
                    engine::NavMeshPath path;
                    // A room's point is given on the floor plan, so its y is the building's z;
                    // `kFloorRise` lifts it from the ground to the floor.
                    const glm::vec3 at = b.toWorld({room.at.x, kFloorRise, room.at.y});
                    EXPECT_TRUE(nav.calculatePath(centre, at, path, 1.0f)) << b.name << " " << room.name;
                    // An incomplete path ends somewhere short of the room, so its last corner is
                    // compared only when the path is complete. The end may differ by up to 0.6 m
                    // because it lies on the mesh, not on the exact point.
                    if (path.status == engine::NavMeshPathStatus::Complete) {
                        EXPECT_LT(glm::distance(path.corners.back(), at), 0.6f) << b.name << " " << room.name;
                    }
                }
            }
        }
    }
    {
        SCOPED_TRACE("anchors stand on the ground or a floor, clear of walls and furniture");
        std::set<AnchorKind> seen;
        std::set<std::string> names;
        for (const Anchor& a : places.anchors) {
            seen.insert(a.kind);
            EXPECT_TRUE(names.insert(a.name).second) << "two anchors called " << a.name;
            engine::RaycastHit hit;
            // Starts half a metre above the anchor, so that a surface level with it is still below
            // the ray's origin, and reaches 2.5 m below it.
            ASSERT_TRUE(physics.raycast(a.position + glm::vec3(0, 0.5f, 0), {0, -1, 0}, hit, 3.0f, kScenery)) << a.name;
            EXPECT_NEAR(hit.point.y, a.position.y, 0.3f) << a.name << " is not on what it stands on";
            // The ray alone would accept an anchor on a floor sunk into a hillside, so the height
            // is also compared with the terrain.
            EXPECT_GE(a.position.y, places.groundHeight(a.position.x, a.position.z) - 0.05f) << a.name << " is under the ground";
            // Three spheres of radius 0.3 m cover a standing body from 0.2 m to 1.9 m. The lowest
            // stops 0.2 m above the anchor, so the floor it stands on does not count as an
            // obstacle.
            for (float up : {0.5f, 1.0f, 1.6f})
                EXPECT_FALSE(physics.checkSphere(a.position + glm::vec3(0, up, 0), 0.3f, engine::LayerMask::of(kLayerStatic)))
                    << a.name << " is inside something " << up << " m up";
            engine::NavMeshHit onMesh;
            EXPECT_TRUE(nav.samplePosition(a.position, onMesh, 1.0f)) << a.name << " is off the navigation mesh";
        }
        EXPECT_EQ(seen.size(), 3u) << "spawn, loot and zombie places";
        for (std::size_t t = 0; t < places.layout.towns.size(); ++t) {
            int spawns = 0;
            const glm::vec3 centre = places.townCentre(t);
            for (const Anchor& a : places.anchors)
                if (a.kind == AnchorKind::Spawn && glm::distance(a.position, centre) < 150.0f) ++spawns;
            EXPECT_GE(spawns, 1) << places.layout.towns[t].name << " has no spawn point near it";
        }
    }
    {
        SCOPED_TRACE("surfaces are tagged and on the scenery layers; everything solid is static");
        std::set<std::string> tags;
        for (const engine::GameObject* o : island.device.world().objects()) {
            // Things without a collider are skipped, so the tags gathered here are those of
            // surfaces that can be hit.
            if (o->getComponents<engine::Collider>().empty()) continue;
            tags.insert(o->tag());
            EXPECT_TRUE(o->isStatic()) << o->name();
            EXPECT_TRUE(o->layer() == kLayerTerrain || o->layer() == kLayerStatic) << o->name();
        }
        for (const char* tag : {"Wood", "Tree", "Ground", "Stone", "Metal", "WaterContainer"}) EXPECT_TRUE(tags.contains(tag)) << tag;
        EXPECT_FALSE(tags.contains("Untagged"));
    }
    {
        SCOPED_TRACE("what collides is drawn, from the same shapes; things built alike share their mesh");
        std::map<std::string, const engine::RenderMesh*> meshes;
        for (const engine::GameObject* o : island.device.world().objects()) {
            const auto* r = o->getComponent<engine::Renderer>();
            if (!r) continue;
            ASSERT_TRUE(r->mesh()) << o->name();
            EXPECT_EQ(static_cast<int>(r->sharedMaterials().size()), r->mesh()->slotCount()) << o->name();
            // `emplace` keeps the first mesh stored under a name and returns that entry, so a
            // second mesh object with the same name has another address and fails the next check,
            // even if its contents are equal.
            const auto [at, fresh] = meshes.emplace(r->mesh()->name(), r->mesh().get());
            EXPECT_EQ(at->second, r->mesh().get()) << "two meshes called " << r->mesh()->name();
        }
        for (const BuildingPlacement& b : places.buildings) {
            const engine::GameObject* root = nullptr;
            for (const engine::GameObject* o : island.device.world().objects())
                if (o->name() == b.name) root = o;
            ASSERT_NE(root, nullptr) << b.name;
            const auto* shell = root->getComponent<engine::Renderer>();
            ASSERT_NE(shell, nullptr) << b.name;
            // Each surface's boxes are one triangle mesh: every colliding box's corners are in it.
            std::size_t solids = 0, corners = 0;
            for (const engine::MeshPart& part : shell->mesh()->parts()) {
                ASSERT_EQ(part.shape.kind(), engine::Shape::Kind::Triangles) << b.name;
                corners += part.shape.mesh()->vertices.size();
            }
            for (const engine::Transform* child : root->transform().children()) {
                const auto* box = child->gameObject().getComponent<engine::BoxCollider>();
                if (!box || child->gameObject().getComponent<engine::Renderer>()) continue;  // furniture draws itself
                ++solids;
                for (int c = 0; c < 8; ++c) {
                    // The shell's vertices are in the building's own space, so the corner is
                    // turned and moved by the child's local pose only, not into the world.
                    const glm::vec3 corner = child->localPosition() + child->localRotation() * engine::boxCorner(c, box->size() * 0.5f);
                    bool drawn = false;
                    for (const engine::MeshPart& part : shell->mesh()->parts())
                        for (const glm::vec3& v : part.shape.mesh()->vertices) drawn = drawn || glm::distance(v, corner) < 1e-4f;
                    EXPECT_TRUE(drawn) << b.name << " " << child->gameObject().name() << " corner " << c;
                }
            }
            EXPECT_EQ(solids * 8, corners) << b.name;
            EXPECT_LE(shell->mesh()->parts().size(), 3u) << b.name << ": one draw per surface";
        }
        for (const engine::GameObject* o : island.device.world().objects()) {
            // A wall or floor box has no renderer of its own and is drawn by its parent's shell,
            // so a renderer on either is enough. The terrain is left out of this rule.
            if (!o->getComponent<engine::Collider>() || o->name() == "Terrain") continue;
            EXPECT_TRUE(o->getComponent<engine::Renderer>() || (o->parentObject() && o->parentObject()->getComponent<engine::Renderer>()))
                << o->name() << " collides but is not drawn";
        }
    }
    {
        SCOPED_TRACE("nature stays off the beaches, the roads and the buildings");
        ASSERT_GT(places.natureCount, 1000u);
        const engine::GameObject* nature = nullptr;
        for (const engine::GameObject* o : island.device.world().objects())
            if (o->name() == "Nature" && !o->parentObject()) nature = o;
        ASSERT_NE(nature, nullptr);
        for (const engine::Transform* child : nature->transform().children()) {
            const glm::vec3 p = child->position();
            // Above the top of the beach, not merely above the sea, so nothing grows on the sand.
            EXPECT_GT(places.groundHeight(p.x, p.z), places.island.seaLevel + places.island.beachHeight) << child->gameObject().name();
            for (const IslandRoad& road : places.island.roads)
                EXPECT_GT(distanceToLine(road.points, {p.x, p.z}), places.layout.roads.road.width * 0.5f) << child->gameObject().name();
            // The margin of 1 m also keeps plants from touching a wall from outside.
            for (const BuildingPlacement& b : places.buildings) EXPECT_FALSE(b.covers({p.x, p.z}, 1.0f)) << b.name;
        }
    }
    {
        SCOPED_TRACE("a character walks through the front door into a house");
        const BuildingPlacement* house = nullptr;
        for (const BuildingPlacement& b : places.buildings)
            if (b.name.find(".house") != std::string::npos) house = house ? house : &b;
        ASSERT_NE(house, nullptr);
        const Opening* door = nullptr;
        for (const ExteriorOpening& e : house->kind->openings)
            if (e.side == WallSide::Front && e.opening.door) door = &e.opening;
        ASSERT_NE(door, nullptr);
        // The kind's size is a floor plan, its y the depth, and the front wall is on the positive
        // z side: adding to `front` goes outdoors, subtracting goes into the room.
        const float front = house->kind->size.y * 0.5f;
        engine::GameObject& walker = island.device.world().createObject("Walker");
        walker.setLayer(kLayerPlayer);
        // The controller's position is the middle of its 1.8 m body, so 1 m above the floor leaves
        // its feet 0.1 m over that level and it settles onto the ground.
        walker.transform().setPosition(house->toWorld({door->at, kFloorRise + 1.0f, front + 4.0f}));
        auto& body = walker.addComponent<engine::CharacterController>();
        body.setRadius(0.35f);
        body.setHeight(1.8f);
        const glm::vec3 inside = house->toWorld({door->at, kFloorRise, front - 2.5f});
        // The way is 6.5 m, about 130 steps of 0.05 m. The limit of 400 ends the loop if the
        // walker gets stuck, and the distance check below then reports where.
        for (int step = 0; step < 400; ++step) {
            glm::vec3 to = inside - walker.transform().position();
            // Only the level distance counts; the body's middle stays above the target on the
            // floor, so the full distance would not fall below 0.1.
            to.y = 0.0f;
            // Also keeps `normalize` from a zero vector. The stop radius is twice the step, so the
            // walker cannot jump across it.
            if (glm::length(to) < 0.1f) break;
            // The downward part of each step holds the body to the ground, so it follows changes
            // in height and is still grounded at the end.
            body.move(glm::normalize(to) * 0.05f + glm::vec3(0, -0.1f, 0));
        }
        const glm::vec3 p = walker.transform().position();
        EXPECT_LT(glm::distance(glm::vec2(p.x, p.z), glm::vec2(inside.x, inside.z)), 0.2f) << "stuck at " << p.x << " " << p.z;
        EXPECT_NEAR(p.y, inside.y + 0.9f, 0.3f) << "standing on the floor";
        EXPECT_TRUE(body.isGrounded());
    }
}

TEST(IslandPlaces, LevelsTheGroundUnderEveryBuilding) {
    IslandParameters p;
    ASSERT_TRUE(readIslandParameters(islandSceneFile(), p));
    IslandLayout layout;
    // The number of flats is passed so that a town naming a flat the island lacks is refused.
    ASSERT_TRUE(readLayout(layoutFileFor(islandSceneFile()), static_cast<int>(p.flats.size()), layout));
    // A slope, and one building across it.
    const auto field = generateIsland(p);
    BuildingKind kind;
    kind.size = {10.0f, 6.0f};
    // The placement points to `kind` and does not own it, so `kind` has to outlive it.
    BuildingPlacement b{"Test.house1", "house", &kind, {250.0f, 0.0f, 250.0f}, 30.0f};
    // The ground under the building's centre, before levelling, is the height that the whole
    // footprint must take.
    b.origin.y = field->height(b.origin.x + p.size * 0.5f, b.origin.z + p.size * 0.5f);
    // A copy is levelled, so `field` keeps the natural ground to compare with.
    std::vector<float> heights = field->heights();
    levelUnderBuildings(heights, *field, p, {b});
    engine::Heightfield levelled;
    ASSERT_TRUE(levelled.assign(field->samplesX(), field->samplesZ(), field->spacing(), std::move(heights)));
    // Covers the 10 by 6 m plan with its edges, where a wall would otherwise hang over a dip or
    // sink into a rise.
    for (float x = -5.0f; x <= 5.0f; x += 1.0f)
        for (float z = -3.0f; z <= 3.0f; z += 1.0f) {
            const glm::vec3 w = b.toWorld({x, 0.0f, z});
            EXPECT_NEAR(levelled.height(w.x + p.size * 0.5f, w.z + p.size * 0.5f), b.origin.y, 1e-3f) << x << " " << z;
        }
    // 20 m from the centre is 17 m beyond the wall. The heights are compared exactly, since
    // untouched land must keep its value bit for bit.
    const glm::vec3 far = b.toWorld({0.0f, 0.0f, 20.0f});
    EXPECT_EQ(levelled.height(far.x + p.size * 0.5f, far.z + p.size * 0.5f), field->height(far.x + p.size * 0.5f, far.z + p.size * 0.5f))
        << "land further off is untouched";
}

TEST(IslandPlaces, DoorsAndWindowsLeaveGapsInTheWalls) {
    BuildingKind kind;
    kind.size = {8.0f, 6.0f};
    kind.height = 3.0f;
    // An opening is its centre along the wall, its width, its bottom and top above the floor, and
    // whether it is a door. The door spans x from 0 to 2 up to 2.3 m; the window spans z from -1.6
    // to -0.4, between 0.9 m and 2 m.
    kind.openings = {{WallSide::Front, {1.0f, 2.0f, 0.0f, 2.3f, true}}, {WallSide::Left, {-1.0f, 1.2f, 0.9f, 2.0f, false}}};
    kind.roofShape = RoofShape::Gable;
    kind.roofRise = 2.0f;
    const BuildingSolids s = buildingSolids(kind);
    // Tests the walls alone, as boxes along the axes. The comparison is strict, so a point exactly
    // on a face counts as free.
    const auto blocked = [&](glm::vec3 point) {
        for (const Solid& w : s.walls)
            if (glm::all(glm::lessThan(glm::abs(point - w.center), w.size * 0.5f))) return true;
        return false;
    };
    const float y = kFloorRise;
    struct Probe {
        const char* what;
        glm::vec3 at;
        bool wall;
    };
    // The plan is 8 by 6 m, so its outer faces are at x = ±4 and z = ±3, and the wall probes sit
    // 0.1 m within them. The gable probe, 3.4 m up, is above the 3 m wall but below the 5 m ridge,
    // so it needs the wall's triangular top.
    const Probe probes[] = {
        {"the doorway", {1.0f, y + 1.0f, 2.9f}, false},
        {"above the door", {1.0f, y + 2.6f, 2.9f}, true},
        {"beside the door", {2.5f, y + 1.0f, 2.9f}, true},
        {"the window", {-3.9f, y + 1.5f, -1.0f}, false},
        {"under the window", {-3.9f, y + 0.5f, -1.0f}, true},
        {"the back wall", {0.0f, y + 1.0f, -2.9f}, true},
        {"the right wall", {3.9f, y + 1.0f, 0.0f}, true},
        {"the gable end", {3.9f, y + 3.4f, 0.0f}, true},
        {"the room", {0.0f, y + 1.0f, 0.0f}, false},
    };
    for (const Probe& p : probes) EXPECT_EQ(blocked(p.at), p.wall) << p.what;
    ASSERT_EQ(s.roof.size(), 2u);
    for (const Solid& slab : s.roof) {
        // Each slab's top reaches the ridge and slopes down past the wall.
        const glm::vec3 up = slab.rotation * glm::vec3(0, 1, 0);
        EXPECT_GT(up.y, 0.7f);
        // The roof rises 2 m over half the 6 m depth, a slope of about 33.7 degrees, so a slab's
        // normal leans by a sine of about 0.555. The two slabs lean opposite ways, hence the
        // absolute value.
        EXPECT_NEAR(std::fabs(up.z), std::sin(std::atan2(2.0f, 3.0f)), 1e-4f);
    }
    ASSERT_EQ(s.floor.size(), 1u);
    // The centre plus half the thickness is the floor's upper face, the height at which rooms and
    // probes are placed.
    EXPECT_NEAR(s.floor[0].center.y + s.floor[0].size.y * 0.5f, kFloorRise, 1e-5f);
}

TEST(IslandPlaces, RoadsLieOnTheGroundFacingUp) {
    RoadSettings settings;
    // Slopes along x and waves along z, so a road laid flat or at one height would cut into it or
    // float.
    const auto hill = [](float x, float z) { return 0.05f * x + std::sin(z * 0.1f); };
    const std::vector<glm::vec2> line = roundedLine({{0, 0}, {40, 0}, {40, 40}}, 10.0f, 4.0f);
    ASSERT_GE(line.size(), 18u);
    // Steps of 4 m, the last up to a quarter longer rather than a sliver.
    for (std::size_t i = 1; i < line.size(); ++i) EXPECT_LT(glm::distance(line[i], line[i - 1]), 5.01f);
    EXPECT_EQ(line.front(), glm::vec2(0, 0));
    EXPECT_EQ(line.back(), glm::vec2(40, 40));
    // A sharp corner would give 0. A circular arc of radius 10 m passes about 4.1 m from it, so 2
    // leaves room for another curve.
    EXPECT_GT(distanceToLine(line, {40, 0}), 2.0f) << "the corner is rounded";

    // 8 km in steps of 1 cm would be some 800,000 samples; the result has to stay within a fixed
    // limit instead.
    EXPECT_LE(roundedLine({{0, 0}, {4000, 0}, {4000, 4000}}, 10.0f, 0.01f).size(), 20002u) << "a long line costs bounded samples";

    const auto mesh = roadMesh(line, 6.0f, settings, hill);
    ASSERT_TRUE(mesh->validate());
    const std::size_t n = line.size();
    // Each sample of the line has two surface vertices and two skirt vertices. A stretch between
    // samples has two surface triangles and two for the skirt on each side, and each end is closed
    // by two more: 20 samples give 80 vertices and 118 triangles.
    EXPECT_EQ(mesh->vertices.size(), 4 * n);
    EXPECT_EQ(mesh->triangleCount(), 6 * (n - 1) + 4);
    for (std::size_t i = 0; i < 2 * n; ++i) {
        const glm::vec3 v = mesh->vertices[i];
        EXPECT_GE(v.y, hill(v.x, v.z) + settings.groundOffset - 1e-4f) << "surface vertex " << i;
        // The surface vertices fill the first half of the array and the skirts the second, in the
        // same order, so vertex i has its skirt at 2n + i.
        const glm::vec3 skirt = mesh->vertices[2 * n + i];
        EXPECT_LT(skirt.y, hill(skirt.x, skirt.z)) << "its skirt reaches into the ground";
    }
    // Each stretch has its two surface triangles first, then its two skirts'.
    for (std::size_t t = 0; t < 6 * (n - 1); t += (t % 6 == 0 ? 1 : 5)) {
        const std::uint32_t* tri = &mesh->triangles[t * 3];
        const glm::vec3 a = mesh->vertices[tri[0]], b = mesh->vertices[tri[1]], c = mesh->vertices[tri[2]];
        // The cross product points to the side from which the corners run anticlockwise, so a
        // positive y means that the road is seen from above.
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f) << "triangle " << t;
    }
}

struct BadLayout {
    const char* what;
    const char* patch;    // a JSON merge patch on the shipped file
    const char* message;  // part of the error
};

TEST(IslandPlaces, BadPlacesFilesFailNamingTheField) {
    std::string text;
    ASSERT_TRUE(engine::files::readAll(layoutFileFor(islandSceneFile()), text));
    const nlohmann::json shipped = nlohmann::json::parse(text);
    const BadLayout cases[] = {
        {"an unknown surface tag", R"({"surfaces": {"brick": {"tag": "Brick"}}})", "surfaces.brick: field \"tag\": not a surface tag"},
        {"a bad colour", R"({"surfaces": {"brick": {"colour": "red"}}})", "field \"colour\""},
        {"a prop of no surface", R"({"props": {"crate": {"surface": "cardboard"}}})", "props.crate: field \"surface\": no surface"},
        {"a building of no kind", R"({"towns": [{"name": "X", "flat": 0, "buildings": [{"kind": "castle", "at": [0, 0]}]}]})", "no building kind \"castle\""},
        {"a flat the island lacks", R"({"towns": [{"name": "X", "flat": 9}]})", "towns[0]: field \"flat\""},
        {"a door off the wall", R"({"buildings": {"shed": {"openings": [{"side": "front", "at": 2.2, "width": 2, "door": true}]}}})", "the opening leaves the wall"},
        {"a slanted partition", R"({"buildings": {"shed": {"partitions": [{"from": [-1, -1], "to": [1, 1]}]}}})", "along x or along z"},
        {"a room outside", R"({"buildings": {"shed": {"rooms": [{"name": "Out", "at": [9, 0]}]}}})", "rooms[0]: field \"at\": outside"},
        {"a misspelt field", R"({"nature": {"sead": 3}})", "\"sead\": unknown field"},
        {"a misspelt field of a one-part prop", R"({"props": {"crate": {"colour": "#ffffff"}}})", "props.crate: field \"colour\": unknown field"},
        {"an unknown anchor kind", R"({"towns": [{"name": "X", "flat": 0, "anchors": [{"name": "A", "kind": "treasure", "at": [0, 0]}]}]})", "field \"kind\""},
        {"densities past 1", R"({"nature": {"kinds": [{"prop": "rock", "density": 0.7}, {"prop": "bush", "density": 0.5}]}})", "kinds[1]: field \"density\": the kinds' densities add up to more than 1"},
        {"a point far out", R"({"paths": [{"points": [[0, 0], [1e9, 0]]}]})", "points[1]: out of range"},
    };
    for (const BadLayout& c : cases) {
        SCOPED_TRACE(c.what);
        nlohmann::json file = shipped;
        // A merge patch joins objects field by field but replaces an array whole. The brick's new
        // tag leaves its other fields as shipped, while a patch of "towns" leaves only the patch's
        // own town.
        file.merge_patch(nlohmann::json::parse(c.patch));
        IslandLayout layout;
        // One empty path serves as a marker: a parser that cleared or filled the layout before
        // finding the fault would change the count.
        layout.paths.push_back({});
        const engine::Status s = parseLayout(file, "BigMap1.places.json", 4, layout);
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(c.message), std::string::npos) << s.error();
        EXPECT_EQ(layout.paths.size(), 1u) << "untouched on failure";
    }
    nlohmann::json tooMany = shipped;
    tooMany["paths"] = nlohmann::json::array();
    // Runs up to and including the limit, so there is one path too many. Each path is valid by
    // itself, which leaves the count as the only fault.
    for (std::size_t i = 0; i <= kMaxLayoutEntries; ++i) tooMany["paths"].push_back({{"points", {{0, 0}, {1, 1}}}});
    IslandLayout layout;
    EXPECT_FALSE(parseLayout(tooMany, "BigMap1.places.json", 4, layout));
    EXPECT_TRUE(parseLayout(shipped, "BigMap1.places.json", 4, layout));
}

TEST(IslandPlaces, AnIslandWithoutAPlacesFileIsBuiltBare) {
    testing_support::TempDir dir;
    std::string scene;
    ASSERT_TRUE(engine::files::readAll(islandSceneFile(), scene));
    // Saved under a new name in an empty directory, so there is no "Bare.places.json" beside it. A
    // missing places file is accepted; the damaged one written later must fail and be named in the
    // error.
    ASSERT_TRUE(engine::files::writeAtomic(dir.path() / "Bare.json", scene));
    engine::Device device{{.dataDir = dir.path(), .name = "bare"}};
    engine::Device::Scope in{device};
    IslandPlaces places;
    ASSERT_TRUE(buildIslandPlaces(device.world(), dir.path() / "Bare.json", places));
    EXPECT_NE(places.terrain, nullptr);
    EXPECT_TRUE(places.buildings.empty());
    EXPECT_TRUE(places.anchors.empty());

    ASSERT_TRUE(engine::files::writeAtomic(dir.path() / "Bare.places.json", "{ not json"));
    // A second device, because the first one's world already holds an island.
    engine::Device other{{.dataDir = dir.path(), .name = "damaged"}};
    engine::Device::Scope inOther{other};
    const engine::Status damaged = buildIslandPlaces(other.world(), dir.path() / "Bare.json", places);
    ASSERT_FALSE(damaged);
    EXPECT_NE(damaged.error().find("Bare.places.json: not valid JSON"), std::string::npos) << damaged.error();
    EXPECT_NE(places.terrain, nullptr) << "the island stands without its places";
}

}  // namespace
}  // namespace content
