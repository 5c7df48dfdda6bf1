// The island: the same seed grows the same island, its shape (sea, beach, flats), the scene file
// and its errors, and the terrain object with its collider and navigation mesh.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "content/layers.h"
#include "content/terrain/island.h"
#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/navigation/nav_mesh.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/world.h"
#include "support/keep_messages.h"
#include "support/small_island.h"
#include "support/temp_dir.h"

namespace content {
namespace {

using testing_support::smallIsland;

// `BuildsTheTerrainWithItsColliderAndNavigationMesh` compares the terrain built from this text
// with `smallIsland()`, so both must describe the same island: change a number here and the height
// under the ray no longer matches. The "towns" entry beside "island" shows that a foreign
// top-level section is not an error.
const char* kSmallScene = R"({
  "island": {
    "seed": 7, "size": 300, "radius": 110, "coastScale": 80, "beachWidth": 15, "inlandRamp": 50,
    "hillHeight": 15, "hillScale": 60,
    "flats": [{ "x": 20, "z": -10, "radius": 15, "blend": 10, "height": 4 }],
    "navMesh": { "cellSize": 0.5 }
  },
  "towns": "read by another reader"
})";

// Folds the bit pattern of each height into one number by xor and multiply, wrapping at 64 bits.
// Order counts as well as value, and a difference in the last bit of one height changes the
// result, which a comparison with a tolerance would let through.
std::uint64_t fingerprint(const engine::Heightfield& field) {
    std::uint64_t h = 1469598103934665603ull;
    for (float v : field.heights()) {
        std::uint32_t bits;
        // Copies the bytes, since reading a float through an integer pointer is undefined
        // behaviour.
        std::memcpy(&bits, &v, sizeof(bits));
        h = (h ^ bits) * 1099511628211ull;
    }
    return h;
}

TEST(Island, TheSameSeedGrowsTheSameIsland) {
    const auto a = generateIsland(smallIsland());
    const auto b = generateIsland(smallIsland());
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->heights(), b->heights());
    // Without this, a generator that ignored its seed would still pass the comparison above.
    EXPECT_NE(generateIsland(smallIsland(8))->heights(), a->heights());
    // Pinned: every device must grow this island bit for bit; a change here changes the world.
    EXPECT_EQ(fingerprint(*a), 4268773959503542619u);
}

TEST(Island, HasSeaAroundABeachAndLevelGroundForTowns) {
    const IslandParameters p = smallIsland();
    const auto field = generateIsland(p);
    ASSERT_TRUE(field);
    // 150 steps of 2 m make the 300 m side, and both ends carry a sample.
    EXPECT_EQ(field->samplesX(), 151);
    EXPECT_FLOAT_EQ(field->spacing(), 2.0f);
    // The field counts from its corner while the island is described from its centre, so half the
    // side is added: on a 300 m island, x = -149 reads the field at 1.
    const auto at = [&](float x, float z) { return field->height(x + p.size * 0.5f, z + p.size * 0.5f); };
    EXPECT_FLOAT_EQ(at(-149, -149), p.seaLevel - p.seaDepth) << "the corners are deep sea";
    EXPECT_GT(at(0, 0), p.seaLevel + p.beachHeight);
    EXPECT_GT(field->maxHeight(), p.seaLevel + p.inlandHeight);
    // Probes a slanting line across the flat centred at (20, -10). The furthest, at dx = -10, is
    // (10, -15), about 11.2 m from the centre and so inside the 15 m radius, before the blend
    // begins.
    for (float dx : {-10.0f, 0.0f, 8.0f}) EXPECT_NEAR(at(20 + dx, -10 + dx * 0.5f), 4.0f, 1e-3f) << dx;
    // Walking out from the centre the land comes down to the sea through a low beach.
    bool sawBeach = false;
    // Walks along z = 40 in steps of 1 m; one sample between the sea and the top of the beach is
    // enough. A cliff falling straight into the water would leave none.
    for (float x = 0; x < 150; x += 1) {
        const float h = at(x, 40);
        if (h > p.seaLevel && h <= p.seaLevel + p.beachHeight + 0.01f) sawBeach = true;
    }
    EXPECT_TRUE(sawBeach);
}

TEST(Island, TheSceneFileDescribesAnIslandOneToTwoKilometresAcross) {
    IslandParameters p;
    ASSERT_TRUE(readIslandParameters(islandSceneFile(), p));
    const auto field = generateIsland(p);
    ASSERT_TRUE(field);
    // Both start at the centre and only move outwards, so the result is the island's full extent
    // over the sampled rows, not the width of one row.
    float west = 0, east = 0;
    for (int x = 0; x < field->samplesX(); ++x) {
        const float wx = static_cast<float>(x) * p.spacing - p.size * 0.5f;
        // Each column is visited but only one row in four, which cuts the work to a quarter.
        for (int z = 0; z < field->samplesZ(); z += 4) {
            if (field->at(x, z) <= p.seaLevel) continue;
            west = std::min(west, wx);
            east = std::max(east, wx);
        }
    }
    EXPECT_GT(east - west, 1000.0f);
    EXPECT_LT(east - west, 2000.0f);
    EXPECT_LT(east - west, p.size - 100.0f) << "sea all round";
}

struct BadScene {
    const char* what;
    const char* json;
    const char* message;  // a part of the error
};

