// Transforms, the Euler order, the hierarchy and its lookups, scene-wide lookups, layers and tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/layers.h"
#include "engine/transform.h"
#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Probe;
using testing_world::WorldTest;

// Compares axis by axis with a small tolerance, since rotations computed in floats rarely land on
// exact values; the message names the axis that is off.
void expectNear(glm::vec3 got, glm::vec3 want, const std::string& what) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], 1e-4f) << what << " axis " << i;
}

TEST(Euler, AppliesZThenXThenY) {
    struct Case {
        glm::vec3 degrees;
        glm::vec3 forward;  // where (0, 0, 1) ends up
        glm::vec3 up;       // where (0, 1, 0) ends up
    };
    // The first three rows turn about one axis each and so fix the direction of every turn. Only
    // the last depends on the order: forward stays (0, 0, 1) under Z, goes to (0, -1, 0) under X
    // and is left there by Y. Taking Y first, then X, then Z would end at (0, 1, 0).
    const Case cases[] = {
        {{0, 90, 0}, {1, 0, 0}, {0, 1, 0}},
        {{90, 0, 0}, {0, -1, 0}, {0, 0, 1}},
        {{0, 0, 90}, {0, 0, 1}, {-1, 0, 0}},
        // Z first, then X, then Y: roll 90, pitch 90, yaw 90.
        {{90, 90, 90}, {0, -1, 0}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        const glm::quat q = euler(c.degrees);
        const std::string name = "euler(" + std::to_string(c.degrees.x) + ", " + std::to_string(c.degrees.y) + ", " +
                                 std::to_string(c.degrees.z) + ")";
        expectNear(q * glm::vec3(0, 0, 1), c.forward, name + " forward");
        expectNear(q * glm::vec3(0, 1, 0), c.up, name + " up");
    }
}

TEST(Euler, AnglesComeBackInTheirRanges) {
    struct Case {
        glm::vec3 in, out;
    };
    // Angles come back in [0, 360), so -10 reads as 350 and 400 as 40. At a pitch of 90 only the
    // difference of yaw and roll matters, which is why 30 and 20 come back as 10 and 0.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{30, 400, 0}, {30, 40, 0}},
        {{120, 0, 0}, {60, 180, 180}},  // the same rotation with x in [-90, 90]
        {{90, 30, 20}, {90, 10, 0}},    // gimbal lock: y and z merge into y
    };
    for (const Case& c : cases) {
        const glm::vec3 got = eulerAngles(euler(c.in));
        for (int i = 0; i < 3; ++i) {
            // 360 and 0 are the same angle.
            float d = std::fmod(std::abs(got[i] - c.out[i]), 360.0f);
            // Takes the shorter way round the circle: 359.995 against 0 differs by 0.005, not by
            // almost a full turn.
            EXPECT_LT(std::min(d, 360.0f - d), 1e-2f) << "in (" << c.in.x << ", " << c.in.y << ", " << c.in.z << ") axis " << i
                                                       << " got " << got[i];
        }
        const glm::quat back = euler(got);
        // A quaternion and its negative describe the same rotation, so a dot product of -1 is as
        // good a match as 1.
        EXPECT_NEAR(std::abs(glm::dot(back, euler(c.in))), 1.0f, 1e-5f);
    }
}

using Hierarchy = WorldTest;

TEST_F(Hierarchy, WorldAndLocalSpace) {
    GameObject& parent = world().createObject("parent");
    Transform& p = parent.transform();
    p.setPosition({1, 2, 3});
    p.setEulerAngles({0, 90, 0});
    p.setLocalScale(glm::vec3(2.0f));
    GameObject& child = world().createObject("child", &parent);
    Transform& c = child.transform();
    c.setLocalPosition({1, 0, 0});

    expectNear(c.position(), {1, 2, 1}, "child position");  // (1,2,3) + yaw 90 of (2,0,0)
    // A point is scaled, then rotated, then moved: (0, 0, 1) becomes (0, 0, 2), yaw 90 turns that
    // into (2, 0, 0), and adding (1, 2, 3) gives (3, 2, 3).
    expectNear(p.transformPoint({0, 0, 1}), {3, 2, 3}, "transformPoint");
    expectNear(p.inverseTransformPoint({3, 2, 3}), {0, 0, 1}, "inverseTransformPoint");
    expectNear(c.forward(), {1, 0, 0}, "forward");
    expectNear(c.right(), {0, 0, -1}, "right");
    expectNear(glm::vec3(p.localToWorldMatrix() * glm::vec4(0, 0, 1, 1)), {3, 2, 3}, "matrix");
    expectNear(c.lossyScale(), glm::vec3(2.0f), "lossy scale");

    // Setting a world position under a moved, turned and scaled parent has to go back through all
    // three. The offset (4, 3, 2) turned by -90 is (-2, 3, 4), and halved it gives the local
    // position (-1, 1.5, 2).
    c.setPosition({5, 5, 5});
    expectNear(c.position(), {5, 5, 5}, "set world position");
    // No world rotation under a parent yawed by 90 needs a local yaw of -90, which reads back as
    // 270.
    c.setRotation(euler({0, 0, 0}));
    expectNear(c.localEulerAngles(), {0, 270, 0}, "local rotation undoes the parent's");
}

