// Rigid bodies as ragdolls use them: falling under gravity onto the ground, kinematic and
// gravity-free bodies, forces, restored poses, and the parts of one body not pushing each other.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/transform.h"
#include "physics_fixture.h"

namespace engine {
namespace {

class Bodies : public testing_physics::PhysicsTest {
protected:
    Bodies() { ground({0, 0, 0}, {100, 1, 100}); }

    // A 0.5 m ball part with its body.
    Rigidbody& part(const std::string& name, glm::vec3 position, GameObject* parent = nullptr) {
        GameObject& o = object(name, position, 0, parent);
        o.addComponent<SphereCollider>(glm::vec3(0.0f), 0.25f);
        return o.addComponent<Rigidbody>();
    }
};

TEST_F(Bodies, ABodyFallsUnderGravityAndComesToRestOnTheGround) {
    Rigidbody& body = part("head", {0, 10, 0});
    frames(25);  // 0.5 s
    const float fallen = 10.0f - body.transform().position().y;
    EXPECT_NEAR(fallen, 0.5f * 9.81f * 0.25f, 0.15f);
    EXPECT_LT(body.velocity().y, -4.0f);
    frames(150);
    EXPECT_NEAR(body.transform().position().y, 0.25f, 0.05f);
    EXPECT_NEAR(glm::length(body.velocity()), 0.0f, 0.1f);
}

TEST_F(Bodies, KinematicAndWeightlessBodiesStayWhereTheyAre) {
    Rigidbody& kinematic = part("kinematic", {0, 5, 0});
    kinematic.setKinematic(true);
    Rigidbody& weightless = part("weightless", {3, 5, 0});
    weightless.setUseGravity(false);
    frames(20);
    EXPECT_FLOAT_EQ(kinematic.transform().position().y, 5.0f);
    EXPECT_FLOAT_EQ(weightless.transform().position().y, 5.0f);
    EXPECT_EQ(kinematic.velocity(), glm::vec3(0.0f));

    kinematic.addForce({0, 0, 1000}, ForceMode::Impulse);
    weightless.addForce({0, 0, 2}, ForceMode::Impulse);  // 1 kg: 2 m/s
    frames(50);  // 1 s
    EXPECT_FLOAT_EQ(kinematic.transform().position().z, 0.0f);
    EXPECT_NEAR(weightless.transform().position().z, 2.0f, 0.1f);
    EXPECT_NEAR(weightless.transform().position().y, 5.0f, 1e-3f);

    // A continuous force acts for one physics step: 50 N on 1 kg for 0.02 s adds 1 m/s.
    weightless.setVelocity({0, 0, 0});
    weightless.addForce({50, 0, 0});
    frames(1);
    EXPECT_NEAR(weightless.velocity().x, 1.0f, 1e-3f);
    frames(1);
    EXPECT_NEAR(weightless.velocity().x, 1.0f, 1e-3f);
}

// The ragdoll cycle: frozen (kinematic, no gravity, colliders off), moved with its root to where a
// zombie died, each part put back to its stored pose, then let go.
TEST_F(Bodies, ARagdollFollowsItsRootWhileFrozenAndFallsWhenLetGo) {
    GameObject& root = object("ragdoll", {0, 0, 0});
    Rigidbody& hips = part("hips", {0, 1, 0}, &root);
    Rigidbody& head = part("head", {0, 1.4f, 0}, &root);  // overlapping the hips
    for (Rigidbody* p : {&hips, &head}) {
        p->setKinematic(true);
        p->setUseGravity(false);
        p->gameObject().getComponent<Collider>()->setEnabled(false);
    }
    EXPECT_FALSE(physicsWorld().raycast({0, 10, 0}, {0, -1, 0}, 9.5f)) << "no collider while frozen";

    root.transform().setPosition({20, 0, 0});
    head.transform().setLocalPosition({0.3f, 1.2f, 0});  // displaced; put back below
    frames(5);
    EXPECT_FLOAT_EQ(hips.transform().position().x, 20.0f);

    head.transform().setLocalPosition({0, 1.4f, 0});
    for (Rigidbody* p : {&hips, &head}) {
        p->gameObject().getComponent<Collider>()->setEnabled(true);
        p->setKinematic(false);
        p->setUseGravity(true);
    }
    EXPECT_EQ(head.velocity(), glm::vec3(0.0f)) << "let go from rest";
    EXPECT_EQ(hips.gameObject().getComponent<Collider>()->attachedRigidbody(), &hips);
    frames(100);
    // Both parts lie on the ground near where they were; touching parts of one ragdoll do not
    // push each other apart.
    for (Rigidbody* p : {&hips, &head}) {
        const glm::vec3 at = p->transform().position();
        EXPECT_NEAR(at.y, 0.25f, 0.05f) << p->gameObject().name();
        EXPECT_NEAR(at.x, 20.0f, 0.6f) << p->gameObject().name();
    }
}

TEST_F(Bodies, MovingADynamicBodysObjectTeleportsIt) {
    Rigidbody& body = part("crate", {0, 5, 0});
    frames(10);
    body.transform().setPosition({10, 20, 0});
    frames(1);
    EXPECT_NEAR(body.transform().position().x, 10.0f, 1e-3f);
    EXPECT_GT(body.transform().position().y, 19.0f);
    EXPECT_LT(body.velocity().y, -1.0f) << "velocity kept";
}

TEST_F(Bodies, BadMassesAreRefusedAndBodiesLeaveWithTheirObjects) {
    Rigidbody& body = part("crate", {0, 5, 0});
    EXPECT_FALSE(body.setMass(0.0f));
    EXPECT_FALSE(body.setMass(NAN));
    EXPECT_TRUE(body.setMass(80.0f));
    EXPECT_FLOAT_EQ(body.mass(), 80.0f);
    EXPECT_EQ(physicsWorld().bodyCount(), 1u);
    body.gameObject().setActive(false);
    EXPECT_EQ(physicsWorld().bodyCount(), 0u);
    body.gameObject().setActive(true);
    EXPECT_EQ(physicsWorld().bodyCount(), 1u);
    world().destroy(body.gameObject());
    frames(1);
    EXPECT_EQ(physicsWorld().bodyCount(), 0u);
    EXPECT_EQ(physicsWorld().colliderCount(), 1u) << "the ground";
}

// A ball joint: a body hung from a fixed one swings about the joint and stays at its distance; the
// link comes undone while a body is out of the simulation, is made again when it comes back, and
// a destroyed partner leaves nothing behind.
TEST_F(Bodies, AJointedBodySwingsOnItsAnchorAndTheLinkFollowsTheBodies) {
    Rigidbody& post = part("post", {0, 5, 0});
    post.setKinematic(true);
    Rigidbody& swing = part("swing", {1, 5, 0});
    Rigidbody& loose = part("loose", {4, 5, 0});
    auto& joint = swing.gameObject().addComponent<Joint>();
    joint.connectedBody = &post;
    joint.anchor = {-1.0f, 0.0f, 0.0f};  // the post's centre
    EXPECT_FALSE(joint.linked()) << "made at the next physics step";
    frames(25);  // about a quarter of its swing
    EXPECT_TRUE(joint.linked());
    const glm::vec3 at = swing.transform().position();
    EXPECT_NEAR(glm::length(at - post.transform().position()), 1.0f, 0.03f) << "held at its distance";
    EXPECT_LT(at.y, 4.5f) << "swung down";
    EXPECT_LT(loose.transform().position().y, 4.0f) << "an unjointed body falls";

    post.gameObject().setActive(false);
    EXPECT_FALSE(joint.linked());
    frames(10);
    EXPECT_FALSE(joint.linked());
    post.gameObject().setActive(true);
    frames(1);
    EXPECT_TRUE(joint.linked());
    swing.setKinematic(true);  // neither moves: nothing to hold
    frames(1);
    EXPECT_FALSE(joint.linked());
    swing.setKinematic(false);
    frames(1);
    EXPECT_TRUE(joint.linked());

    world().destroy(post.gameObject());
    frames(30);
    EXPECT_FALSE(joint.linked());
    EXPECT_LT(swing.transform().position().y, 4.0f) << "falls once its partner is gone";
    world().destroy(swing.gameObject());
    frames(1);
    EXPECT_EQ(physicsWorld().bodyCount(), 1u) << "the loose one";
}

}  // namespace
}  // namespace engine
