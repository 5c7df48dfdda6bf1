// Navigation: the mesh built from static colliders, the nearest point on it, and agents walking
// around an obstacle, stopping at their stopping distance, off the mesh and warped.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "engine/navigation/nav_mesh.h"
#include "engine/navigation/nav_mesh_agent.h"
#include "engine/physics/colliders.h"
#include "engine/scenes.h"
#include "engine/transform.h"
#include "physics_fixture.h"

namespace engine {
namespace {

// A 40 m square of ground with a wall across the middle (x = 0, from z = -8 to 8).
class Navigation : public testing_physics::PhysicsTest {
protected:
    // The ground and wall are made before the surface because adding the surface builds the mesh
    // from the static colliders already there; the tests use it without running a frame first. The
    // ground's top is at y = 0.
    Navigation() {
        ground({0, 0, 0}, {40, 1, 40});
        GameObject& wall = object("wall", {0, 1.5f, 0});
        wall.setStatic(true);
        wall.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 3, 16));
        NavMeshBuildSettings settings;
        // Small enough that the 40 m square takes more than one tile, which the first test checks.
        settings.tileSize = 32;
        surface = &object("navigation", {0, 0, 0}).addComponent<NavMeshSurface>(settings);
    }

    // Looks the mesh up by device each time, so it also serves after the surface has been
    // destroyed.
    NavMesh& nav() { return NavMesh::of(device); }

    NavMeshAgent& agent(glm::vec3 at) { return object("zombie", at).addComponent<NavMeshAgent>(); }

    // Frames until the agent stops or `seconds` pass; the largest |x| < 0.5 seen while crossing
    // the wall's band, to tell whether it ever walked through the wall.
    bool crossedTheWall = false;
    // Runs every frame of the given time, even after the agent has arrived, and looks at its
    // position after each one. 10 s is 500 frames. The flag is only ever set, so a single frame
    // inside the wall is enough to fail the test that reads it.
    void run(NavMeshAgent& a, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02f); ++i) {
            frames(1);
            const glm::vec3 p = a.transform().position();
            if (std::fabs(p.x) < 0.5f && std::fabs(p.z) < 8.0f) crossedTheWall = true;
        }
    }

    // The component belongs to its object, so the pointer must not be used once a test has
    // destroyed that object.
    NavMeshSurface* surface = nullptr;
};

TEST_F(Navigation, TheMeshCoversTheGroundButNotTheWall) {
    // The build may fail without a logged error, so errors is checked before its first entry is
    // read.
    ASSERT_TRUE(nav().hasMesh()) << (errors.empty() ? "" : errors[0]);
    EXPECT_GT(nav().tileCount(), 1);
    NavMeshHit hit;
    ASSERT_TRUE(nav().samplePosition({5, 1, 5}, hit, 2.0f));
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.3f);
    EXPECT_EQ(hit.mask, 1 << kNavWalkableArea);
    // The query point is 1 m up and the mesh may lie a little off y = 0, so the distance is
    // compared with the height returned: a hit at y = 0.1 is 0.9 away.
    EXPECT_NEAR(hit.distance, 1.0f - hit.position.y, 1e-3f);

    // On the wall's top there is nothing (too narrow once the agent's radius is kept off its
    // edges); the nearest point is beside it, on the ground.
    EXPECT_FALSE(nav().samplePosition({0, 3, 0}, hit, 1.0f));
    ASSERT_TRUE(nav().samplePosition({0, 0, 0}, hit, 2.0f));
    // Half the wall's thickness plus the agent's radius, less 0.35 of tolerance for the mesh's
    // grid: at least 0.65 m from the wall's middle.
    EXPECT_GE(std::fabs(hit.position.x), 0.5f + 0.5f - 0.35f) << "kept an agent radius off the wall";

    EXPECT_FALSE(nav().samplePosition({60, 0, 0}, hit, 5.0f)) << "off the mesh, out of reach";
    EXPECT_TRUE(nav().samplePosition({22, 0, 0}, hit, 5.0f)) << "off the mesh, within reach";
    // The ground ends at x = 20 and the mesh about a radius earlier, at 19.5. From 22 that is some
    // 2.5 m away, from 60 some 40 m.
    EXPECT_NEAR(hit.position.x, 19.5f, 0.4f);
    EXPECT_FALSE(nav().samplePosition({5, 0, 5}, hit, 2.0f, 0)) << "no area in the mask";
    EXPECT_FALSE(nav().samplePosition({5, 0, 5}, hit, -1.0f));
    EXPECT_TRUE(nav().samplePosition({5, 0, 5}, hit, 1e30f));
    // A huge reach is accepted around a point near the mesh, but a huge position finds nothing
    // even with the same reach.
    EXPECT_FALSE(nav().samplePosition({1e30f, 0, 5}, hit, 1e30f));
}

