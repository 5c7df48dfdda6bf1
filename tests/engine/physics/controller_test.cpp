// The character controller: walking on flat ground, falling and landing, steps, slopes up to and
// past the limit, sliding along walls, and its own hierarchy.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/trigonometric.hpp>

#include "engine/physics/character_controller.h"
#include "engine/physics/physics.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "physics_fixture.h"

namespace engine {
namespace {

constexpr float kDt = 0.02f;

class Controller : public testing_physics::PhysicsTest {
protected:
    Controller() { ground({0, 0, 0}, {100, 1, 100}); }

    // A 2 m capsule whose object stands at its feet.
    CharacterController& character(glm::vec3 feet) {
        GameObject& o = object("player", feet);
        auto& c = o.addComponent<CharacterController>();
        c.setCenter({0, 1, 0});
        return c;
    }

    // Walks `velocity` (m/s) for `seconds` with gravity, as a game would, one frame per move.
    void walk(CharacterController& c, glm::vec3 velocity, float seconds) {
        float fall = 0.0f;
        for (int i = 0; i < static_cast<int>(seconds / kDt); ++i) {
            device.step(kDt);
            fall = c.isGrounded() ? -2.0f : fall - 9.81f * kDt;
            c.move((velocity + glm::vec3(0, fall, 0)) * kDt);
        }
    }

    // A ramp rising along +x from x0 at `degrees`, 10 m wide in z, as a mesh facing up.
    void ramp(float x0, float degrees, float length) {
        auto mesh = std::make_shared<Mesh>();
        const float top = std::tan(glm::radians(degrees)) * length;
        mesh->vertices = {{x0, 0, -5}, {x0, 0, 5}, {x0 + length, top, -5}, {x0 + length, top, 5}};
        mesh->triangles = {0, 1, 2, 2, 1, 3};
        GameObject& o = object("ramp", {0, 0, 0});
        o.setStatic(true);
        o.addComponent<MeshCollider>(mesh);
    }

    static float feet(const CharacterController& c) { return c.transform().position().y; }
};

TEST_F(Controller, WalksOnFlatGroundAtItsHeightAndReportsItsVelocity) {
    auto& c = character({0, 0.05f, 0});
    walk(c, {2, 0, 0}, 1.0f);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(feet(c), 0.04f, 0.05f);
    EXPECT_NEAR(c.transform().position().x, 2.0f, 0.05f);
    EXPECT_NEAR(c.velocity().x, 2.0f, 1e-3f);
    EXPECT_NEAR(std::sqrt(c.velocity().x * c.velocity().x + c.velocity().z * c.velocity().z), 2.0f, 1e-3f);
}

TEST_F(Controller, FallsWithoutGroundAndLandsOnIt) {
    auto& c = character({0, 5, 0});
    c.move({0, -0.01f, 0});
    EXPECT_FALSE(c.isGrounded());
    walk(c, {0, 0, 0}, 0.5f);
    EXPECT_FALSE(c.isGrounded());
    EXPECT_LT(feet(c), 4.0f);
    EXPECT_GT(feet(c), 0.5f);
    walk(c, {0, 0, 0}, 1.0f);
    EXPECT_TRUE(c.isGrounded());
    EXPECT_NEAR(feet(c), 0.04f, 0.05f);
    EXPECT_EQ(c.collisionFlags() & kCollidedBelow, kCollidedBelow);
}

TEST_F(Controller, StepsUpLedgesBelowTheStepOffsetOnly) {
    GameObject& low = object("kerb", {3, 0.1f, 0});  // 0.2 m high
    low.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2, 0.2f, 10));
    GameObject& high = object("wall", {3, 0.25f, 20});  // 0.5 m high
    high.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2, 0.5f, 10));

    auto& a = character({0, 0.05f, 0});
    walk(a, {2, 0, 0}, 1.5f);
    EXPECT_GT(a.transform().position().x, 2.5f);
    EXPECT_NEAR(feet(a), 0.24f, 0.06f) << "on top of the kerb";
    EXPECT_TRUE(a.isGrounded());

    auto& b = character({0, 0.05f, 20});
    walk(b, {2, 0, 0}, 1.5f);
    EXPECT_LT(b.transform().position().x, 1.5f) << "stopped by the wall";
    EXPECT_LT(feet(b), 0.1f);
    EXPECT_NE(b.collisionFlags() & kCollidedSides, 0);
}

TEST_F(Controller, ClimbsWalkableSlopesButNotSteeperOnes) {
    ramp(2.0f, 30.0f, 6.0f);
    auto& gentle = character({0, 0.05f, 0});
    walk(gentle, {2, 0, 0}, 2.5f);
    const float along = gentle.transform().position().x - 2.0f;
    EXPECT_GT(along, 1.5f);
    // The round bottom rests on the slope a little above the surface under the capsule's axis.
    const float surface = std::tan(glm::radians(30.0f)) * along;
    EXPECT_GT(feet(gentle), surface);
    EXPECT_LT(feet(gentle), surface + 0.25f);
    EXPECT_TRUE(gentle.isGrounded());
}

TEST_F(Controller, DoesNotClimbSlopesPastTheLimit) {
    ramp(2.0f, 60.0f, 3.0f);
    auto& steep = character({0, 0.05f, 0});
    walk(steep, {2, 0, 0}, 3.0f);
    EXPECT_LT(feet(steep), 0.35f) << "no higher than the step offset";
    EXPECT_LT(steep.transform().position().x, 2.0f);
}

TEST_F(Controller, SlidesAlongWallsAndIgnoresItsOwnHierarchy) {
    GameObject& wall = object("wall", {2, 1, 0});
    wall.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1, 2, 20));
    auto& c = character({0, 0.05f, 0});
    // A collider on the character itself (a backpack) does not block it.
    GameObject& pack = object("backpack", {0.6f, 1, 0}, 0, &c.gameObject());
    pack.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(0.4f));
    walk(c, {2, 0, 2}, 1.0f);
    const glm::vec3 p = c.transform().position();
    EXPECT_LT(p.x, 1.0f);
    EXPECT_GT(p.x, 0.8f);
    EXPECT_NEAR(p.z, 2.0f, 0.1f) << "the part along the wall is kept";

    RaycastHit hit;
    ASSERT_TRUE(physicsWorld().raycast({p.x, 1, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, &c) << "rays find the controller's capsule where it moved";
}

TEST_F(Controller, IgnoresNonFiniteAndTinyMoves) {
    auto& c = character({0, 0.05f, 0});
    const glm::vec3 before = c.transform().position();
    c.move({NAN, 0, 0});
    c.move({0.0001f, 0, 0});
    EXPECT_EQ(c.transform().position(), before);
}

}  // namespace
}  // namespace engine
