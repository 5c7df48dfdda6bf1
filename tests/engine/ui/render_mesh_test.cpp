// What renderers draw and how cameras place it: shapes and their bounds, render meshes of placed
// parts, camera viewports, draw order and projection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/vec4.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/prefabs.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/renderers.h"
#include "engine/render/visibility.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// Checks geometry and cameras by comparing computed boxes, matrices and lists with values worked
// out by hand. Shapes give bounds, render meshes join the bounds of their placed parts, and a
// Renderer places those parts in the world through its object or its bones. Cameras are then
// tested on where they draw, in which order, how they project a point, and which renderers
// collectVisible picks for them. No image is drawn or compared.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Compares each axis on its own with an absolute tolerance of 1e-4. A mismatch does not stop the
// test, so the label is what tells the cases of a table apart.
void expectNear(glm::vec3 actual, glm::vec3 expected, const char* what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " axis " << i;
}

TEST(ShapeTest, PrimitivesFillTheirSizeAndBadSizesBecomeZero) {
    struct Case {
        const char* what;
        Shape shape;
        glm::vec3 size;
    };
    // Round shapes take their full width, not a radius: sphere(0.5) is 0.5 across. A capsule is at
    // least as tall as it is wide, so width 1 and height 0.2 give 1 by 1 by 1. Negative, NaN and
    // infinite sizes become 0 on their own axis, and the other axes keep theirs.
    const Case cases[] = {
        {"box", Shape::box({1.0f, 2.0f, 3.0f}), {1.0f, 2.0f, 3.0f}},
        {"sphere", Shape::sphere(0.5f), {0.5f, 0.5f, 0.5f}},
        {"capsule", Shape::capsule(0.4f, 1.8f), {0.4f, 1.8f, 0.4f}},
        {"capsule shorter than wide", Shape::capsule(1.0f, 0.2f), {1.0f, 1.0f, 1.0f}},
        {"cylinder", Shape::cylinder(0.3f, 2.0f), {0.3f, 2.0f, 0.3f}},
        {"cone", Shape::cone(0.6f, 0.9f), {0.6f, 0.9f, 0.6f}},
        {"plane", Shape::plane({4.0f, 5.0f}), {4.0f, 0.0f, 5.0f}},
        {"plane given a height", Shape::primitive(PrimitiveType::Plane, {1.0f, 7.0f, 2.0f}), {1.0f, 0.0f, 2.0f}},
        {"negative and NaN", Shape::box({-1.0f, kNaN, 2.0f}), {0.0f, 0.0f, 2.0f}},
        {"infinite", Shape::sphere(std::numeric_limits<float>::infinity()), {0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.shape.kind(), Shape::Kind::Primitive) << c.what;
        expectNear(c.shape.size(), c.size, c.what);
        // Primitives are centred on their own origin, so a part's position is the middle of its
        // shape.
        expectNear(c.shape.bounds().center, glm::vec3(0.0f), c.what);
        expectNear(c.shape.bounds().size, c.size, c.what);
    }
}

TEST(ShapeTest, SharedGeometryGivesItsOwnBoundsAndEmptyDataAZeroBox) {
    auto grid = std::make_shared<Heightfield>();
    // Three samples along x and two along z, 2 apart, span (3 - 1) * 2 = 4 by (2 - 1) * 2 = 2. The
    // heights run from 0 to 5. Unlike a primitive, the field starts at its origin and is not
    // centred on it.
    ASSERT_TRUE(grid->assign(3, 2, 2.0f, {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f}));
    const Bounds field = Shape::heightfield(grid).bounds();
    expectNear(field.min(), {0.0f, 0.0f, 0.0f}, "heightfield min");
    expectNear(field.max(), {4.0f, 5.0f, 2.0f}, "heightfield max");

    auto triangle = std::make_shared<Mesh>();
    triangle->vertices = {{1.0f, 0.0f, 0.0f}, {0.0f, 2.0f, 0.0f}, {0.0f, 0.0f, 3.0f}};
    triangle->triangles = {0, 1, 2};
    expectNear(Shape::triangles(triangle).bounds().max(), {1.0f, 2.0f, 3.0f}, "mesh max");

    // A null pointer is accepted and gives a zero box, as does a heightfield that was never
    // assigned.
    expectNear(Shape::heightfield(nullptr).bounds().size, glm::vec3(0.0f), "no heightfield");
    expectNear(Shape::heightfield(std::make_shared<Heightfield>()).bounds().size, glm::vec3(0.0f), "empty heightfield");
    expectNear(Shape::triangles(nullptr).bounds().size, glm::vec3(0.0f), "no mesh");
}

TEST(RenderMeshTest, BoundsHoldEveryPlacedAndTurnedPartAndSlotsCountTheHighest) {
    // glm's quaternion constructor takes w first, so (1, 0, 0, 0) is no rotation. The long box
    // reaches z = 1, the turned one x = -1 to 1 with its top at 1.1, and the sphere goes down to
    // -0.5; the bounds below take the furthest of these on each axis.
    const RenderMesh mesh("gun", {
        MeshPart{Shape::box({0.1f, 0.1f, 1.0f}), {0.0f, 0.0f, 0.5f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0},
        // Turned a quarter around y, the long side runs along x.
        MeshPart{Shape::box({0.1f, 0.2f, 2.0f}), {0.0f, 1.0f, 0.0f}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 3},
        MeshPart{Shape::sphere(1.0f), {0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), -2},
    });
    expectNear(mesh.bounds().min(), {-1.0f, -0.5f, -0.5f}, "min");
    expectNear(mesh.bounds().max(), {1.0f, 1.1f, 1.0f}, "max");
    // Slots count up to the highest one used, so slots 0 and 3 give 3 + 1 = 4, with the unused 1
    // and 2 included.
    EXPECT_EQ(mesh.slotCount(), 4);
    EXPECT_EQ(mesh.parts()[2].materialSlot, 0);  // a negative slot is slot 0

    const RenderMesh none("none", std::vector<MeshPart>{});
    // A mesh without parts has no slots at all, not the one that a part in slot 0 would need.
    EXPECT_EQ(none.slotCount(), 0);
    expectNear(none.bounds().size, glm::vec3(0.0f), "empty mesh");
}

TEST(RenderMeshTest, TransformedBoundsFollowMoveTurnAndScale) {
    const Bounds unit{glm::vec3(0.0f), glm::vec3(1.0f, 2.0f, 4.0f)};
    // Each glm call multiplies on the right, so a point is scaled first, then turned, then moved.
    // The size (1, 2, 4) becomes (2, 4, 8) by scaling and (2, 8, 4) by the turn; the move changes
    // only the centre.
    glm::mat4 m = glm::translate(glm::mat4(1.0f), glm::vec3(10.0f, 0.0f, 0.0f));
    m = glm::rotate(m, glm::radians(90.0f), glm::vec3(1.0f, 0.0f, 0.0f));  // y and z swap
    m = glm::scale(m, glm::vec3(2.0f));
    const Bounds moved = transformBounds(unit, m);
    expectNear(moved.center, {10.0f, 0.0f, 0.0f}, "centre");
    expectNear(moved.size, {2.0f, 8.0f, 4.0f}, "size");
}

// googletest builds a new fixture for each test, so each starts with a device and world of its
// own. The tests that compare whole lists of cameras or renderers depend on that.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : device(DeviceOptions{.dataDir = dir.path(), .name = "camera-test"}), in(device) {
        device.log().echoToStderr = false;
    }

    // Makes a new object for the camera. The object belongs to the world, so the reference is good
    // only while that object lives.
    Camera& camera(const char* name, float depth) {
        Camera& c = device.world().createObject(name).addComponent<Camera>();
        c.depth = depth;
        return c;
    }

    ::testing_support::TempDir dir;
    Device device;
    Device::Scope in;
};

