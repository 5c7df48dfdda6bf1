// The shared statics: the event hub's reset, the masks' publishing and the hierarchy helpers.
#include "data/shared_statics.h"

#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "support/temp_dir.h"

namespace {

// Exercises the GameUtils helpers, the static events of CustomEventsHandler and the static masks
// of LayerMasks in a small live world. The hierarchy tests act on the four objects built here,
// while the event and mask tests create objects of their own and then read the statics. Some
// effects come with device.step, which sets the frame time and carries out pending destruction.
class SharedStaticsTest : public ::testing::Test {
protected:
    // The order of these members matters: the device needs the folder's path, the scope needs the
    // device, and the objects need the world. Destruction runs in reverse, so the device is gone
    // before dir is.
    testing_support::TempDir dir;
    engine::Device device{{.dataDir = dir.path()}};
    engine::Device::Scope in{device};
    engine::World& world = device.world();

    // root -> a -> a1, root -> b
    engine::GameObject& root = world.createObject("root");
    engine::GameObject& a = world.createObject("a", &root);
    // The one grandchild of root: it shows whether a helper goes deeper than direct children.
    engine::GameObject& a1 = world.createObject("a1", &a);
    engine::GameObject& b = world.createObject("b", &root);
};

TEST_F(SharedStaticsTest, SmoothTowardsMovesPartWayOrSnaps) {
    // SmoothTowards takes no time argument, so this step must come first to set the frame time it
    // uses.
    device.step(0.1f);  // frame time 0.1 s
    float current = 0.0f;
    GameUtils::SmoothTowards(current, 10.0f, 5.0f);  // 10 apart > 6: half the way (5 × 0.1)
    EXPECT_FLOAT_EQ(current, 5.0f);
    current = 5.0f;
    GameUtils::SmoothTowards(current, 10.0f, 5.0f);  // 5 apart <= 6: snaps
    EXPECT_EQ(current, 10.0f);
    current = 0.0f;
    // The fraction is 20 × 0.1 = 2; without the limit the value would overshoot to 200.
    GameUtils::SmoothTowards(current, 100.0f, 20.0f);  // fraction 2 is held to 1: all the way
    EXPECT_EQ(current, 100.0f);
}

TEST_F(SharedStaticsTest, PointInRectIsStrict) {
    // The rectangle is given as centre and size, so it spans 100 ± 20 and 50 ± 10. Points exactly
    // on an edge, such as (80, 50), count as outside.
    const ScreenRect rect{{100.0f, 50.0f}, {40.0f, 20.0f}};  // x 80..120, y 40..60
    struct Case {
        glm::vec2 point;
        bool inside;
    };
    const Case cases[] = {
        {{100, 50}, true}, {{80, 50}, false}, {{120, 50}, false}, {{100, 40}, false},
        {{81, 59}, true},  {{79, 50}, false}, {{100, 61}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameUtils::PointInRect(c.point, rect), c.inside) << c.point.x << "," << c.point.y;
}

TEST_F(SharedStaticsTest, RecursiveSettersWalkTheWholeHierarchy) {
    GameUtils::SetTagRecursive(&root.transform(), "Item");
    GameUtils::SetStaticRecursive(&root.transform(), true);
    for (engine::GameObject* o : {&root, &a, &a1, &b}) {
        EXPECT_EQ(o->tag(), "Item") << o->name();
        EXPECT_TRUE(o->isStatic()) << o->name();
    }
    // Starting at a reaches a and a1; the parent root and the sibling b must keep layer 0.
    GameUtils::SetLayerRecursive(&a.transform(), "Water");
    EXPECT_EQ(a.layer(), 4);
    EXPECT_EQ(a1.layer(), 4);
    EXPECT_EQ(root.layer(), 0);
    EXPECT_EQ(b.layer(), 0);

    GameUtils::SetLayerRecursive(nullptr, "Water");  // nothing
    // Keeps whatever the unknown layer name logs out of the test's output.
    device.log().echoToStderr = false;
    GameUtils::SetLayerRecursive(&root.transform(), "No Such Layer");
    EXPECT_EQ(a.layer(), 4) << "an unknown layer name changes nothing";
}

TEST_F(SharedStaticsTest, DestroyChildrenRemovesDirectChildrenAtTheEndOfTheFrame) {
    // A Ref tests false once its object is destroyed, so it can still be asked after the step,
    // when the plain references a, a1 and b no longer refer to live objects. The grandchild goes
    // along with its parent a.
    engine::Ref<engine::GameObject> first(a), grandchild(a1), second(b);
    GameUtils::DestroyChildren(root.transform());
    EXPECT_TRUE(first) << "destruction waits for the end of the frame";
    device.step(0.016f);
    EXPECT_FALSE(first);
    EXPECT_FALSE(grandchild);
    EXPECT_FALSE(second);
    EXPECT_EQ(root.transform().childCount(), 0u);
}

TEST_F(SharedStaticsTest, ANewHubDropsEverySubscription) {
    int next = 0, set = 0, emotes = 0;
    // The hub must exist before the handlers are added, because creating one drops the
    // subscriptions made so far.
    world.createObject("hub").addComponent<CustomEventsHandler>();
    CustomEventsHandler::OnRadioNext->add([&] { ++next; });
    // Adds 1 for true and 10 for false, so a sum of 1 proves a single call with true.
    CustomEventsHandler::OnRadioSet->add([&](bool on) { set += on ? 1 : 10; });
    CustomEventsHandler::OnEmotePlay = [&](int index) { emotes += index; };
    CustomEventsHandler::RadioNext();
    CustomEventsHandler::RadioSet(true);
    CustomEventsHandler::OnEmotePlay.get()(3);
    EXPECT_EQ(next, 1);
    EXPECT_EQ(set, 1);
    EXPECT_EQ(emotes, 3);

    world.createObject("hub again").addComponent<CustomEventsHandler>();  // a scene reload
    EXPECT_FALSE(CustomEventsHandler::OnRadioNext->hasSubscribers());
    EXPECT_FALSE(CustomEventsHandler::OnRadioSet->hasSubscribers());
    EXPECT_FALSE(static_cast<bool>(CustomEventsHandler::OnEmotePlay.get()));
    CustomEventsHandler::RadioNext();       // no subscribers: nothing happens
    CustomEventsHandler::RadioPrevious();
    CustomEventsHandler::ToggleRadio();
    EXPECT_EQ(next, 1);
}

TEST_F(SharedStaticsTest, MasksArePublishedWhenTheComponentIsCreated) {
    auto& masks = world.createObject("masks").addComponent<LayerMasks>();
    EXPECT_EQ(LayerMasks::terrainOnly.get(), engine::LayerMask());
    // Scene data is set on the template before the scene's component wakes, as a prefab would.
    engine::GameObject& scene = world.createObject("scene masks");
    // Adding a component to an active object publishes its masks at once, as the first object here
    // shows. Keeping this one inactive delays that until setActive(true), after the fields are
    // set; otherwise the empty defaults would be published.
    scene.setActive(false);
    auto& set = scene.addComponent<LayerMasks>();
    set._terrainOnly = engine::LayerMask::of(8);
    set.shootLayer_serialized = engine::LayerMask::of(0) | engine::LayerMask::of(9);
    scene.setActive(true);
    EXPECT_EQ(LayerMasks::terrainOnly.get(), engine::LayerMask::of(8));
    EXPECT_TRUE(LayerMasks::shootLayerMask->contains(9));
    (void)masks;
}

// Each scene mask reaches its own static: five masks with no layer in common.
TEST_F(SharedStaticsTest, EachMaskIsPublishedUnderItsOwnName) {
    engine::GameObject& scene = world.createObject("scene masks");
    scene.setActive(false);
    auto& set = scene.addComponent<LayerMasks>();
    using engine::LayerMask;
    // With no shared layer, a mask published under the wrong static fails its comparison. Field
    // and static names do not always match: shootLayer_serialized is published as shootLayerMask.
    set.staticStuffMask_serialized = LayerMask::of(1) | LayerMask::of(2);
    set.shootLayer_serialized = LayerMask::of(3);
    set._zombiesOnly = LayerMask::of(4) | LayerMask::of(5) | LayerMask::of(6);
    set._playersOnly = LayerMask::of(7);
    set._terrainOnly = LayerMask::of(8) | LayerMask::of(31);
    scene.setActive(true);
    EXPECT_EQ(LayerMasks::staticStuffMask.get(), LayerMask::of(1) | LayerMask::of(2));
    EXPECT_EQ(LayerMasks::shootLayerMask.get(), LayerMask::of(3));
    EXPECT_EQ(LayerMasks::zombiesOnly.get(), LayerMask::of(4) | LayerMask::of(5) | LayerMask::of(6));
    EXPECT_EQ(LayerMasks::playersOnly.get(), LayerMask::of(7));
    EXPECT_EQ(LayerMasks::terrainOnly.get(), LayerMask::of(8) | LayerMask::of(31));
}

}  // namespace