TEST_F(Navigation, PathsGoAroundTheWallAndStopShortOfWhatCannotBeReached) {
    // A pen of walls at x 10..16, z -3..3 with no way in.
    for (const auto& [at, size] : {std::pair{glm::vec3(13, 1.5f, -3), glm::vec3(7, 3, 1)}, {glm::vec3(13, 1.5f, 3), glm::vec3(7, 3, 1)},
                                   {glm::vec3(10, 1.5f, 0), glm::vec3(1, 3, 7)}, {glm::vec3(16, 1.5f, 0), glm::vec3(1, 3, 7)}}) {
        GameObject& w = object("pen", at);
        w.setStatic(true);
        w.addComponent<BoxCollider>(glm::vec3(0.0f), size);
    }
    // The mesh does not pick up new colliders by itself, so the pen counts only after this
    // rebuild.
    ASSERT_TRUE(surface->build());

    NavMeshPath path;
    ASSERT_TRUE(nav().calculatePath({-5, 0, 0}, {5, 0, 0}, path));
    EXPECT_EQ(path.status, NavMeshPathStatus::Complete);
    // The two ends are corners too, and the straight line between them runs through the wall, so
    // at least one turn must be added.
    ASSERT_GE(path.corners.size(), 3u) << "it turns round an end of the wall";
    EXPECT_NEAR(path.corners.front().x, -5.0f, 0.1f);
    EXPECT_NEAR(path.corners.back().x, 5.0f, 0.1f);
    for (const glm::vec3& c : path.corners) EXPECT_TRUE(std::fabs(c.x) >= 0.5f || std::fabs(c.z) >= 8.0f) << c.x << " " << c.z;

    // The result is false for a partial path as well; only the status tells a path that stops
    // short from no path at all.
    EXPECT_FALSE(nav().calculatePath({-5, 0, 0}, {13, 0, 0}, path)) << "inside the pen";
    EXPECT_EQ(path.status, NavMeshPathStatus::Partial);
    const glm::vec3 end = path.corners.back();
    EXPECT_TRUE(end.x < 10.0f || end.x > 16.0f || std::fabs(end.z) > 3.0f) << "ends outside the pen: " << end.x << " " << end.z;
    EXPECT_LT(glm::distance(end, glm::vec3(13, 0, 0)), 5.0f) << "as near it as the way goes";

    EXPECT_FALSE(nav().calculatePath({-5, 0, 0}, {60, 0, 0}, path)) << "off the mesh";
    EXPECT_EQ(path.status, NavMeshPathStatus::Invalid);
    // The same path object still held the partial route, so this shows that an invalid query
    // clears the old corners.
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(nav().calculatePath({NAN, 0, 0}, {5, 0, 0}, path));
}

TEST_F(Navigation, AnAgentWalksAroundTheWallToItsDestination) {
    NavMeshAgent& a = agent({-5, 0, 0});
    ASSERT_TRUE(a.isOnNavMesh());
    ASSERT_TRUE(a.setDestination({5, 0, 0}));
    EXPECT_EQ(a.destination(), glm::vec3(5, 0, 0));
    frames(5);
    // Any way round passes |z| = 8 at x = 0, so it is at least 2 * sqrt(25 + 64), about 18.9 m.
    // Five frames are 0.1 s, too short to walk much of it.
    EXPECT_GT(a.remainingDistance(), 10.5f) << "the way round is longer than the 10 m straight line";
    EXPECT_GT(glm::length(a.velocity()), 0.5f);
    run(a, 20.0f);
    EXPECT_FALSE(crossedTheWall);
    EXPECT_LT(glm::distance(a.transform().position(), glm::vec3(5, 0, 0)), 0.3f);
    // Arriving drops the path, so hasPath() turns false without a call to clear it.
    EXPECT_FALSE(a.hasPath());
    EXPECT_LT(glm::length(a.velocity()), 0.01f);
}

TEST_F(Navigation, AnAgentStopsAtItsStoppingDistance) {
    NavMeshAgent& a = agent({-15, 0, 12});
    a.setStoppingDistance(3.0f);
    a.setSpeed(5.0f);
    ASSERT_TRUE(a.setDestination({5, 0, 12}));
    run(a, 10.0f);
    // The line z = 12 passes clear of the wall, which ends at z = 8, so the straight distance and
    // the remaining path should agree.
    const float left = glm::distance(a.transform().position(), glm::vec3(5, 0, 12));
    EXPECT_NEAR(left, 3.0f, 0.15f);
    EXPECT_NEAR(a.remainingDistance(), left, 0.2f);
    // Facing where it walked (+x).
    EXPECT_GT(a.transform().forward().x, 0.95f);
    // The same destination again changes nothing; a new one starts it again.
    EXPECT_TRUE(a.setDestination({5, 0, 12}));
    frames(10);
    EXPECT_NEAR(glm::distance(a.transform().position(), glm::vec3(5, 0, 12)), left, 0.1f);
    // The agent rests near x = 2, so the new goal is 13 m off and it should stop again near x =
    // 12.
    ASSERT_TRUE(a.setDestination({15, 0, 12}));
    run(a, 5.0f);
    EXPECT_NEAR(glm::distance(a.transform().position(), glm::vec3(15, 0, 12)), 3.0f, 0.15f);
}

