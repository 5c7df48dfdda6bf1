// The component lifecycle: callback order, deferred destruction, handles, owned subscriptions,
// update order and inactive objects.
#include <gtest/gtest.h>

#include "engine/event.h"
#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Lines;
using testing_world::Probe;
using testing_world::WorldTest;

using Lifecycle = WorldTest;

TEST_F(Lifecycle, CallbacksRunInOrderOverAComponentsLife) {
    GameObject& object = world().createObject("Player");
    probe(object, "a");
    probe(object, "b");
    // Both callbacks run while the component is being added, before any frame, so b's pair follows
    // a's complete pair.
    EXPECT_EQ(journal.take(), (Lines{"a.awake", "a.onEnable", "b.awake", "b.onEnable"}));

    frame();
    // Each phase finishes for all components before the next begins: every start comes before the
    // first update, and every update before the first lateUpdate.
    EXPECT_EQ(journal.take(), (Lines{"a.start", "b.start", "a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));
    frame();
    EXPECT_EQ(journal.take(), (Lines{"a.update", "b.update", "a.lateUpdate", "b.lateUpdate"}));

    world().destroy(object);
    world().destroy(object);  // twice is harmless
    EXPECT_TRUE(journal.take().empty()) << "destruction waits for the end of the frame";
    frame();
    // The marked object gets no update in its last frame. All onDisable calls come before the
    // first onDestroy, so no component is destroyed while a sibling is still enabled.
    EXPECT_EQ(journal.take(), (Lines{"a.onDisable", "b.onDisable", "a.onDestroy", "b.onDestroy"}));
    EXPECT_EQ(world().objectCount(), 0u);
}

TEST_F(Lifecycle, DestroyDuringUpdateStopsTheObjectAndItsChildrenAtOnce) {
    GameObject& killer = world().createObject("killer");
    GameObject& victim = world().createObject("victim");
    GameObject& child = world().createObject("child", &victim);
    // The killer's component is created first, so its update runs ahead of the victim's and can
    // still prevent it.
    Probe& k = probe(killer, "k");
    probe(victim, "v");
    probe(child, "c");
    // Uses up the start callbacks, so that the next journal holds only what the destruction
    // causes.
    frame();
    journal.take();

    Ref<GameObject> victimRef(victim), childRef(child);
    bool seenDuringFrame = false;
    k.onUpdate = [&](Probe&) { world().destroy(victim); };
    // The late update comes after the mark but before the end of the frame. The flag becomes true
    // only if both handles and the lookup by name still find their objects.
    k.onLateUpdate = [&](Probe&) { seenDuringFrame = victimRef && childRef && world().find("child"); };
    frame();
    // Neither v nor c updates, although only the parent was marked. In the teardown the parent
    // goes before the child in both rounds of callbacks.
    EXPECT_EQ(journal.take(), (Lines{"k.update", "k.lateUpdate", "v.onDisable", "c.onDisable", "v.onDestroy", "c.onDestroy"}));
    EXPECT_TRUE(seenDuringFrame) << "handles and lookups still see a marked object until the frame ends";
    EXPECT_FALSE(victimRef);
    EXPECT_FALSE(childRef);
}

TEST_F(Lifecycle, AComponentDestroyedBeforeItsStartNeverStarts) {
    GameObject& object = world().createObject();
    probe(object, "early");
    world().destroy(object);
    frame();
    EXPECT_EQ(journal.take(), (Lines{"early.awake", "early.onEnable", "early.onDisable", "early.onDestroy"}));

    // Made and destroyed inside one update: awake only, no start.
    GameObject& host = world().createObject();
    Probe& maker = probe(host, "maker");
    frame();
    journal.take();
    maker.onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        GameObject& made = world().createObject();
        // The component is marked straight after it is added, so the frame that created it also
        // removes it, after the late updates.
        world().destroy(probe(made, "late"));
    };
    frame();
    EXPECT_EQ(journal.take(), (Lines{"maker.update", "late.awake", "late.onEnable", "maker.lateUpdate", "late.onDisable",
                                     "late.onDestroy"}));
}

TEST_F(Lifecycle, AComponentMadeDuringUpdatesStartsNextFrame) {
    GameObject& host = world().createObject();
    Probe& maker = probe(host, "maker");
    frame();
    maker.onUpdate = [&](Probe& self) {
        self.onUpdate = nullptr;
        probe(world().createObject(), "new");
    };
    journal.take();
    frame();
    // A component added in the middle of the updates is awake and enabled at once but does not
    // join the phases already under way, so it has neither update nor lateUpdate here.
    EXPECT_EQ(journal.take(), (Lines{"maker.update", "new.awake", "new.onEnable", "maker.lateUpdate"}));
    frame();
    // Starts run ahead of all updates, so new.start precedes maker.update even though the maker is
    // the older component.
    EXPECT_EQ(journal.take(), (Lines{"new.start", "maker.update", "new.update", "maker.lateUpdate", "new.lateUpdate"}));
}

TEST_F(Lifecycle, DestroyingOneComponentLeavesTheRestRunning) {
    GameObject& object = world().createObject();
    Probe& a = probe(object, "a");
    probe(object, "b");
    frame();
    journal.take();
    Ref<Probe> aRef(a);
    world().destroy(a);
    // The transform is refused with an error, so the object stays usable. Only the component a is
    // marked.
    world().destroy(object.transform());
    EXPECT_EQ(errors.size(), 1u) << "the transform cannot go without its object";
    frame();
    // A marked component misses its update at once, while its sibling on the same object runs
    // through the whole frame before a is torn down.
    EXPECT_EQ(journal.take(), (Lines{"b.update", "b.lateUpdate", "a.onDisable", "a.onDestroy"}));
    EXPECT_FALSE(aRef);
    EXPECT_EQ(object.getComponents<Probe>().size(), 1u);
    EXPECT_EQ(object.getComponent<Probe>()->name(), "b");
}

TEST_F(Lifecycle, DestroyImmediateEmptiesHandlesAtOnce) {
    GameObject& parent = world().createObject("parent");
    GameObject& child = world().createObject("child", &parent);
    Probe& p = probe(child, "p");
    Ref<GameObject> parentRef(parent), childRef(child);
    Ref<Probe> probeRef(p);
    Ref<Transform> transformRef(child.transform());
    // The parent takes its child, the child's components and the child's transform with it. Every
    // handle must be empty when the call returns, with no frame in between.
    world().destroyImmediate(parent);
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(probeRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(journal.take(), (Lines{"p.awake", "p.onEnable", "p.onDisable", "p.onDestroy"}));
    frame();  // nothing left to run or free
    EXPECT_TRUE(journal.take().empty());
}

// A component that listens to an event for as long as it exists.
class Listener : public Component {
public:
    Listener(Event<int>& event, std::vector<int>& heard) : event_(&event), heard_(&heard) {}

protected:
    void awake() override {
        // Passing the component as the owner ties the subscription to its life. The lambda holds
        // this, so a subscription that outlived the component would call into freed memory.
        event_->add(*this, [this](int v) { heard_->push_back(v); });
    }

private:
    Event<int>* event_;
    std::vector<int>* heard_;
};

TEST_F(Lifecycle, ADestroyedComponentsSubscriptionsDrop) {
    Event<int> event;
    std::vector<int> heard;
    GameObject& object = world().createObject();
    Listener& first = object.addComponent<Listener>(event, heard);
    object.addComponent<Listener>(event, heard);
    event.raise(1);
    world().destroy(first);
    event.raise(2);  // still alive until the end of the frame
    frame();
    event.raise(3);
    world().destroyImmediate(object);
    event.raise(4);
    // Value 1 and value 2 reach both listeners, because the destroy is only a mark until the frame
    // ends. Value 3 reaches the one that is left, and value 4 reaches none.
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 2, 2, 3}));
    EXPECT_FALSE(event.hasSubscribers());
}