TEST_F(CameraTest, ViewportRectsBecomePixelsInsideTheTarget) {
    struct Case {
        const char* what;
        ViewportRect rect;
        PixelRect pixels;
    };
    // The rectangle is a fraction of the target, cut to its edges. Past the edges, x runs from
    // -0.5 to 1.5 and is cut to the full 800 pixels, and y from 0.9 to 1.4 is cut to 0.9 to 1,
    // giving 60 of 600. A negative or NaN size becomes 0, and a NaN position becomes 0 without
    // spoiling the width.
    const Case cases[] = {
        {"whole", {0.0f, 0.0f, 1.0f, 1.0f}, {0, 0, 800, 600}},
        {"top right quarter", {0.5f, 0.5f, 0.5f, 0.5f}, {400, 300, 400, 300}},
        {"minimap corner", {0.75f, 0.0f, 0.25f, 0.2f}, {600, 0, 200, 120}},
        {"past the edges", {-0.5f, 0.9f, 2.0f, 0.5f}, {0, 540, 800, 60}},
        {"negative size", {0.5f, 0.5f, -0.2f, -0.2f}, {400, 300, 0, 0}},
        {"NaN", {kNaN, 0.0f, 1.0f, kNaN}, {0, 0, 800, 0}},
    };
    Camera& c = camera("Eye", 0.0f);
    for (const Case& k : cases) {
        c.rect = k.rect;
        const PixelRect p = c.pixelRect(800, 600);
        EXPECT_EQ(p.x, k.pixels.x) << k.what;
        EXPECT_EQ(p.y, k.pixels.y) << k.what;
        EXPECT_EQ(p.width, k.pixels.width) << k.what;
        EXPECT_EQ(p.height, k.pixels.height) << k.what;
    }
}