TEST_F(Navigation, AgentsOffTheMeshAreNotPlacedUntilMovedOntoIt) {
    NavMeshAgent& a = agent({5, 30, 5});  // far above the ground
    EXPECT_FALSE(a.isOnNavMesh());
    // The destination is on the mesh; the call is refused because the agent itself is not.
    EXPECT_FALSE(a.setDestination({10, 0, 10}));
    EXPECT_FLOAT_EQ(a.remainingDistance(), 0.0f);
    a.transform().setPosition({5, 0.1f, 5});  // dropped to the ground, as a spawn check does
    // No frame runs after the move, so the question itself has to take the new position into
    // account.
    EXPECT_TRUE(a.isOnNavMesh());

    EXPECT_FALSE(a.warp({100, 0, 0}));
    EXPECT_FALSE(a.warp({1e30f, 0, 0}));
    EXPECT_TRUE(a.isOnNavMesh()) << "a failed warp leaves the agent where it was";
    EXPECT_NEAR(a.transform().position().x, 5.0f, 1e-3f);
    // The target is 0.5 m up, but the agent is put on the mesh below it, hence the check for a
    // height near 0.
    ASSERT_TRUE(a.warp({-10, 0.5f, -10}));
    EXPECT_NEAR(a.transform().position().x, -10.0f, 1e-3f);
    EXPECT_NEAR(a.transform().position().y, 0.0f, 0.3f);
}

TEST_F(Navigation, TheMeshGoesWithItsSurfaceAndAgentsFollowRebuilds) {
    NavMeshAgent& a = agent({5, 0, 5});
    ASSERT_TRUE(a.isOnNavMesh());
    world().destroy(surface->gameObject());
    // destroy takes effect at the end of the frame, so one has to run before the mesh is gone.
    frames(1);
    EXPECT_FALSE(nav().hasMesh());
    EXPECT_FALSE(a.isOnNavMesh());
    // Built directly, with no surface in the world. The agent finds its place on the new mesh
    // without any call on it.
    ASSERT_TRUE(nav().build(world(), NavMeshBuildSettings{}));
    EXPECT_TRUE(a.isOnNavMesh());
}

using SceneNavigation = testing_physics::PhysicsTest;

// In a scene load the surface wakes once the whole scene exists, so geometry made after it counts.
TEST_F(SceneNavigation, TheSurfaceBuildsOnceTheSceneExists) {
    ASSERT_TRUE(device.scenes().add("Field", [](World& w) {
        w.createObject("navigation").addComponent<NavMeshSurface>();
        GameObject& g = w.createObject("ground");
        g.setStatic(true);
        g.transform().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(20, 1, 20));
    }));
    ASSERT_TRUE(device.scenes().loadScene("Field"));
    NavMeshHit hit;
    EXPECT_TRUE(NavMesh::of(device).samplePosition({3, 0, 3}, hit, 1.0f));
    // The second load replaces the first scene, and the old surface's going must not take the new
    // mesh with it.
    ASSERT_TRUE(device.scenes().loadScene("Field"));
    EXPECT_TRUE(NavMesh::of(device).samplePosition({3, 0, 3}, hit, 1.0f)) << "rebuilt by the new scene's surface";
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(Navigation, BadSettingsAndEmptyScenesFailWithAReason) {
    NavMeshBuildSettings bad;
    bad.cellSize = 0.0f;
    const Status s = nav().build(world(), bad);
    EXPECT_FALSE(s);
    EXPECT_NE(s.error().find("cellSize"), std::string::npos) << s.error();
    // The constructor had built a good mesh, so a build refused for its settings leaves none
    // behind rather than the old one.
    EXPECT_FALSE(nav().hasMesh());

    // Declared before the device so that the directory outlives the device that uses it.
    testing_support::TempDir otherDir;
    Device other({.dataDir = otherDir.path(), .name = "empty"});
    const Status empty = NavMesh::of(other).build(other.world(), NavMeshBuildSettings{});
    EXPECT_FALSE(empty);
    EXPECT_NE(empty.error().find("no static geometry"), std::string::npos) << empty.error();
}

}  // namespace
}  // namespace engine
