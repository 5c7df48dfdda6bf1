// Prefabs: templates, deep copies, awake after the whole copy exists, and refused names.
#include "engine/prefabs.h"

#include <gtest/gtest.h>

#include <memory>

#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Lines;
using testing_world::Probe;
using testing_world::WorldTest;

// Builds prefab templates through device.prefabs().add and checks the copies that instantiate puts
// into the world. The small components each give copying something to get right: plain values, a
// vector, handles, an enabled flag, and a member that cannot be copied. The fixture registers
// "Rifle" before each test, so that name is already taken when a test body starts. The tests
// change one copy and then make another, which shows that copies share no state with each other or
// with the template. Failed calls are followed through their return values and the errors list.
class Gun : public Component {
public:
    int ammo = 30;
    std::vector<int> magazines{1, 2};
    Ref<Transform> muzzle;  // set in awake from the copy's own child
    bool muzzleFoundInAwake = false;

protected:
    void awake() override {
        Transform* found = transform().find("Muzzle");
        muzzleFoundInAwake = found != nullptr;
        muzzle = found;
    }
};

// Added to the muzzle in a disabled state, so a copy has to carry over the enabled flag as well as
// the fields.
class Flash : public Component {
public:
    float brightness = 1.0f;
};

class Unique : public Component {
public:
    // A unique_ptr member deletes the implicit copy constructor, so a component of this type
    // cannot be duplicated.
    std::unique_ptr<int> value = std::make_unique<int>(1);
};

class Prefab : public WorldTest {
protected:
    Prefab() {
        // EXPECT rather than ASSERT, because the fatal form returns from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(device.prefabs().add("Rifle", [](GameObject& root) {
            root.setTag("Item");
            root.setLayer(4);
            // 12 differs from the default of 30, so a copy that was default-constructed instead of
            // copied would show up.
            root.addComponent<Gun>().ammo = 12;
            GameObject& muzzle = root.world().createObject("Muzzle", &root);
            muzzle.transform().setLocalPosition({0, 0, 1});
            muzzle.addComponent<Flash>().setEnabled(false);
            GameObject& hidden = root.world().createObject("Scope", &root);
            hidden.setActive(false);
            hidden.setStatic(true);
        }));
    }
};

TEST_F(Prefab, InstancesAreDeepCopiesPlacedInTheWorld) {
    EXPECT_EQ(world().objectCount(), 0u) << "templates are not in the world";

    GameObject* first = device.prefabs().instantiate("Rifle", {5, 0, 0}, euler({0, 90, 0}));
    ASSERT_NE(first, nullptr);
    Gun* gun = first->getComponent<Gun>();
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->ammo, 12);
    EXPECT_TRUE(gun->muzzleFoundInAwake) << "awake runs once the whole copy exists";
    EXPECT_EQ(gun->muzzle.get(), first->transform().find("Muzzle")) << "the copy's own child";
    EXPECT_EQ(first->tag(), "Item");
    EXPECT_EQ(first->layer(), 4);
    EXPECT_EQ(first->name(), "Rifle");
    // The muzzle sits at local (0, 0, 1). A turn of 90 degrees about y takes that to (1, 0, 0),
    // and the root's position (5, 0, 0) brings it to (6, 0, 0).
    const glm::vec3 muzzleAt = first->transform().find("Muzzle")->position();
    EXPECT_NEAR(muzzleAt.x, 6.0f, 1e-5f);
    EXPECT_NEAR(muzzleAt.z, 0.0f, 1e-5f);
    Flash* flash = first->getComponentInChildren<Flash>();
    ASSERT_NE(flash, nullptr);
    EXPECT_FALSE(flash->enabled());
    GameObject& scope = first->transform().find("Scope")->gameObject();
    EXPECT_FALSE(scope.activeSelf());
    EXPECT_TRUE(scope.isStatic());

    // Changes the first copy only after it was checked; the second must still show the template's
    // 12 rounds, two magazines and brightness of 1.
    gun->ammo = 0;
    gun->magazines.push_back(3);
    flash->brightness = 9.0f;
    GameObject* second = device.prefabs().instantiate("Rifle", {}, glm::quat(1, 0, 0, 0), first);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getComponent<Gun>()->ammo, 12);
    EXPECT_EQ(second->getComponent<Gun>()->magazines, (std::vector<int>{1, 2}));
    EXPECT_EQ(second->getComponentInChildren<Flash>(true)->brightness, 1.0f);
    EXPECT_EQ(second->transform().parent(), &first->transform());
    EXPECT_EQ(world().findObjectsOfType<Gun>().size(), 2u);
    // Two copies of three objects each: root, Muzzle and Scope. The inactive Scope counts too.
    EXPECT_EQ(world().objectCount(), 6u);
}