TEST_F(Hierarchy, SetParentKeepsWorldOrLocalValues) {
    GameObject& parent = world().createObject("parent");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setEulerAngles({0, 90, 0});
    GameObject& a = world().createObject("a");
    a.transform().setPosition({1, 1, 1});
    GameObject& b = world().createObject("b");
    b.transform().setPosition({1, 1, 1});

    // With true the local values are recomputed so that the object stays where it is in the world;
    // with false they are kept and reinterpreted under the new parent.
    ASSERT_TRUE(a.transform().setParent(&parent.transform(), true));
    expectNear(a.transform().position(), {1, 1, 1}, "world position stays");
    expectNear(a.transform().forward(), {0, 0, 1}, "world rotation stays");
    ASSERT_TRUE(b.transform().setParent(&parent.transform(), false));
    expectNear(b.transform().localPosition(), {1, 1, 1}, "local position stays");
    // The local (1, 1, 1) turned by yaw 90 is (1, 1, -1), and the parent's (10, 0, 0) is added to
    // it.
    expectNear(b.transform().position(), {11, 1, -1}, "so the world position moves");
}

TEST_F(Hierarchy, RefusedParents) {
    GameObject& root = world().createObject("root");
    GameObject& child = world().createObject("child", &root);
    GameObject& grandChild = world().createObject("grandChild", &child);
    // Parenting an object to its own descendant, or to itself on the next line, would close a loop
    // that a walk up or down the hierarchy could not leave.
    EXPECT_FALSE(root.transform().setParent(&grandChild.transform()));
    EXPECT_FALSE(root.transform().setParent(&root.transform()));
    // The second world lives on the same device, so it is the difference in worlds that gets this
    // parent refused.
    World other(device);
    GameObject& stranger = other.createObject("stranger");
    EXPECT_FALSE(stranger.transform().setParent(&root.transform()));
    EXPECT_EQ(errors.size(), 3u);
    // A refused call changes nothing: root is still without a parent and the chain from grandChild
    // still ends at it.
    EXPECT_EQ(root.transform().parent(), nullptr);
    EXPECT_EQ(&grandChild.transform().root(), &root.transform());
}

TEST_F(Hierarchy, SiblingOrderAndPaths) {
    GameObject& menu = world().createObject("Menu");
    GameObject& main = world().createObject("MainScreen", &menu);
    GameObject& host = world().createObject("HostScreen", &menu);
    GameObject& join = world().createObject("JoinScreen", &menu);
    GameObject& button = world().createObject("Button", &host);
    host.setActive(false);

    EXPECT_EQ(host.transform().siblingIndex(), 1);
    // Moving one child shifts the others: the order becomes JoinScreen, MainScreen, HostScreen, so
    // MainScreen goes from 0 to 1.
    join.transform().setSiblingIndex(0);
    EXPECT_EQ(menu.transform().child(0).gameObject().name(), "JoinScreen");
    EXPECT_EQ(main.transform().siblingIndex(), 1);
    // An index past the end is clamped to the last place, which is 2 among three children.
    join.transform().setSiblingIndex(99);
    EXPECT_EQ(join.transform().siblingIndex(), 2);

    EXPECT_EQ(menu.transform().find("HostScreen/Button"), &button.transform()) << "inactive children count";
    EXPECT_EQ(menu.transform().find("Button"), nullptr) << "a name is a direct child";
    // A trailing slash asks for a child with an empty name and finds none. It does not fall back
    // to HostScreen, nor does the empty path below return Menu itself.
    EXPECT_EQ(menu.transform().find("HostScreen/"), nullptr);
    EXPECT_EQ(menu.transform().find(""), nullptr);
}