TEST_F(CameraTest, CamerasDrawByDepthAndEqualDepthsInCreationOrder) {
    Camera& item = camera("ItemCamera", 1.0f);
    Camera& world = camera("WorldCamera", -1.0f);
    Camera& minimap = camera("MinimapCamera", -1.0f);
    Camera& off = camera("OffCamera", -5.0f);
    off.setEnabled(false);
    // Lower depths draw first, so ItemCamera comes last although it was made first. OffCamera has
    // the lowest depth but is left out because it is disabled.
    EXPECT_EQ(Camera::drawOrder(), (std::vector<Camera*>{&world, &minimap, &item}));
}

TEST_F(CameraTest, ProjectionPutsWhatIsAheadInViewAndRightOnTheRight) {
    Camera& c = camera("Eye", 0.0f);
    c.transform().setPosition({5.0f, 2.0f, 0.0f});
    c.transform().setEulerAngles({0.0f, 90.0f, 0.0f});  // looking along +x
    const glm::mat4 clip = c.projectionMatrix(16.0f / 9.0f) * c.viewMatrix();
    // Divides by w as the graphics pipeline does, but hands w back undivided: its sign tells
    // whether the point is ahead of the camera.
    const auto ndc = [&](glm::vec3 p) {
        const glm::vec4 v = clip * glm::vec4(p, 1.0f);
        return glm::vec4(glm::vec3(v) / v.w, v.w);
    };
    const glm::vec4 ahead = ndc({15.0f, 2.0f, 0.0f});
    EXPECT_NEAR(ahead.x, 0.0f, 1e-4f);
    EXPECT_NEAR(ahead.y, 0.0f, 1e-4f);
    EXPECT_GT(ahead.z, -1.0f);
    EXPECT_LT(ahead.z, 1.0f);
    EXPECT_GT(ahead.w, 0.0f);
    // The camera's right is world -z when it looks along +x.
    EXPECT_GT(ndc(glm::vec3(15.0f, 2.0f, 0.0f) + c.transform().right()).x, 0.0f);
    EXPECT_GT(ndc({15.0f, 3.0f, 0.0f}).y, 0.0f);
    // Only w is checked here. Dividing by a negative w flips the signs of x and y, so they would
    // say nothing about where the point appears.
    EXPECT_LT(ndc({-5.0f, 2.0f, 0.0f}).w, 0.0f);  // behind
    // Beyond the far plane falls outside the depth range.
    c.farClipPlane = 8.0f;
    // The point is 10 ahead and the far plane now at 8, so its depth comes out above 1. The
    // projection is built again because clip still holds the old far plane; the aspect ratio has
    // no effect on depth.
    EXPECT_GT((c.projectionMatrix(1.0f) * c.viewMatrix() * glm::vec4(15.0f, 2.0f, 0.0f, 1.0f)).z /
                  (c.projectionMatrix(1.0f) * c.viewMatrix() * glm::vec4(15.0f, 2.0f, 0.0f, 1.0f)).w,
              1.0f);
}

