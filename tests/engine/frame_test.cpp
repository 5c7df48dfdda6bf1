// The frame: phase order, clocks and fixed steps, preferences saved at the end of a frame, devices
// that share nothing, and a device's teardown.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/prefabs.h"
#include "engine/prefs.h"
#include "engine/time.h"
#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Journal;
using testing_world::Lines;
using testing_world::Probe;
using testing_world::WorldTest;

using Frame = WorldTest;

class EndOfFrameProbe : public Probe {
public:
    using Probe::Probe;
    // Each pass of the loop suspends twice, so one frame gives two journal lines: one where
    // nextFrame resumes, ahead of the updates, and one where endOfFrame resumes, after the late
    // updates.
    Routine watch(Journal* journal) {
        while (true) {
            co_await nextFrame();
            journal->add("routine");
            co_await endOfFrame();
            journal->add("endOfFrame");
        }
    }
};

TEST_F(Frame, PhasesRunInTheDocumentedOrder) {
    GameObject& object = world().createObject();
    EndOfFrameProbe& p = object.addComponent<EndOfFrameProbe>(journal, "p");
    p.startRoutine(p.watch(&journal));
    device.onIncomingNetwork.push_back([&] { journal.add("network"); });
    device.onPhysicsStep.push_back([&](float fixedDt) { journal.add("physics " + std::to_string(fixedDt)); });
    device.onDraw.push_back([&] { journal.add("draw"); });
    // Destroying the probe in its late update puts onDisable and onDestroy into this same frame,
    // which shows that deferred destruction falls between the end-of-frame routines and the draw.
    p.onLateUpdate = [&](Probe&) { world().destroy(p); };
    journal.take();

    // A frame of 0.02 equals the default fixed step, so exactly one physics line is expected;
    // std::to_string prints it with six decimals.
    frame(0.02f);
    EXPECT_EQ(journal.take(), (Lines{"network", "routine", "p.start", "p.update", "physics 0.020000", "p.lateUpdate",
                                     "endOfFrame", "p.onDisable", "p.onDestroy", "draw"}));
}

TEST_F(Frame, ClocksAdvanceOncePerFrame) {
    Time& t = device.time();
    EXPECT_EQ(t.frameCount(), 0);
    EXPECT_FLOAT_EQ(t.fixedDeltaTime(), 0.02f);
    EXPECT_FLOAT_EQ(t.timeScale(), 1.0f);
    frame(0.1f);
    EXPECT_TRUE(t.setTimeScale(0.5f));
    frame(0.2f);
    EXPECT_EQ(frameCount(), 2);
    // The time scale applies to the scaled clock only. Frame one adds 0.1 at scale 1 and frame two
    // adds 0.2 * 0.5 = 0.1, so time() is 0.2 while unscaledTime() is 0.1 + 0.2 = 0.3.
    EXPECT_FLOAT_EQ(deltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(unscaledDeltaTime(), 0.2f);
    EXPECT_FLOAT_EQ(time(), 0.2f);
    EXPECT_FLOAT_EQ(unscaledTime(), 0.3f);
    EXPECT_GE(realtimeSinceStartup(), 0.0f);

    EXPECT_FALSE(t.setTimeScale(-1.0f));
    EXPECT_FALSE(t.setFixedDeltaTime(0.0f));
    frame(-5.0f);  // a bad frame time counts as none
    EXPECT_FLOAT_EQ(unscaledTime(), 0.3f);
    EXPECT_FLOAT_EQ(timeScale(), 0.5f);
}

TEST_F(Frame, FixedStepsFollowAccumulatedTime) {
    struct Case {
        const char* name;
        float dt;
        std::vector<int> steps;  // per frame
    };
    // Time left over after whole steps carries into the next frame. With 0.05 the first frame runs
    // 2 steps and keeps 0.01, so the next has 0.06 and runs 3. With 0.008 the sum reaches 0.024 in
    // the third frame, runs one step and keeps 0.004. A frame of 1.0 holds fifty steps but runs
    // five, and the excess does not raise the next frame's count.
    const Case cases[] = {
        {"equal to the step", 0.02f, {1, 1, 1, 1, 1, 1, 1, 1}},
        {"two and a half steps", 0.05f, {2, 3, 2, 3}},
        {"shorter frames", 0.008f, {0, 0, 1, 0, 1}},
        {"a stall is capped", 1.0f, {5, 5}},
    };
    for (const Case& c : cases) {
        testing_support::TempDir d;
        // Each case gets its own device, because time accumulated in one case would shift the step
        // counts of the next.
        Device fresh({.dataDir = d.path()});
        int steps = 0;
        fresh.onPhysicsStep.push_back([&](float) { ++steps; });
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            steps = 0;
            fresh.step(c.dt);
            seen.push_back(steps);
        }
        EXPECT_EQ(seen, c.steps) << c.name;
    }
}

TEST_F(Frame, PreferencesChangedInAFrameAreSavedAtItsEnd) {
    GameObject& object = world().createObject();
    probe(object, "p").onUpdate = [](Probe&) { Device::current().prefs().setString("username", "ana"); };
    frame();
    EXPECT_FALSE(device.prefs().dirty());
    // A second Prefs object reads the same file, so the value it returns must have reached the
    // disk and not just the first object's memory.
    Prefs reread(device.prefs().file(), device.log());
    EXPECT_EQ(reread.getString("username"), "ana");
}

