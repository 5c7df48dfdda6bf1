// Ray casts and sphere overlaps: what they hit and report, masks, triggers, an origin inside a
// collider, bad input, buffers, and colliders following their objects.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <memory>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/physics/colliders.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/prefabs.h"
#include "engine/transform.h"
#include "physics_fixture.h"

namespace engine {
namespace {

using testing_physics::PhysicsTest;

// Places colliders in the fixture's world and checks what raycast, overlapSphere and checkSphere
// answer for them. Raycast, Overlap and Following are names for the same fixture, so each test
// starts with an empty world on a device of its own. A new collider is found by the next query
// without a frame, while a later move of its object needs a step or syncTransforms() before the
// query, and the Following tests are built around that order. The two layers let a mask pick out
// one group of colliders from another.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr int kSolidLayer = 8;
constexpr int kOtherLayer = 9;

// Compares axis by axis, so a failure names the component that is off. It is reported at the lines
// below and not at the caller's, which is why callers that loop add a SCOPED_TRACE.
void expectNear(glm::vec3 got, glm::vec3 want, float tolerance = 1e-4f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

using Raycast = PhysicsTest;

TEST_F(Raycast, ReportsPointNormalDistanceColliderObjectAndRoot) {
    GameObject& root = object("house", {10.0f, 0.0f, 0.0f});
    // The helper sets the world position, so the wall stands at x = 10 like its parent, not at 20.
    GameObject& wall = object("wall", {10.0f, 0.0f, 0.0f}, kSolidLayer, &root);
    auto& collider = wall.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2.0f));