TEST(Island, BadSceneFilesFailNamingTheField) {
    // Apart from the case's own fault, each island section gives the required seed, size and
    // radius, so no other missing field is reported first. A radius of 200 fails because half of
    // 300 is 150. Indexes in the messages count from 0, so the second flat is flats[1].
    const BadScene cases[] = {
        {"not JSON", "{ island", "not valid JSON"},
        {"no island", R"({"towns": []})", "no \"island\" section"},
        {"no seed", R"({"island": {"size": 300, "radius": 100}})", "\"seed\": missing"},
        {"size too big", R"({"island": {"seed": 1, "size": 1e9, "radius": 100}})", "\"size\": must be"},
        {"radius past the edge", R"({"island": {"seed": 1, "size": 300, "radius": 200}})", "\"radius\""},
        {"a misspelt field", R"({"island": {"seed": 1, "size": 300, "radius": 100, "hilHeight": 3}})", "\"hilHeight\": unknown field"},
        {"too fine", R"({"island": {"seed": 1, "size": 8000, "radius": 100, "spacing": 0.5}})", "\"spacing\": too fine"},
        {"a flat without radius", R"({"island": {"seed": 1, "size": 300, "radius": 100, "flats": [{"x": 0, "z": 0, "radius": 5}, {"x": 0, "z": 0}]}})", "flats[1]: field \"radius\": missing"},
        {"a road of one point", R"({"island": {"seed": 1, "size": 300, "radius": 100, "roads": [{"points": [[0, 0]]}]}})", "roads[0]: field \"points\""},
        {"a bad point", R"({"island": {"seed": 1, "size": 300, "radius": 100, "roads": [{"points": [[0, 0], [1]]}]}})", "points[1]: expected [x, z]"},
        {"bad navigation", R"({"island": {"seed": 1, "size": 300, "radius": 100, "navMesh": {"tileSize": 4}}})", "navMesh: field \"tileSize\""},
        {"octaves as text", R"({"island": {"seed": 1, "size": 300, "radius": 100, "hillOctaves": "five"}})", "\"hillOctaves\": expected a whole number"},
    };
    testing_support::TempDir dir;
    for (const BadScene& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / "scene.json";
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // it is read; opening it also empties the previous case's file.
        std::ofstream(file) << c.json;
        IslandParameters p;
        // A value that no case contains, so a reader that stored fields before finding the fault
        // would show.
        p.seed = 99;
        const engine::Status s = readIslandParameters(file, p);
        ASSERT_FALSE(s);
        EXPECT_NE(s.error().find(c.message), std::string::npos) << s.error();
        EXPECT_EQ(p.seed, 99u) << "untouched on failure";
    }
    IslandParameters p;
    const engine::Status missing = readIslandParameters(dir.path() / "nowhere.json", p);
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("Failed to load file"), std::string::npos) << missing.error();
}

// `errors` and `dir` are declared before `device`: the log handler writes into `errors` and the
// device is given the directory's path, so both must be there first and go last.
class IslandWorld : public ::testing::Test {
protected:
    IslandWorld() {
        testing_support::keepMessages(device.log(), errors, {engine::LogType::Error});
    }
    testing_support::TempDir dir;
    std::vector<std::string> errors;
    engine::Device device{{.dataDir = dir.path(), .name = "island"}};
    engine::Device::Scope in{device};
};

TEST_F(IslandWorld, BuildsTheTerrainWithItsColliderAndNavigationMesh) {
    const auto file = dir.path() / "BigMap1.json";
    std::ofstream(file) << kSmallScene;
    engine::GameObject* terrain = nullptr;
    ASSERT_TRUE(buildIsland(device.world(), file, &terrain));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(terrain->name(), "Terrain");
    EXPECT_EQ(terrain->layer(), kLayerTerrain);
    EXPECT_TRUE(terrain->isStatic());
    ASSERT_NE(terrain->getComponent<engine::HeightfieldCollider>(), nullptr);
    EXPECT_TRUE(errors.empty()) << errors.front();

    // Made from the parameters rather than the scene file, so the ray below checks the reader, the
    // generator and the collider against each other.
    const IslandParameters p = smallIsland();
    const auto field = generateIsland(p);
    engine::RaycastHit hit;
    ASSERT_TRUE(engine::PhysicsWorld::of(device).raycast({5, 300, 5}, {0, -1, 0}, hit, 1000.0f,
                                                         engine::LayerMask::of(kLayerTerrain)));
    EXPECT_EQ(hit.object, terrain);
    EXPECT_NEAR(hit.point.y, field->height(5 + p.size * 0.5f, 5 + p.size * 0.5f), 1e-3f);

    engine::NavMesh& nav = engine::NavMesh::of(device);
    ASSERT_TRUE(nav.hasMesh());
    engine::NavMeshHit onLand;
    ASSERT_TRUE(nav.samplePosition({20, 4, -10}, onLand, 2.0f)) << "on the town's flat";
    EXPECT_NEAR(onLand.position.y, 4.0f, 0.5f) << "the mesh rides a cell or two above the ground";
    // The point lies about 198 m from the centre, well outside the 110 m radius, and at the depth
    // of the sea floor, so a mesh laid there would be found.
    EXPECT_FALSE(nav.samplePosition({-140, p.seaLevel - p.seaDepth, -140}, onLand, 10.0f)) << "no walking on the sea floor";
}

TEST_F(IslandWorld, ABadFileAddsNothing) {
    // Valid JSON that lacks the required size and radius. The object count must stay the same, so
    // a failed build may not leave a half-made terrain behind.
    const auto file = dir.path() / "BigMap1.json";
    std::ofstream(file) << R"({"island": {"seed": 1}})";
    const std::size_t before = device.world().objectCount();
    EXPECT_FALSE(buildIsland(device.world(), file));
    EXPECT_EQ(device.world().objectCount(), before);
}

}  // namespace
}  // namespace content