class Marker : public Component {
public:
    explicit Marker(int id = 0) : id(id) {}
    int id;
};
// Lookups by a base type must also return derived components, so this one is expected in the
// Marker results as well as in its own.
class SpecialMarker : public Marker {
public:
    explicit SpecialMarker(int id) : Marker(id) {}
};

// Reduces the components to their numbers, so that one comparison checks both which were found and
// in what order.
std::vector<int> ids(const std::vector<Marker*>& markers) {
    std::vector<int> out;
    for (const Marker* m : markers) out.push_back(m->id);
    return out;
}

TEST_F(Hierarchy, LookupsWalkDepthFirstInSiblingOrder) {
    // root(1) -> a(2) -> a1(3); root -> b (inactive, 4) -> b1(5); root -> c(6, special)
    GameObject& root = world().createObject("root");
    root.addComponent<Marker>(1);
    GameObject& a = world().createObject("a", &root);
    GameObject& b = world().createObject("b", &root);
    GameObject& c = world().createObject("c", &root);
    // The objects are made level by level and the components are added almost backwards, so a
    // result in numeric order can come only from walking the hierarchy.
    GameObject& a1 = world().createObject("a1", &a);
    GameObject& b1 = world().createObject("b1", &b);
    c.addComponent<SpecialMarker>(6);
    b1.addComponent<Marker>(5);
    b.addComponent<Marker>(4);
    a1.addComponent<Marker>(3);
    a.addComponent<Marker>(2).setEnabled(false);  // disabled components are still found
    b.setActive(false);

    // An inactive object hides its whole subtree: b1 is active in itself but is skipped along with
    // b, so 4 and 5 are both missing.
    EXPECT_EQ(ids(root.getComponentsInChildren<Marker>()), (std::vector<int>{1, 2, 3, 6}));
    EXPECT_EQ(ids(root.getComponentsInChildren<Marker>(true)), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(root.getComponentInChildren<SpecialMarker>()->id, 6);
    // The search starts at the object itself, and b is inactive, so nothing qualifies until
    // inactive objects are asked for.
    EXPECT_EQ(b.getComponentInChildren<Marker>(), nullptr);
    EXPECT_EQ(b.getComponentInChildren<Marker>(true)->id, 4);
    // The search goes up through a, then root. The special marker sits on c, a sibling of a, and
    // is out of its reach.
    EXPECT_EQ(a1.getComponentInParent<SpecialMarker>(), nullptr);
    EXPECT_EQ(b1.getComponentInParent<Marker>()->id, 1) << "inactive b1 and b are passed over";
    EXPECT_EQ(b1.getComponentInParent<Marker>(true)->id, 5);
    EXPECT_EQ(root.getComponent<Transform>(), &root.transform());

    std::vector<std::string> names;
    // The list leaves out root itself and includes the inactive b along with its child.
    for (GameObject* o : root.descendants()) names.push_back(o->name());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a1", "b", "b1", "c"}));
}

TEST_F(Hierarchy, SceneWideLookupsAreInCreationOrder) {
    GameObject& zoneB = world().createObject("zone");
    GameObject& holder = world().createObject("holder");
    GameObject& zoneA = world().createObject("zone", &holder);
    GameObject& off = world().createObject("off");
    zoneB.addComponent<Marker>(1);
    zoneA.addComponent<Marker>(2);
    off.addComponent<SpecialMarker>(3);
    // The tags are set on zoneA first, yet zoneB leads the result below: the order comes from
    // creation, not from tagging.
    zoneA.setTag("Zone");
    zoneB.setTag("Zone");
    off.setTag("Zone");
    off.setActive(false);

    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1, 2}));
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>(true)), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(world().findObjectOfType<SpecialMarker>(), nullptr);
    EXPECT_EQ(world().findObjectOfType<SpecialMarker>(true)->id, 3);
    EXPECT_EQ(world().findGameObjectsWithTag("Zone"), (std::vector<GameObject*>{&zoneB, &zoneA}));
    EXPECT_EQ(world().findWithTag("Zone"), &zoneB);
    // Two objects share this name, and the one created first wins. Lookups by name also skip
    // inactive objects, as the next line shows.
    EXPECT_EQ(world().find("zone"), &zoneB);
    EXPECT_EQ(world().find("off"), nullptr);
    EXPECT_EQ(holder.tag(), "Untagged");
    // Unlike the lookups above, the list of roots includes the inactive object; zoneA is missing
    // because it has a parent.
    EXPECT_EQ(world().rootObjects(), (std::vector<GameObject*>{&zoneB, &holder, &off}));
}