TEST_F(Prefab, AwakeRunsParentsFirstAfterTheCopyExists) {
    ASSERT_TRUE(device.prefabs().add("Pair", [this](GameObject& root) {
        probe(root, "root");
        probe(root.world().createObject("child", &root), "child");
    }));
    EXPECT_TRUE(journal.take().empty()) << "templates never wake";
    device.prefabs().instantiate("Pair", {}, glm::quat(1, 0, 0, 0));
    // Each object gets awake and onEnable together before its child gets either, so a parent is
    // already enabled when the child wakes.
    EXPECT_EQ(journal.take(), (Lines{"root.awake", "root.onEnable", "child.awake", "child.onEnable"}));
}

TEST_F(Prefab, RefusedNamesAndCopies) {
    EXPECT_EQ(device.prefabs().instantiate("Zombie", {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_FALSE(device.prefabs().add("Rifle", [](GameObject&) {}));
    // An exception from the builder comes out as a false return, and the name stays unregistered.
    EXPECT_FALSE(device.prefabs().add("Broken", [](GameObject&) { throw std::runtime_error("no model"); }));
    EXPECT_FALSE(device.prefabs().has("Broken"));
    ASSERT_TRUE(device.prefabs().add("Odd", [](GameObject& root) {
        // The component that cannot be copied sits on a child, so the refusal has to undo the
        // whole copy and not just skip one object. Adding the template still succeeds; the failure
        // appears at instantiate.
        root.world().createObject("deep", &root).addComponent<Unique>();
    }));
    EXPECT_EQ(device.prefabs().instantiate("Odd", {}, glm::quat(1, 0, 0, 0)), nullptr);
    // One error for each refusal: the unknown name, the duplicate name, the throwing builder and
    // the component that cannot be copied.
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_EQ(world().objectCount(), 0u) << "a refused copy leaves nothing behind";
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// A component whose handles are set on the template, the way content wires a prefab.
class Wired : public Component {
public:
    Ref<Transform> eye;
    Ref<GameObject> body;
    Ref<Flash> light;
    std::vector<Ref<GameObject>> parts;
    Ref<GameObject> outside;  // not part of the prefab: stays as it is
};

TEST_F(Prefab, HandlesIntoTheTemplatePointIntoTheCopy) {
    GameObject& elsewhere = world().createObject("elsewhere");
    ASSERT_TRUE(device.prefabs().add("Wired", [&elsewhere](GameObject& root) {
        Wired& w = root.addComponent<Wired>();
        GameObject& eye = root.world().createObject("Eye", &root);
        GameObject& body = root.world().createObject("Body", &root);
        // While the builder runs, these handles refer to the template's own objects; instantiate
        // has to redirect them, including those inside the vector.
        w.eye = &eye.transform();
        w.body = &body;
        w.light = &body.addComponent<Flash>();
        w.parts = {Ref<GameObject>(&eye), Ref<GameObject>(&body)};
        w.outside = &elsewhere;
    }));
    // The second round shows that making a copy leaves the template's handles alone; otherwise
    // they could lead into the first copy.
    for (int i = 0; i < 2; ++i) {
        GameObject* copy = device.prefabs().instantiate("Wired", {}, glm::quat(1, 0, 0, 0));
        ASSERT_NE(copy, nullptr);
        const Wired& w = *copy->getComponent<Wired>();
        EXPECT_EQ(w.eye.get(), copy->transform().find("Eye"));
        EXPECT_EQ(w.body.get(), &copy->transform().find("Body")->gameObject());
        EXPECT_EQ(w.light.get(), copy->getComponentInChildren<Flash>());
        ASSERT_EQ(w.parts.size(), 2u);
        EXPECT_EQ(w.parts[1].get(), w.body.get());
        EXPECT_EQ(w.outside.get(), &elsewhere);
    }
}

}  // namespace
}  // namespace engine