TEST_F(Lifecycle, UpdatesFollowComponentCreationOrderAcrossObjects) {
    GameObject& a = world().createObject("a");
    GameObject& b = world().createObject("b");
    probe(b, "b1");
    probe(a, "a1");
    probe(b, "b2");
    GameObject& late = world().createObject("late");
    probe(late, "late1");
    a.transform().setParent(&late.transform());  // the hierarchy does not change the order
    frame();
    journal.take();
    frame();
    // The order follows the moment each component was added, so b1, a1, b2 stay interleaved across
    // two objects and late1 comes last although its object is now a's parent.
    EXPECT_EQ(journal.take(), (Lines{"b1.update", "a1.update", "b2.update", "late1.update", "b1.lateUpdate", "a1.lateUpdate",
                                     "b2.lateUpdate", "late1.lateUpdate"}));
}

// Types with nothing to do in a phase drop out of it; the rest keep their order and each is still
// found at its own place when it goes, however many left before it.
class UpdateOnly : public Component {
public:
    explicit UpdateOnly(testing_world::Journal& journal) : journal_(&journal) {}
protected:
    void update() override { journal_->add("u.update"); }
private:
    testing_world::Journal* journal_;
};

// Overrides lateUpdate alone, as the class above overrides update alone, so each has a phase in
// which it does nothing.
class LateOnly : public Component {
public:
    explicit LateOnly(testing_world::Journal& journal) : journal_(&journal) {}
protected:
    void lateUpdate() override { journal_->add("l.lateUpdate"); }
private:
    testing_world::Journal* journal_;
};

