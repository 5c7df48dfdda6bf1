// Routines: the first step, wait timing (scaled, realtime, N <= 0, end of frame), stopping, and
// routines ending with their owner.
#include "engine/routine.h"

#include <gtest/gtest.h>

#include "engine/time.h"
#include "world_fixture.h"

namespace engine {
namespace {

using testing_world::Lines;
using testing_world::Probe;
using testing_world::WorldTest;

// Records the frame each step of its routines ran in.
class Runner : public Component {
public:
    std::vector<int> resumedAt;
    // Stays null in the timing test, which adds a Runner directly, hence the check in lateUpdate.
    // The routines that write to it, such as tick, do not check and need it set first.
    std::vector<std::string>* journal = nullptr;

    // Leaves two entries: the frame it was started in and the frame the wait ended in.
    Routine waitOnce(Wait wait) {
        resumedAt.push_back(frameCount());
        co_await wait;
        resumedAt.push_back(frameCount());
    }
    // The name is taken by value, because the coroutine keeps its parameters across waits and a
    // reference to a temporary would dangle after the first one.
    Routine tick(std::string name, int steps) {
        for (int i = 0; i < steps; ++i) {
            journal->push_back(name + " " + std::to_string(i));
            co_await nextFrame();
        }
    }
    Routine endOfFrameTwice() {
        co_await endOfFrame();
        journal->push_back("eof 1");
        co_await endOfFrame();
        journal->push_back("eof 2");
    }
    Routine stopsItself() {
        journal->push_back("before stop");
        // Stopping does not cut off the running step: the code goes on to the next co_await, and
        // only what follows that is dropped.
        stopAllRoutines();
        journal->push_back("rest of the step");
        co_await nextFrame();
        journal->push_back("never");
    }
    Routine throws() {
        // Waits first, so the exception is thrown during a frame and not inside startRoutine.
        co_await nextFrame();
        throw std::runtime_error("routine failed");
    }

protected:
    void lateUpdate() override {
        if (journal) journal->push_back("lateUpdate");
    }
};

class Routines : public WorldTest {
protected:
    Runner& runner() {
        Runner& r = world().createObject("runner").addComponent<Runner>();
        // All runners of a test write into the same list, which makes the order between them
        // visible.
        r.journal = &lines;
        return r;
    }
    Scheduler& scheduler() { return device.scheduler(); }
    std::vector<std::string> lines;
};

TEST_F(Routines, WaitsEndOnTheFrameTheirTimeIsReached) {
    struct Case {
        const char* name;
        Wait wait;
        float dt;
        float timeScale;
        int frame;  // the frame the routine resumes in
    };
    // The frame is the wait divided by the time each step adds: at half speed a step of 0.1 adds
    // 0.05, so 1 s takes 20 frames. 0.7f lies slightly below 0.7, so ten steps add up to just
    // under 7, yet frame 10 is expected: rounding must not cost an extra frame. Zero and negative
    // waits still last one frame.
    const Case cases[] = {
        {"1 s in steps of 0.1", seconds(1.0f), 0.1f, 1.0f, 10},
        {"7 s in steps of 0.7", seconds(7.0f), 0.7f, 1.0f, 10},
        {"0.25 s in steps of 1/60", seconds(0.25f), 1.0f / 60.0f, 1.0f, 15},
        {"zero", seconds(0.0f), 0.1f, 1.0f, 1},
        {"negative", seconds(-3.0f), 0.1f, 1.0f, 1},
        {"next frame", nextFrame(), 0.1f, 1.0f, 1},
        {"scaled at half speed", seconds(1.0f), 0.1f, 0.5f, 20},
        {"realtime at half speed", realtimeSeconds(1.0f), 0.1f, 0.5f, 10},
        {"realtime while paused", realtimeSeconds(0.5f), 0.1f, 0.0f, 5},
        {"realtime negative", realtimeSeconds(-1.0f), 0.1f, 0.0f, 1},
    };
    for (const Case& c : cases) {
        testing_support::TempDir d;
        // A new device for each case starts the frame count at 0 again. The folder is declared
        // first, so it is removed only after the device is destroyed.
        Device fresh({.dataDir = d.path()});
        Device::Scope inFresh(fresh);
        fresh.log().echoToStderr = false;
        fresh.time().setTimeScale(c.timeScale);
        Runner& r = fresh.world().createObject().addComponent<Runner>();
        r.startRoutine(r.waitOnce(c.wait));
        // The limit of 40 is above the longest expected wait of 20 frames, so a wait that never
        // ends fails the check instead of hanging the test.
        for (int i = 0; i < 40 && r.resumedAt.size() < 2; ++i) fresh.step(c.dt);
        EXPECT_EQ(r.resumedAt, (std::vector<int>{0, c.frame})) << c.name;
    }
}

TEST_F(Routines, ScaledWaitsHoldWhilePaused) {
    Runner& r = runner();
    device.time().setTimeScale(0.0f);
    r.startRoutine(r.waitOnce(seconds(0.1f)));
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(r.resumedAt.size(), 1u);
    device.time().setTimeScale(1.0f);
    frame();
    // The 50 paused frames add nothing to the wait; it ends in the first running frame, number 51.
    EXPECT_EQ(r.resumedAt, (std::vector<int>{0, 51}));
}

TEST_F(Routines, FirstStepRunsInsideStartRoutineThenOncePerFrame) {
    Runner& r = runner();
    r.startRoutine(r.tick("a", 3));
    EXPECT_EQ(lines, (Lines{"a 0"}));
    frame();
    frame();
    frame();
    frame();
    // Routines resume before lateUpdate. In the third frame the routine wakes once more, finds its
    // loop done and ends without a line, so the last two frames leave only lateUpdate.
    EXPECT_EQ(lines, (Lines{"a 0", "a 1", "lateUpdate", "a 2", "lateUpdate", "lateUpdate", "lateUpdate"}));
    EXPECT_EQ(scheduler().activeCount(), 0u);
}

TEST_F(Routines, EndOfFrameResumesAfterLateUpdate) {
    Runner& r = runner();
    frame();  // r has started
    lines.clear();
    r.startRoutine(r.endOfFrameTwice());
    frame();
    frame();
    EXPECT_EQ(lines, (Lines{"lateUpdate", "eof 1", "lateUpdate", "eof 2"}))
        << "awaited between frames: the next end of frame; awaited there: the one after";
}

TEST_F(Routines, StoppingFromInsideFinishesTheStep) {
    Runner& r = runner();
    Runner& other = runner();
    r.startRoutine(r.tick("mine", 5));
    other.startRoutine(other.tick("other", 2));
    r.startRoutine(r.stopsItself());
    frame();
    frame();
    // Stopping also ends "mine", which was started on the same component, while "other" goes on to
    // its second line. Two runners over two frames make four lateUpdate lines.
    EXPECT_EQ(lines, (Lines{"mine 0", "other 0", "before stop", "rest of the step", "other 1", "lateUpdate", "lateUpdate",
                            "lateUpdate", "lateUpdate"}));
    EXPECT_EQ(scheduler().activeCount(), 0u);
}

// Counts the frames of a routine that are alive: a local's destructor runs when a frame is freed.
struct FrameGuard {
    int* alive;
    explicit FrameGuard(int* a) : alive(a) { ++*alive; }
    ~FrameGuard() { --*alive; }
};

// The loop has no exit, so the counter can drop only when the suspended coroutine itself is
// destroyed.
Routine waitForever(int* alive) {
    FrameGuard guard(alive);
    while (true) co_await seconds(1.0f);
}

Routine destroyOwnObject(Component* owner, int* steps) {
    ++*steps;
    // The routine destroys its own owner while running. Afterwards it touches only steps, which
    // points to a variable of the test and not into the destroyed object.
    owner->gameObject().world().destroyImmediate(owner->gameObject());
    ++*steps;  // this step still finishes
    co_await nextFrame();
    ++*steps;
}

TEST_F(Routines, RoutinesEndWithTheirOwner) {
    int alive = 0;
    Runner& deferred = runner();
    Runner& immediate = runner();
    Runner& single = runner();
    Runner& survivor = runner();
    deferred.startRoutine(waitForever(&alive));
    immediate.startRoutine(waitForever(&alive));
    single.startRoutine(waitForever(&alive));
    survivor.startRoutine(waitForever(&alive));
    EXPECT_EQ(alive, 4);

    world().destroy(deferred.gameObject());
    // Destroys just the component and not its object; that must end its routines too.
    world().destroy(single);
    world().destroyImmediate(immediate.gameObject());
    // Only destroyImmediate has acted so far, taking 4 to 3. The two deferred destroys take effect
    // in the next frame and leave the survivor's routine.
    EXPECT_EQ(alive, 3);
    frame();
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(scheduler().activeCount(), 1u);

    int steps = 0;
    Runner& doomed = runner();
    // The first step runs inside startRoutine, so the owner is destroyed while that call is still
    // in progress. Both increments happen there, and the third never does.
    doomed.startRoutine(destroyOwnObject(&doomed, &steps));
    frame();
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(scheduler().activeCount(), 1u);

    survivor.stopAllRoutines();
    // No frame is needed: stopping from outside a routine frees its coroutine at once.
    EXPECT_EQ(alive, 0);
}

TEST_F(Routines, StartingOnADyingComponentIsRefused) {
    int alive = 0;
    GameObject& object = world().createObject();
    Probe& p = probe(object, "p");
    // The callback runs while the object is being destroyed. A routine accepted here would have no
    // owner left to end it, so the start is refused with one error.
    p.onDestroyed = [&](Probe& self) { self.startRoutine(waitForever(&alive)); };
    world().destroyImmediate(object);
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(scheduler().activeCount(), 0u);
    EXPECT_EQ(errors.size(), 1u);
}

TEST_F(Routines, AnExceptionEndsTheRoutineAndIsLogged) {
    Runner& r = runner();
    r.startRoutine(r.throws());
    // The exception must not escape from the frame; it ends this one routine and its text goes to
    // the log.
    frame();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("routine failed"), std::string::npos);
    EXPECT_EQ(scheduler().activeCount(), 0u);
}

}  // namespace
}  // namespace engine