TEST_F(CameraTest, APrefabCopysRendererSharesItsMeshAndItsPartsFollowTheCopysBones) {
    // The last number of a part is its bone: -1 puts it on the object itself, 0 is the first entry
    // in the renderer's bones, and 7 has no entry.
    auto mesh = std::make_shared<const RenderMesh>("figure", std::vector<MeshPart>{
        MeshPart{Shape::box({1.0f, 1.0f, 1.0f}), {0.0f, 0.5f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 1, -1},
        MeshPart{Shape::sphere(0.2f), {0.0f, 0.1f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0, 0},
        MeshPart{Shape::sphere(0.2f), {0.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), 0, 7},  // no such bone
    });
    device.prefabs().add("figure", [&](GameObject& root) {
        GameObject& head = root.world().createObject("Head", &root);
        head.transform().setLocalPosition({0.0f, 2.0f, 0.0f});
        Renderer& r = root.addComponent<Renderer>();
        r.setMesh(mesh);
        r.bones = {&head};
        r.castShadows = false;
        r.setSharedMaterial(std::make_shared<Material>("skin"));
    });
    GameObject* copy = device.prefabs().instantiate("figure", {10.0f, 0.0f, 0.0f}, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    ASSERT_NE(copy, nullptr);
    Renderer* r = copy->getComponent<Renderer>();
    ASSERT_NE(r, nullptr);
    // The same mesh pointer is expected, not an equal mesh: copies share the geometry.
    EXPECT_EQ(r->mesh(), mesh);
    EXPECT_FALSE(r->castShadows);
    EXPECT_EQ(r->sharedMaterial()->name(), "skin");
    ASSERT_EQ(r->bones.size(), 1u);
    // The copy's bone must be the Head under the copy. If it still pointed at the template's Head,
    // moving the copy's bones would leave its parts behind.
    EXPECT_EQ(r->bones[0].get(), copy->transform().find("Head") ? &copy->transform().find("Head")->gameObject() : nullptr);

    // Column 3 of the matrix is its translation, which is where the centre of the part ends up in
    // the world.
    const auto placed = [&](std::size_t i) { return glm::vec3(r->partToWorld(mesh->parts()[i])[3]); };
    expectNear(placed(0), {10.0f, 0.5f, 0.0f}, "part on the object");
    // The object at x = 10, the bone at height 2 and the part 0.1 above it add up to (10, 2.1, 0).
    // The part whose bone is missing falls back to the object and lands at (10, 0, 0).
    expectNear(placed(1), {10.0f, 2.1f, 0.0f}, "part on the bone");
    expectNear(placed(2), {10.0f, 0.0f, 0.0f}, "part on a missing bone");
    r->bones[0]->transform().setLocalPosition({0.0f, 3.0f, 0.0f});  // the bone moves, its part with it
    expectNear(placed(1), {10.0f, 3.1f, 0.0f}, "part on the moved bone");
    // The bounds follow the bone: the sphere is 0.2 across and now centred at 3.1, so its top is
    // 3.2, while the box gives 10.5 and 0.5 on the other axes.
    expectNear(r->worldBounds().max(), {10.5f, 3.2f, 0.5f}, "world bounds");
}

TEST_F(CameraTest, ACameraPicksTheRenderersInItsViewMaskAndLayerDistances) {
    constexpr int kItem = 12;
    Camera& eye = camera("Eye", 0.0f);  // at the origin, looking along +z
    eye.farClipPlane = 500.0f;
    eye.layerCullDistances[kItem] = 40.0f;
    // Every layer but 5 is drawn.
    eye.cullingMask = ~LayerMask::of(5);
    const auto place = [&](const char* name, glm::vec3 at, glm::vec3 size, int layer = 0) {
        GameObject& o = device.world().createObject(name);
        o.transform().setPosition(at);
        o.setLayer(layer);
        Renderer& r = o.addComponent<Renderer>();
        r.setMesh(std::make_shared<const RenderMesh>(name, Shape::box(size)));
        return &r;
    };
    Renderer* ahead = place("ahead", {0.0f, 0.0f, 10.0f}, glm::vec3(1.0f));
    place("behind", {0.0f, 0.0f, -10.0f}, glm::vec3(1.0f));
    place("aside", {100.0f, 0.0f, 10.0f}, glm::vec3(1.0f));
    // It spans x from -15 to 135, so it crosses the view although its centre, at 60, lies to the
    // side.
    Renderer* wide = place("wide, reaching into view from the side", {60.0f, 0.0f, 10.0f}, {150.0f, 1.0f, 1.0f});
    place("past the far plane", {0.0f, 0.0f, 600.0f}, glm::vec3(1.0f));
    // Measured to the nearest point: a big object whose centre is past the far plane is seen.
    Renderer* ground = place("ground", {0.0f, -1.0f, 700.0f}, {2000.0f, 0.1f, 2000.0f});
    Renderer* nearItem = place("item near", {0.0f, 0.0f, 30.0f}, glm::vec3(0.2f), kItem);
    place("item far", {0.0f, 0.0f, 50.0f}, glm::vec3(0.2f), kItem);
    // This one and the two after it stand at z = 10, where "ahead" is seen, so only the mask, the
    // disabled renderer and the absent mesh can keep them out.
    place("masked", {0.0f, 0.0f, 10.0f}, glm::vec3(1.0f), 5);
    place("disabled", {0.0f, 0.0f, 10.0f}, glm::vec3(1.0f))->setEnabled(false);
    GameObject& bare = device.world().createObject("no mesh");
    bare.transform().setPosition({0.0f, 0.0f, 10.0f});
    bare.addComponent<Renderer>();

    std::vector<Renderer*> seen;
    collectVisible(eye, 16.0f / 9.0f, seen);
    // The comparison also fixes the order: the renderers come back in the order they were created.
    EXPECT_EQ(seen, (std::vector<Renderer*>{ahead, wide, ground, nearItem}));
}

}  // namespace
}  // namespace engine