TEST_F(Hierarchy, SceneWideLookupsFollowEveryChangeOfTheWorld) {
    // The answers are kept between changes: each kind of change must show in the next one.
    GameObject& parent = world().createObject("parent");
    GameObject& child = world().createObject("child", &parent);
    child.addComponent<Marker>(1);
    // This query comes before the first change on purpose: it gives the world an answer to keep,
    // which would be wrong later if the change did not discard it. Each check below does the same
    // for the change after it.
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1}));

    GameObject& later = world().createObject("later");
    Marker& added = later.addComponent<Marker>(2);
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1, 2})) << "a component added";

    parent.setActive(false);
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{2})) << "a parent switched off";
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>(true)), (std::vector<int>{1, 2}));
    parent.setActive(true);
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1, 2})) << "and on again";

    GameObject* copy = world().copyHierarchy(parent, nullptr);
    ASSERT_NE(copy, nullptr);
    // The copied marker carries the same number as its source and comes last, because it was
    // created last.
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1, 2, 1})) << "a copy made";

    world().destroyImmediate(added);
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1, 1})) << "a component destroyed";
    // The marker sits on the copy's child, so destroying the copied parent has to drop the child's
    // component from the answer too.
    world().destroyImmediate(*copy);
    EXPECT_EQ(ids(world().findObjectsOfType<Marker>()), (std::vector<int>{1})) << "an object destroyed";
    EXPECT_EQ(world().findObjectsOfType<SpecialMarker>(), (std::vector<SpecialMarker*>{})) << "each type has its own answer";
}

TEST(Layers, NamesAndMasks) {
    Layers layers;
    EXPECT_EQ(layers.nameToLayer("Default"), 0);
    EXPECT_EQ(layers.nameToLayer("Ignore Raycast"), 2);
    EXPECT_EQ(layers.nameToLayer("UI"), 5);
    EXPECT_EQ(layers.nameToLayer("Zombie"), -1);
    EXPECT_EQ(layers.layerToName(4), "Water");
    EXPECT_EQ(layers.layerToName(3), "");
    EXPECT_EQ(layers.layerToName(32), "");

    EXPECT_TRUE(layers.setName(8, "Zombie"));
    EXPECT_TRUE(layers.setName(31, "Player"));
    // Giving a layer the name it already has is accepted. The next line is refused because the
    // name belongs to layer 8.
    EXPECT_TRUE(layers.setName(8, "Zombie"));
    EXPECT_FALSE(layers.setName(9, "Zombie")) << "names stay unique";
    EXPECT_FALSE(layers.setName(4, "Sea")) << "built-in";
    EXPECT_FALSE(layers.setName(32, "Out"));
    EXPECT_FALSE(layers.setName(10, ""));

    // A name that no layer carries adds no bit, so Nobody does not disturb the other two.
    const LayerMask mask = layers.mask({"Zombie", "Player", "Nobody"});
    // Layer 31 is the sign bit of the 32-bit value. The bits are therefore built unsigned and
    // converted at the end, and the mask is a negative number.
    EXPECT_EQ(mask.value, static_cast<std::int32_t>((1u << 8) | (1u << 31)));
    EXPECT_TRUE(mask.contains(31));
    EXPECT_TRUE(mask.contains(8));
    EXPECT_FALSE(mask.contains(0));
    // Numbers outside 0 to 31 have to be turned away before any shift, since shifting a 32-bit
    // value by -1 or by 32 is undefined in C++.
    EXPECT_FALSE(mask.contains(-1));
    EXPECT_FALSE(mask.contains(32));
    EXPECT_TRUE(LayerMask::everything().contains(17));
    // A layer out of range gives the empty mask, with no wrapping round to 40 - 32 = 8.
    EXPECT_EQ(LayerMask::of(40), LayerMask());
}

TEST_F(Hierarchy, LayersOutOfRangeAreRefused) {
    GameObject& object = world().createObject();
    EXPECT_TRUE(object.setLayer(device.layers().nameToLayer("Water")));
    // An unknown name yields -1, which setLayer refuses with an error. The object keeps layer 4
    // from the call above.
    EXPECT_FALSE(object.setLayer(device.layers().nameToLayer("no such layer")));
    EXPECT_FALSE(object.setLayer(32));
    EXPECT_EQ(object.layer(), 4);
    EXPECT_EQ(errors.size(), 2u);
    object.setStatic(true);
    EXPECT_TRUE(object.isStatic());
}

}  // namespace
}  // namespace engine