    RaycastHit hit;
    ASSERT_TRUE(physicsWorld().raycast({0.0f, 0.5f, 0.0f}, {1.0f, 0.0f, 0.0f}, hit, 100.0f));
    // The box is 2 m wide around x = 10, so the ray from x = 0 enters at 9, and the normal points
    // back along the ray.
    EXPECT_FLOAT_EQ(hit.distance, 9.0f);
    expectNear(hit.point, {9.0f, 0.5f, 0.0f});
    expectNear(hit.normal, {-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(hit.collider, &collider);
    EXPECT_EQ(hit.object, &wall);
    EXPECT_EQ(hit.root, &root);
}

// One solid 2 m box at the origin on layer 8, a trigger box on layer 9 at x = -3 (1 m wide).
struct RayCase {
    const char* what;
    glm::vec3 origin;
    glm::vec3 direction;
    float maxDistance;
    LayerMask mask;
    // Applied on top of the mask: a trigger has to pass both to be hit.
    QueryTriggers triggers;
    bool hits;
    float distance;  // when it hits
    bool trigger;    // the hit is the trigger
};

TEST_F(Raycast, Semantics) {
    box("solid", {0.0f, 0.0f, 0.0f}, glm::vec3(2.0f), kSolidLayer);
    box("trigger", {-3.0f, 0.0f, 0.0f}, glm::vec3(1.0f), kOtherLayer).setTrigger(true);
    const LayerMask all = LayerMask::everything();
    const auto collide = QueryTriggers::Collide;
    // The solid box spans x -1 to 1 and the trigger -3.5 to -2.5. From x = 5 the near face is 4 m
    // away; from -6 the trigger is 2.5 m and the solid 5 m away. A ray from 0.5 towards -x leaves
    // the solid unreported and meets the trigger at -2.5, after 3 m. Distances stay in metres
    // whatever the direction's length, as the row with -20 shows.
    const RayCase cases[] = {
        {"hits the near face", {5, 0, 0}, {-1, 0, 0}, 100, all, collide, true, 4.0f, false},
        {"direction need not be unit", {5, 0, 0}, {-20, 0, 0}, 100, all, collide, true, 4.0f, false},
        {"zero direction hits nothing", {5, 0, 0}, {0, 0, 0}, 100, all, collide, false, 0, false},
        {"too short", {5, 0, 0}, {-1, 0, 0}, 3.99f, all, collide, false, 0, false},
        {"exactly long enough", {5, 0, 0}, {-1, 0, 0}, 4.0f, all, collide, true, 4.0f, false},
        {"pointing away", {5, 0, 0}, {1, 0, 0}, 100, all, collide, false, 0, false},
        {"origin inside the box", {0.5f, 0, 0}, {1, 0, 0}, 100, all, collide, false, 0, false},
        {"inside the box, the trigger beyond is hit", {0.5f, 0, 0}, {-1, 0, 0}, 100, all, collide, true, 3.0f, true},
        {"triggers are hit", {-6, 0, 0}, {1, 0, 0}, 100, all, collide, true, 2.5f, true},
        {"ignored triggers let the ray pass", {-6, 0, 0}, {1, 0, 0}, 100, all, QueryTriggers::Ignore, true, 5.0f, false},
        {"the mask leaves out the trigger's layer", {-6, 0, 0}, {1, 0, 0}, 100, LayerMask::of(kSolidLayer), collide, true, 5.0f, false},
        {"the mask leaves out both", {-6, 0, 0}, {1, 0, 0}, 100, LayerMask::of(3), collide, false, 0, false},
        {"the default layers", {-6, 0, 0}, {1, 0, 0}, 100, kDefaultRaycastLayers, collide, true, 2.5f, true},
        {"a non-finite origin", {kNaN, 0, 0}, {1, 0, 0}, 100, all, collide, false, 0, false},
        {"a non-finite direction", {5, 0, 0}, {kNaN, 0, 0}, 100, all, collide, false, 0, false},
        {"a non-finite distance", {5, 0, 0}, {-1, 0, 0}, kNaN, all, collide, false, 0, false},
        {"a zero distance", {5, 0, 0}, {-1, 0, 0}, 0, all, collide, false, 0, false},
        {"an infinite distance", {5, 0, 0}, {-1, 0, 0}, INFINITY, all, collide, true, 4.0f, false},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        const bool got = physicsWorld().raycast(c.origin, c.direction, hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.hits);
        // The overload without a hit record must agree with the one above on every row.
        EXPECT_EQ(physicsWorld().raycast(c.origin, c.direction, c.maxDistance, c.mask, c.triggers), c.hits);
        // On a miss there is no collider to read, and the last two columns carry no meaning.
        if (!got) continue;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_EQ(hit.collider->isTrigger(), c.trigger);
    }
}

// Sphere, capsule and a turned box: the entry point and the outward normal, and no hit from inside.
TEST_F(Raycast, RoundShapesAndTurnedBoxes) {
    object("ball", {0, 0, 0}).addComponent<SphereCollider>(glm::vec3(0.0f), 1.0f);
    // The height includes the caps: the pill spans y -1.5 to 1.5, with a straight side between -1
    // and 1.
    object("pill", {10, 0, 0}).addComponent<CapsuleCollider>(glm::vec3(0.0f), 0.5f, 3.0f, CapsuleCollider::Y);
    GameObject& turned = object("turned", {20, 0, 0});
    turned.transform().setRotation(glm::angleAxis(glm::radians(45.0f), glm::vec3(0, 1, 0)));
    turned.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(2.0f));

    RaycastHit hit;
    ASSERT_TRUE(physicsWorld().raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 4.0f, 1e-4f);
    expectNear(hit.normal, {0, 1, 0});
    // The ray runs from y = 0.5 to 0.9, wholly within the ball, so it never enters through the
    // surface.
    EXPECT_FALSE(physicsWorld().raycast({0, 0.5f, 0}, {0, 1, 0}, hit, 0.4f)) << "inside the ball";

    ASSERT_TRUE(physicsWorld().raycast({10, 5, 0}, {0, -1, 0}, hit));  // the top cap
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    ASSERT_TRUE(physicsWorld().raycast({7, 0.5f, 0}, {1, 0, 0}, hit));  // the side
    EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
    expectNear(hit.normal, {-1, 0, 0});
    // At y = 1.2 the origin is above the straight side but still within the cap, centred at y = 1.
    // The 1 m range leaves the ray far short of the turned box.
    EXPECT_FALSE(physicsWorld().raycast({10, 1.2f, 0}, {1, 0, 0}, hit, 1.0f)) << "inside the capsule's cap";

    // The corner of the turned box points along -x: sqrt(2) from its centre.
    ASSERT_TRUE(physicsWorld().raycast({15, 0.2f, 0}, {1, 0, 0}, hit));
    // About 3.586. Without the turn the face would be at x = 19 and the distance 4.
    EXPECT_NEAR(hit.distance, 5.0f - std::sqrt(2.0f) + 0.0f, 1e-3f);
}

TEST_F(Raycast, TheNearestWinsAndTiesGoToTheFirstCollider) {
    auto& first = box("first", {0, 0, 0}, glm::vec3(1.0f));
    auto& twin = box("twin", {0, 0, 0}, glm::vec3(1.0f));
    auto& near = box("near", {3, 0, 0}, glm::vec3(1.0f));
    RaycastHit hit;
    // From this side the box at x = 3 is met after 6.5 m, before the pair at the origin, although
    // it was made last.
    ASSERT_TRUE(physicsWorld().raycast({10, 0, 0}, {-1, 0, 0}, hit));
    EXPECT_EQ(hit.collider, &near);
    ASSERT_TRUE(physicsWorld().raycast({-10, 0, 0}, {1, 0, 0}, hit));
    // Both boxes at the origin are entered at 9.5 m, so the distance cannot decide and the one
    // made first wins.
    EXPECT_EQ(hit.collider, &first);
    EXPECT_NE(hit.collider, &twin);
}

// A heightfield is hit from above where its height says, and not from below; a mesh on its front.
TEST_F(Raycast, HeightfieldsAndMeshesAreHitOnTheirFronts) {
    // The heights rise evenly along x and as a square along z, so a collider that swapped the axes
    // would disagree with the field's own height() and normal().
    auto field = std::make_shared<Heightfield>();
    std::vector<float> heights;
    for (int z = 0; z < 5; ++z)
        for (int x = 0; x < 5; ++x) heights.push_back(0.5f * static_cast<float>(x) + 0.25f * static_cast<float>(z * z));
    ASSERT_TRUE(field->assign(5, 5, 2.0f, std::move(heights)));
    // Five samples 2 m apart make the field 8 m wide. The object's position is the field's corner,
    // so it covers -4 to 4 in x and z.
    object("terrain", {-4, 1, -4}, kSolidLayer).addComponent<HeightfieldCollider>(field);

    for (const glm::vec2 p : {glm::vec2(0.3f, 0.7f), glm::vec2(1.9f, 1.8f), glm::vec2(-3.5f, 2.2f), glm::vec2(3.0f, -3.9f)}) {
        SCOPED_TRACE(testing::Message() << p.x << ", " << p.y);
        RaycastHit hit;
        ASSERT_TRUE(physicsWorld().raycast({p.x, 50, p.y}, {0, -1, 0}, hit));
        // Field coordinates count from the corner, hence the + 4, and the object stands at y = 1,
        // hence the 1 added to the height.
        const float expected = 1.0f + field->height(p.x + 4.0f, p.y + 4.0f);
        EXPECT_NEAR(hit.point.y, expected, 1e-3f);
        expectNear(hit.normal, field->normal(p.x + 4.0f, p.y + 4.0f), 1e-3f);
        // The ray reaches y = 50, well above the terrain, so it misses because of the side it
        // comes from and not for want of length.
        EXPECT_FALSE(physicsWorld().raycast({p.x, -50, p.y}, {0, 1, 0}, 100.0f)) << "from below";
    }

    auto quad = std::make_shared<Mesh>();
    quad->vertices = {{-1, 0, -1}, {-1, 0, 1}, {1, 0, -1}, {1, 0, 1}};
    // The order of the corners decides the front: for the first triangle the edges (0, 0, 2) and
    // (2, 0, 0) have the cross product (0, 4, 0), which points up.
    quad->triangles = {0, 1, 2, 2, 1, 3};  // facing up
    object("floor", {20, 0, 0}).addComponent<MeshCollider>(quad);
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld().raycast({20.2f, 3, 0.1f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
    expectNear(hit.normal, {0, 1, 0});
    // The floor is 3 m away and the range 10 m, so only the back face explains the miss.
    EXPECT_FALSE(physicsWorld().raycast({20.2f, -3, 0.1f}, {0, 1, 0}, 10.0f));
}

TEST_F(Raycast, ABrokenMeshIsRefusedWithAnError) {
    auto broken = std::make_shared<Mesh>();
    broken->vertices = {{0, 0, 0}, {1, 0, 0}};
    // There are two vertices, so 7 points past the end of the list.
    broken->triangles = {0, 1, 7};
    object("broken", {0, 0, 0}).addComponent<MeshCollider>(broken);
    EXPECT_FALSE(physicsWorld().raycast({0.2f, 1, 0.2f}, {0, -1, 0}, 5.0f));
    // The refusal shows in the log and not at addComponent: exactly one error that mentions the
    // index, and nothing left for a ray to hit.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("index"), std::string::npos) << errors[0];
}

using Overlap = PhysicsTest;

TEST_F(Overlap, FindsTouchingCollidersOfTheMaskInEntryOrder) {
    auto& a = box("a", {3, 0, 0}, glm::vec3(2.0f), kSolidLayer);               // face at 2: touches
    auto& b = object("b", {0, 0, 2.5f}).addComponent<SphereCollider>(glm::vec3(0.0f), 0.6f);  // 1.9 away: touches
    auto& c = object("c", {0, -4, 0}).addComponent<CapsuleCollider>(glm::vec3(0.0f), 0.5f, 5.0f);  // top at -1: touches
    box("far", {0, 10, 0}, glm::vec3(2.0f), kSolidLayer);
    auto& t = box("trigger", {0, 0, -2}, glm::vec3(1.0f), kOtherLayer);
    t.setTrigger(true);

    std::array<Collider*, 8> found{};
    // The order is that of creation and not of distance: the trigger's face is 1.5 m away and
    // comes last, while the box touched at exactly 2 m comes first.
    ASSERT_EQ(physicsWorld().overlapSphere({0, 0, 0}, 2.0f, found), 4);
    EXPECT_EQ(found[0], &a);
    EXPECT_EQ(found[1], &b);
    EXPECT_EQ(found[2], &c);
    EXPECT_EQ(found[3], &t);

    // Four colliders touch and one of them is a trigger, so leaving triggers out gives 3.
    EXPECT_EQ(physicsWorld().overlapSphere({0, 0, 0}, 2.0f, found, LayerMask::everything(), QueryTriggers::Ignore), 3);
    ASSERT_EQ(physicsWorld().overlapSphere({0, 0, 0}, 2.0f, found, LayerMask::of(kSolidLayer)), 1);
    EXPECT_EQ(found[0], &a);
    // The face is at x = 2, so a radius of 1.9 falls short, while 2.0 above counted as touching.
    EXPECT_EQ(physicsWorld().overlapSphere({0, 0, 0}, 1.9f, found, LayerMask::of(kSolidLayer)), 0);

    EXPECT_TRUE(physicsWorld().checkSphere({0, 0, 0}, 2.0f, LayerMask::of(kOtherLayer)));
    // The trigger is alone on its layer, so ignoring triggers leaves nothing for this mask.
    EXPECT_FALSE(physicsWorld().checkSphere({0, 0, 0}, 2.0f, LayerMask::of(kOtherLayer), QueryTriggers::Ignore));
}

TEST_F(Overlap, AFullBufferKeepsTheFirstColliders) {
    std::vector<Collider*> made;
    // Made from x = 11 down to 0, so creation order differs both from the order along x and from
    // the distance to the sphere's centre.
    for (int i = 0; i < 12; ++i)
        made.push_back(&box("zombie" + std::to_string(i), {static_cast<float>(11 - i), 0, 0}, glm::vec3(0.5f), kOtherLayer));
    std::array<Collider*, 10> found{};
    // All twelve are within reach, but the result is the number written, not the number touched. A
    // caller that gets a full buffer cannot tell whether some were left out.
    ASSERT_EQ(physicsWorld().overlapSphere({5, 0, 0}, 20.0f, found), 10);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(found[static_cast<std::size_t>(i)], made[static_cast<std::size_t>(i)]) << i;
    // With no room at all the answer is 0, even though colliders are touched; checkSphere is the
    // query that needs no buffer.
    EXPECT_EQ(physicsWorld().overlapSphere({5, 0, 0}, 20.0f, std::span<Collider*>()), 0);
}

TEST_F(Overlap, BadRadiiFindNothingAndAZeroRadiusTestsThePoint) {
    box("box", {0, 0, 0}, glm::vec3(2.0f));
    std::array<Collider*, 2> found{};
    EXPECT_EQ(physicsWorld().overlapSphere({0, 0, 0}, -1.0f, found), 0);
    EXPECT_EQ(physicsWorld().overlapSphere({0, 0, 0}, kNaN, found), 0);
    EXPECT_EQ(physicsWorld().overlapSphere({kNaN, 0, 0}, 1.0f, found), 0);
    // An infinite radius finds nothing, unlike an infinite ray distance, which is accepted.
    EXPECT_FALSE(physicsWorld().checkSphere({0, 0, 0}, INFINITY));
    // Overlaps count the inside of a box: x = 0.5 lies within -1 to 1, although a ray starting
    // there does not hit that box. At 1.5 the point is outside.
    EXPECT_EQ(physicsWorld().overlapSphere({0.5f, 0, 0}, 0.0f, found), 1);
    EXPECT_EQ(physicsWorld().overlapSphere({1.5f, 0, 0}, 0.0f, found), 0);
}

TEST_F(Overlap, HeightfieldsAreTouchedByTheirSurface) {
    auto field = std::make_shared<Heightfield>();
    // Nine equal samples 1 m apart give a flat surface at y = 2, covering 0 to 2 in x and z.
    ASSERT_TRUE(field->assign(3, 3, 1.0f, std::vector<float>(9, 2.0f)));
    object("terrain", {0, 0, 0}).addComponent<HeightfieldCollider>(field);
    // The centre is 0.4 m above the surface, less than the radius. At 2.6 it is 0.6 m above, and
    // at x = 5 it is 3 m past the edge.
    EXPECT_TRUE(physicsWorld().checkSphere({1, 2.4f, 1}, 0.5f));
    EXPECT_FALSE(physicsWorld().checkSphere({1, 2.6f, 1}, 0.5f));
    EXPECT_FALSE(physicsWorld().checkSphere({5, 2.0f, 1}, 0.5f));
    // Extreme but finite input is answered, not trusted.
    EXPECT_TRUE(physicsWorld().checkSphere({1, 2, 1}, 1e30f));
    // This ray runs level at y = 2.5, half a metre over the surface, so it misses however far it
    // goes. The next one comes straight down on it.
    EXPECT_FALSE(physicsWorld().raycast({1e30f, 2.5f, 1}, {-1, 0, 0}, 1e30f));
    EXPECT_TRUE(physicsWorld().raycast({1, 1e4f, 1}, {0, -1, 0}, 1e30f));
}

// Colliders follow their objects: moves at the next physics step (or at once on request),
// enabling, activation, destruction and the object's layer.
using Following = PhysicsTest;

TEST_F(Following, CollidersFollowTheirObjects) {
    auto& collider = box("crate", {0, 0, 0}, glm::vec3(1.0f), kSolidLayer);
    GameObject& crate = collider.gameObject();
    // Drops a ray from y = 10 to -10 at the given x, so it tells whether a collider stands there
    // at z = 0.
    const auto hitsAt = [&](float x) { return physicsWorld().raycast({x, 10, 0}, {0, -1, 0}, 20.0f); };
    ASSERT_TRUE(hitsAt(0));

    crate.transform().setPosition({5, 0, 0});
    frames(1);
    EXPECT_FALSE(hitsAt(0));
    EXPECT_TRUE(hitsAt(5));
    crate.transform().setPosition({8, 0, 0});
    // Does what the step did for the previous move, without running a frame.
    physicsWorld().syncTransforms();
    EXPECT_TRUE(hitsAt(8));

    crate.transform().setLocalScale({4, 1, 1});  // 4 m wide now
    physicsWorld().syncTransforms();
    // Four metres wide around x = 8, the crate reaches from 6 to 10. Unscaled it would end at 8.5
    // and the ray would miss.
    EXPECT_TRUE(hitsAt(9.8f));

    // From here to the layer check nothing is stepped or synced: enabling, activation and layer
    // changes must show in the very next query.
    collider.setEnabled(false);
    EXPECT_FALSE(hitsAt(8));
    collider.setEnabled(true);
    EXPECT_TRUE(hitsAt(8));
    crate.setActive(false);
    EXPECT_FALSE(hitsAt(8));
    crate.setActive(true);
    EXPECT_TRUE(hitsAt(8));

    crate.setLayer(kOtherLayer);
    EXPECT_FALSE(physicsWorld().raycast({8, 10, 0}, {0, -1, 0}, 20.0f, LayerMask::of(kSolidLayer)));

    world().destroy(crate);
    EXPECT_TRUE(hitsAt(8)) << "still there until the end of the frame";
    frames(1);
    EXPECT_FALSE(hitsAt(8));
    // A ray could miss for other reasons; the count shows that the collider has really left the
    // world.
    EXPECT_EQ(physicsWorld().colliderCount(), 0u);
}

TEST_F(Following, ACollidersPlaceFollowsEveryChangeAboveIt) {
    // A crate two levels under a root. Unchanged colliders are not read again each step, so each
    // kind of change above one must still reach it.
    GameObject& root = object("root", {0, 0, 0});
    GameObject& shelf = world().createObject("shelf", &root);
    auto& collider = box("crate", {0, 0, 0}, glm::vec3(1.0f), kSolidLayer);
    GameObject& crate = collider.gameObject();
    // With false the crate keeps its local position, here zero, and so sits wherever the shelf is.
    ASSERT_TRUE(crate.transform().setParent(&shelf.transform(), false));
    const auto hitsAt = [&](float x) { return physicsWorld().raycast({x, 10, 0}, {0, -1, 0}, 20.0f); };
    physicsWorld().syncTransforms();
    ASSERT_TRUE(hitsAt(0));

    root.transform().setPosition({5, 0, 0});
    physicsWorld().syncTransforms();
    EXPECT_TRUE(hitsAt(5)) << "the root moved";
    shelf.transform().setLocalPosition({2, 0, 0});
    physicsWorld().syncTransforms();
    // The root is at 5 and the shelf 2 m along from it, so the crate is at 7.
    EXPECT_TRUE(hitsAt(7)) << "the middle moved";
    root.transform().setLocalEulerAngles({0, 180, 0});
    physicsWorld().syncTransforms();
    // Half a turn about y swings the shelf's offset from +2 to -2, so the crate goes from 7 to 5 -
    // 2 = 3.
    EXPECT_TRUE(hitsAt(3)) << "the root turned";
    EXPECT_FALSE(hitsAt(7));

    GameObject& other = object("other", {-6, 0, 0});
    // Local position zero is kept again, so the crate jumps to the new parent at -6.
    ASSERT_TRUE(crate.transform().setParent(&other.transform(), false));
    physicsWorld().syncTransforms();
    EXPECT_TRUE(hitsAt(-6)) << "put under another parent";
    frames(1);
    EXPECT_TRUE(hitsAt(-6)) << "and left there while nothing moves";
    EXPECT_FALSE(hitsAt(3));
}

TEST_F(Following, ACollidersPlaceFollowsItWhenItsRootChangesOrGoes) {
    // Hierarchies nothing in has changed are passed over whole, so a crate that leaves one, or
    // whose root is gone, must still be found and followed.
    GameObject& house = object("house", {0, 0, 0});
    GameObject& crate = box("crate", {0, 0, 0}, glm::vec3(1.0f), kSolidLayer).gameObject();
    GameObject& barrel = box("barrel", {10, 0, 0}, glm::vec3(1.0f), kSolidLayer).gameObject();
    ASSERT_TRUE(crate.transform().setParent(&house.transform()));
    ASSERT_TRUE(barrel.transform().setParent(&house.transform()));
    const auto hitsAt = [&](float x) { return physicsWorld().raycast({x, 10, 0}, {0, -1, 0}, 20.0f); };
    // Steps with nothing moving, so that the hierarchy has settled as unchanged before it is
    // broken up.
    frames(2);
    ASSERT_TRUE(hitsAt(0));
    ASSERT_TRUE(hitsAt(10));

    // The barrel becomes a root of its own, and the house goes with the crate before any step.
    ASSERT_TRUE(barrel.transform().setParent(nullptr));
    // Removes the house at once rather than at the end of the frame, so the step that follows
    // finds the crate's root already gone. The barrel survives because it left first.
    world().destroyImmediate(house);
    frames(1);
    EXPECT_FALSE(hitsAt(0));
    EXPECT_TRUE(hitsAt(10));
    barrel.transform().setPosition({20, 0, 0});
    frames(1);
    EXPECT_TRUE(hitsAt(20)) << "a root of its own now";
    EXPECT_FALSE(hitsAt(10));

    // Under a cart that then moves: the barrel's new hierarchy is watched from then on.
    GameObject& cart = object("cart", {30, 0, 0});
    // Without false the barrel keeps its world place: at 20 under a cart at 30 its offset is -10,
    // so moving the cart to 35 takes it to 25.
    ASSERT_TRUE(barrel.transform().setParent(&cart.transform()));
    // Lets the new parent be taken in by itself, so that the cart's move is the only change in the
    // next step.
    frames(1);
    cart.transform().setPosition({35, 0, 0});
    frames(1);
    EXPECT_TRUE(hitsAt(25));
    EXPECT_FALSE(hitsAt(20));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Following, ABoxFitsAMeshAndChangesShapeWhenAsked) {
    Mesh mesh;
    mesh.vertices = {{1, 0, 1}, {3, 2, 1}, {1, 0, 5}};
    mesh.triangles = {0, 1, 2};
    auto& fitted = object("fitted", {0, 0, 0}).addComponent<BoxCollider>();
    fitted.fitTo(mesh);
    // The vertices span (1, 0, 1) to (3, 2, 5), whose middle is (2, 1, 3) and whose extent is (2,
    // 2, 4).
    expectNear(fitted.center(), {2, 1, 3});
    expectNear(fitted.size(), {2, 2, 4});
    // This point is inside the bounds but outside the triangle, so the hit shows that the box is
    // tested and not the mesh.
    EXPECT_TRUE(physicsWorld().raycast({2.9f, 10, 4.9f}, {0, -1, 0}, 20.0f));
    // The centre stays, so the box now covers x 1.5 to 2.5 and z 2.5 to 3.5, and the next query
    // must see it without a sync.
    fitted.setSize({1, 1, 1});
    EXPECT_FALSE(physicsWorld().raycast({2.9f, 10, 4.9f}, {0, -1, 0}, 20.0f));
    fitted.setTrigger(true);
    EXPECT_FALSE(physicsWorld().raycast({2, 10, 3}, {0, -1, 0}, 20.0f, LayerMask::everything(), QueryTriggers::Ignore));
    EXPECT_TRUE(physicsWorld().raycast({2, 10, 3}, {0, -1, 0}, 20.0f));
}

TEST_F(Following, PrefabCopiesEnterTheWorldAndTemplatesDoNot) {
    ASSERT_TRUE(device.prefabs().add("crate", [](GameObject& root) {
        root.addComponent<BoxCollider>(glm::vec3(0.0f), glm::vec3(1.0f));
        root.addComponent<Rigidbody>().setKinematic(true);
    }));
    // Registering the prefab must put neither its collider nor its body into the world; both
    // counts rise only with the copy.
    EXPECT_EQ(physicsWorld().colliderCount(), 0u);
    EXPECT_EQ(physicsWorld().bodyCount(), 0u);
    // The quaternion is written w first, so this is no rotation.
    GameObject* copy = device.prefabs().instantiate("crate", {5, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(physicsWorld().colliderCount(), 1u);
    EXPECT_EQ(physicsWorld().bodyCount(), 1u);
    RaycastHit hit;
    ASSERT_TRUE(physicsWorld().raycast({5, 10, 0}, {0, -1, 0}, hit, 20.0f));
    EXPECT_EQ(hit.object, copy);
    // The body sits on the same object as the collider, and the copy's collider must be linked to
    // it before any step runs.
    EXPECT_NE(hit.collider->attachedRigidbody(), nullptr);
}

TEST_F(Following, DevicesHaveWorldsOfTheirOwn) {
    box("here", {0, 0, 0}, glm::vec3(1.0f));
    // Declared before the device, which uses the directory until it is destroyed.
    testing_support::TempDir otherDir;
    Device other({.dataDir = otherDir.path(), .name = "other"});
    other.log().echoToStderr = false;
    // The fixture's Scope is still the current one, so the miss shows that of() goes by the device
    // it is given.
    EXPECT_FALSE(PhysicsWorld::of(other).raycast({0, 10, 0}, {0, -1, 0}, 20.0f));
    EXPECT_TRUE(physicsWorld().raycast({0, 10, 0}, {0, -1, 0}, 20.0f));
}

}  // namespace
}  // namespace engine