// Overrides no callback at all, so it takes a place in the creation order without having work in
// any phase.
class Idle : public Component {};

TEST_F(Lifecycle, PhasesSkipTypesWithNothingToDoAndKeepTheOrder) {
    GameObject& a = world().createObject("a");
    a.addComponent<Idle>();
    probe(a, "p1");
    a.addComponent<UpdateOnly>(journal);
    GameObject& b = world().createObject("b");
    b.addComponent<LateOnly>(journal);
    b.addComponent<Idle>();
    Probe& p2 = probe(b, "p2");
    probe(b, "p3");
    // The silent components sit between the probes in creation order: u appears only among the
    // updates and l only among the late updates, each in its own place.
    const Lines everyFrame{"p1.update", "u.update", "p2.update", "p3.update",
                           "p1.lateUpdate", "l.lateUpdate", "p2.lateUpdate", "p3.lateUpdate"};
    // The first frame is discarded because it also carries the starts; the two that follow have to
    // be identical.
    frame();
    journal.take();
    for (int i = 0; i < 2; ++i) {
        frame();
        EXPECT_EQ(journal.take(), everyFrame);
    }
    // p2 is taken from the middle of the list, with silent types before it, so removing the wrong
    // entry would show up as a missing neighbour.
    world().destroy(p2);
    // This frame also contains p2's onDisable and onDestroy, so the comparison is made on the one
    // after it.
    frame();
    journal.take();
    frame();
    EXPECT_EQ(journal.take(), (Lines{"p1.update", "u.update", "p3.update", "p1.lateUpdate", "l.lateUpdate", "p3.lateUpdate"}));
    // One made later, of a type that already left, joins and leaves like the first.
    GameObject& c = world().createObject("c");
    c.addComponent<Idle>();
    probe(c, "p4");
    frame();
    journal.take();
    frame();
    EXPECT_EQ(journal.take(), (Lines{"p1.update", "u.update", "p3.update", "p4.update", "p1.lateUpdate", "l.lateUpdate",
                                     "p3.lateUpdate", "p4.lateUpdate"}));
    // Removes three components from the front in one call, one of them the Idle that has no work
    // in the phases. Those that remain must keep their order.
    world().destroyImmediate(a);
    journal.take();
    frame();
    EXPECT_EQ(journal.take(), (Lines{"p3.update", "p4.update", "l.lateUpdate", "p3.lateUpdate", "p4.lateUpdate"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivation) {
    GameObject& parent = world().createObject("parent");
    parent.setActive(false);
    GameObject& child = world().createObject("child", &parent);
    probe(parent, "p");
    probe(child, "c");
    // The two flags differ here: the child is active in itself but lies under an inactive parent,
    // and the effective state decides whether callbacks run.
    EXPECT_FALSE(child.activeInHierarchy());
    EXPECT_TRUE(child.activeSelf());
    frame();
    EXPECT_TRUE(journal.take().empty()) << "no awake, start or update while inactive";

    parent.setActive(true);
    // The awake calls put off earlier are made inside setActive, with the parent's pair ahead of
    // the child's. The starts wait for the next frame.
    EXPECT_EQ(journal.take(), (Lines{"p.awake", "p.onEnable", "c.awake", "c.onEnable"}));
    frame();
    EXPECT_EQ(journal.take(), (Lines{"p.start", "c.start", "p.update", "c.update", "p.lateUpdate", "c.lateUpdate"}));

    parent.setActive(false);
    EXPECT_EQ(journal.take(), (Lines{"p.onDisable", "c.onDisable"}));
    frame();
    EXPECT_TRUE(journal.take().empty());

    // The child is switched off while its parent is already inactive, so its effective state does
    // not change and no callback runs. It also stays off when the parent returns, which leaves
    // p.onEnable alone, without a second awake or start.
    child.setActive(false);
    parent.setActive(true);
    EXPECT_EQ(journal.take(), (Lines{"p.onEnable"}));
    world().destroyImmediate(parent);
    EXPECT_EQ(journal.take(), (Lines{"p.onDisable", "p.onDestroy", "c.onDestroy"}))
        << "an inactive component had its onDisable already";
}

TEST_F(Lifecycle, ADisabledComponentStartsWhenFirstEnabled) {
    GameObject& object = world().createObject();
    Probe& p = probe(object, "p");
    // Disabling before the first frame holds back the start, though awake and onEnable have
    // already run.
    p.setEnabled(false);
    EXPECT_FALSE(p.isActiveAndEnabled());
    frame();
    EXPECT_EQ(journal.take(), (Lines{"p.awake", "p.onEnable", "p.onDisable"}));
    p.setEnabled(true);
    frame();
    // The start is run once, in the first frame that finds the component enabled, and comes ahead
    // of its update; awake is not repeated.
    EXPECT_EQ(journal.take(), (Lines{"p.onEnable", "p.start", "p.update", "p.lateUpdate"}));
}

TEST_F(Lifecycle, ReparentingUnderAnInactiveParentDisables) {
    GameObject& hidden = world().createObject("hidden");
    hidden.setActive(false);
    GameObject& object = world().createObject("object");
    probe(object, "o");
    journal.take();
    // The change of parent alters the effective state, so onDisable runs inside this call with no
    // frame needed. Returning to the root below enables the component again, because its object
    // was never switched off itself.
    object.transform().setParent(&hidden.transform());
    EXPECT_FALSE(object.activeInHierarchy());
    object.transform().setParent(nullptr);
    EXPECT_EQ(journal.take(), (Lines{"o.onDisable", "o.onEnable"}));
}

TEST_F(Lifecycle, AThrowingCallbackIsLoggedAndTheFrameGoesOn) {
    GameObject& object = world().createObject();
    probe(object, "bad").onUpdate = [](Probe&) { throw std::runtime_error("boom"); };
    probe(object, "good");
    journal.take();
    frame();
    // The throwing component is not disabled: it still gets its late update, and the one after it
    // loses nothing.
    EXPECT_EQ(journal.take(), (Lines{"bad.start", "good.start", "bad.update", "good.update", "bad.lateUpdate",
                                     "good.lateUpdate"}));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

}  // namespace
}  // namespace engine
