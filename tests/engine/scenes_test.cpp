// Scenes: synchronous and asynchronous loads, objects kept across loads, the loaded event.
#include "engine/scenes.h"

#include <gtest/gtest.h>

#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Lines;
using testing_world::Probe;
using testing_world::WorldTest;

// Two small scenes are registered whose builders make objects carrying probes, and a probe writes
// its callbacks into the journal as "name.callback". The tests then load scenes by name and
// compare what journal.take() returns with an exact list, so the order of callbacks is under test
// as much as their presence. Taking also empties the journal, so a later check sees just what
// happened since the one before. The sceneLoaded listener writes to the same journal, which places
// the loaded event among the callbacks.
class Scene : public WorldTest {
protected:
    Scene() {
        scenes().add("MainMenu", [this](World& w) {
            GameObject& canvas = w.createObject("Canvas");
            probe(canvas, "menu");
            w.createObject("MainScreen", &canvas);
        });
        scenes().add("BigMap1", [this](World& w) {
            // The first object's awake finds one made after it: the whole scene exists by then.
            probe(w.createObject("Zone0"), "zone0").onAwake = [this](Probe&) {
                journal.add(world().find("Zone1") ? "zone1 found" : "zone1 missing");
            };
            probe(w.createObject("Zone1"), "zone1");
        });
        scenes().sceneLoaded.add([this](const std::string& name) { journal.add("loaded " + name); });
    }
    Scenes& scenes() { return device.scenes(); }
};

TEST_F(Scene, LoadingReplacesAllButTheKeptObjects) {
    EXPECT_EQ(scenes().activeSceneName(), "");
    ASSERT_TRUE(scenes().loadScene("MainMenu"));
    EXPECT_EQ(journal.take(), (Lines{"menu.awake", "menu.onEnable", "loaded MainMenu"}));
    EXPECT_EQ(scenes().activeSceneName(), "MainMenu");

    GameObject& manager = world().createObject("NetworkManager");
    GameObject& managed = world().createObject("Child", &manager);
    // No frame runs between making this probe and the next load, so its start is still owed when
    // BigMap1 arrives.
    probe(managed, "kept");
    world().dontDestroyOnLoad(managed);  // keeps its whole hierarchy
    // A Ref notices the destruction of its object, where a plain pointer would be left dangling
    // after the load.
    Ref<GameObject> canvas(world().find("Canvas"));
    // Throws away the entries the kept probe made on creation, so the next list holds the load
    // alone.
    journal.take();

    ASSERT_TRUE(scenes().loadScene("BigMap1"));
    // The old scene is disabled and destroyed before any new object awakes, and the loaded event
    // comes last. The kept probe has no entry, since a load neither disables nor re-enables it.
    EXPECT_EQ(journal.take(), (Lines{"menu.onDisable", "menu.onDestroy", "zone0.awake", "zone1 found", "zone0.onEnable",
                                     "zone1.awake", "zone1.onEnable", "loaded BigMap1"}));
    EXPECT_FALSE(canvas) << "handles read empty at once";
    EXPECT_EQ(world().find("MainScreen"), nullptr);
    EXPECT_EQ(world().find("Child"), &managed);
    // Four objects remain: NetworkManager and its Child, Zone0 and Zone1.
    EXPECT_EQ(world().objectCount(), 4u);
    frame();
    // One frame runs in phases: every start, then every update, then every lateUpdate, with the
    // kept probe first as the oldest. The menu probe was destroyed before a frame ran, so it never
    // started.
    EXPECT_EQ(journal.take(), (Lines{"kept.start", "zone0.start", "zone1.start", "kept.update", "zone0.update", "zone1.update",
                                     "kept.lateUpdate", "zone0.lateUpdate", "zone1.lateUpdate"}));
}

TEST_F(Scene, AsyncLoadReportsProgressOverFrames) {
    scenes().loadScene("MainMenu");
    auto load = scenes().loadSceneAsync("BigMap1");
    ASSERT_NE(load, nullptr);
    std::vector<float> progress{load->progress()};
    while (!load->isDone()) {
        EXPECT_NE(world().find("Canvas"), nullptr) << "the old scene stays until the load completes";
        frame();
        progress.push_back(load->progress());
        // Bounds the loop: a load that never finishes fails here instead of hanging the test.
        ASSERT_LE(progress.size(), 10u);
    }
    EXPECT_EQ(progress, (std::vector<float>{0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f}));
    EXPECT_EQ(scenes().activeSceneName(), "BigMap1");
    EXPECT_EQ(world().find("Canvas"), nullptr);
    EXPECT_NE(world().find("Zone1"), nullptr);
}

TEST_F(Scene, UnknownScenesAreRefused) {
    EXPECT_FALSE(scenes().loadScene("Nowhere"));
    EXPECT_EQ(scenes().loadSceneAsync("Nowhere"), nullptr);
    EXPECT_FALSE(scenes().add("MainMenu", [](World&) {}));
    // One error for each refusal above: the load, the asynchronous load and the duplicate name.
    EXPECT_EQ(errors.size(), 3u);
    EXPECT_EQ(scenes().activeSceneName(), "");
}

TEST_F(Scene, AComponentOfTheOldSceneMayLoadTheNextOne) {
    scenes().loadScene("MainMenu");
    Probe* menu = world().find("Canvas")->getComponent<Probe>();
    bool afterLoad = false;
    menu->onUpdate = [&](Probe& self) {
        scenes().loadScene("BigMap1");
        afterLoad = self.name() == "menu";  // the caller's memory outlives its own step
    };
    frame();
    EXPECT_TRUE(afterLoad);
    EXPECT_EQ(scenes().activeSceneName(), "BigMap1");
    // Zone0 and Zone1 carry the two probes, so the menu's probe is no longer found although its
    // update was still running during the load.
    EXPECT_EQ(world().findObjectsOfType<Probe>().size(), 2u);
}

}  // namespace
}  // namespace engine