TEST(FrameFailures, AFailingPreferencesSaveIsLoggedOnce) {
    testing_support::TempDir d;
    Device device({.dataDir = d.path()});
    device.log().echoToStderr = false;
    std::filesystem::create_directories(d.path() / "prefs.json");  // a folder where the file belongs
    int errors = 0;
    device.log().messageReceived.add([&](const std::string&, const std::string&, LogType type) {
        if (type == LogType::Error) ++errors;
    });
    for (int i = 0; i < 3; ++i) {
        // A new value each time gives every one of the three frames something to save, so a single
        // error means that repeated failures are not logged again.
        device.prefs().setInt("frame", i);
        device.step(0.1f);
    }
    EXPECT_EQ(errors, 1);
    EXPECT_TRUE(device.prefs().dirty());
    std::filesystem::remove(d.path() / "prefs.json");
    // Nothing is set before this step. The save is tried again because the failed ones left the
    // preferences dirty.
    device.step(0.1f);
    EXPECT_FALSE(device.prefs().dirty());
}

TEST_F(Frame, AStepInsideAStepIsRefused) {
    GameObject& object = world().createObject();
    // The inner call comes while the outer step is still running its updates. It must log one
    // error and leave the frame count at 1.
    probe(object, "p").onUpdate = [&](Probe&) { device.step(0.1f); };
    frame();
    EXPECT_EQ(device.time().frameCount(), 1);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Frame, AThrowingHookIsLogged) {
    device.onIncomingNetwork.push_back([] { throw std::runtime_error("bad packet"); });
    bool drew = false;
    // The draw hook belongs to a later phase than the throwing one, so reaching it proves that the
    // exception did not end the frame.
    device.onDraw.push_back([&] { drew = true; });
    frame();
    EXPECT_TRUE(drew);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("bad packet"), std::string::npos);
}

// Each device has its own value, starting at 7. The test assigns 42 with the host current and
// expects the client to read 7 still.
DeviceLocal<int> gScore{7};

// Counts itself and remembers what it saw when it was destroyed.
class Tracked : public Component {
public:
    Tracked(int& live, std::vector<int>& scoresAtDestroy) : live_(&live), scores_(&scoresAtDestroy) { ++*live_; }
    // Copies have to count themselves too: the destructor lowers the count for every instance, so
    // an uncounted copy would leave the total too low.
    Tracked(const Tracked& other) : Component(other), live_(other.live_), scores_(other.scores_) { ++*live_; }
    ~Tracked() override { --*live_; }

    Routine forever() {
        while (true) co_await seconds(10.0f);
    }

protected:
    // The score is read through the current device, so the recorded number tells which device was
    // current, and whether its value still existed, when the callback ran.
    void onDestroy() override { scores_->push_back(gScore.get()); }

private:
    int* live_;
    std::vector<int>* scores_;
};

TEST(Devices, ShareNothingAndLeaveNothingBehind) {
    int live = 0;
    std::vector<int> scores;
    {
        // The folders are declared before the devices, so they are destroyed after them and still
        // exist during teardown.
        testing_support::TempDir d1, d2;
        Device host({.dataDir = d1.path(), .name = "host"});
        Device client({.dataDir = d2.path(), .name = "client"});
        for (Device* device : {&host, &client}) {
            Device::Scope in(*device);
            device->log().echoToStderr = false;
            device->prefabs().add("Zombie", [&](GameObject& root) { root.addComponent<Tracked>(live, scores); });
        }
        {
            Device::Scope in(host);
            gScore = 42;
            GameObject& root = host.world().createObject("root");
            Tracked& t = root.addComponent<Tracked>(live, scores);
            t.startRoutine(t.forever());
            host.world().createObject("child", &root).addComponent<Tracked>(live, scores);
            host.prefabs().instantiate("Zombie", {}, glm::quat(1, 0, 0, 0));
        }
        host.step(0.1f);
        host.step(0.1f);
        EXPECT_EQ(client.world().objectCount(), 0u);
        EXPECT_EQ(client.world().findObjectOfType<Tracked>(), nullptr);
        EXPECT_EQ(client.time().frameCount(), 0);
        EXPECT_EQ(gScore.on(client), 7);
        // On the host these are the components on root, on child and on the Zombie instance, plus
        // the Zombie template; the client adds only its own template.
        EXPECT_EQ(live, 5);  // three in the host's world, one template on each device
        // The routine waits ten seconds and only 0.2 have passed, so it is still suspended when
        // the device is torn down.
        EXPECT_EQ(host.scheduler().activeCount(), 1u);
    }
    EXPECT_EQ(live, 0) << "teardown frees every object, template and routine";
    // There are three entries for five destroyed components, because the two templates are freed
    // without an onDestroy call.
    EXPECT_EQ(scores, (std::vector<int>{42, 42, 42})) << "onDestroy runs before the device's statics go";
}

}  // namespace
}  // namespace engine
