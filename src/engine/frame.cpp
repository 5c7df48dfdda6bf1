// Device::step: one frame of a device, its phases in the order documented in device.h.
#include <exception>
#include <string>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/prefs.h"
#include "engine/routine.h"
#include "engine/scenes.h"
#include "engine/time.h"
#include "engine/world.h"

namespace engine {

namespace {

// Hooks may add hooks; those run from the next frame on. A failing hook is logged and the frame
// goes on.
template <typename... Args>
void runHooks(Log& log, std::vector<std::function<void(Args...)>>& hooks, const char* phase, Args... args) {
    const std::size_t count = hooks.size();
    for (std::size_t i = 0; i < count; ++i) {
        try {
            std::function<void(Args...)> hook = hooks[i];  // the list may grow while it runs
            hook(args...);
        } catch (const std::exception& e) {
            log.write(LogType::Exception, std::string("Exception in a ") + phase + " hook: " + e.what());
        } catch (...) {
            log.write(LogType::Exception, std::string("Exception in a ") + phase + " hook");
        }
    }
}

}  // namespace

void Device::step(float dt) {
    Scope in(*this);
    if (stepping_) {
        log().write(LogType::Error, "Device::step called from inside a frame; ignored");
        return;
    }
    stepping_ = true;
    Time& clock = time();
    World& objects = world();
    Scheduler& routines = scheduler();

    clock.advance(dt);
    runHooks(log(), onIncomingNetwork, "network");
    scenes().advance();
    routines.resumeWaiting();
    objects.runStarts();
    objects.runUpdates();
    for (int steps = clock.takeFixedSteps(); steps > 0; --steps)
        runHooks(log(), onPhysicsStep, "physics", clock.fixedDeltaTime());
    objects.runLateUpdates();
    routines.resumeEndOfFrame();
    objects.processDestroyQueue();

    if (prefs().dirty()) {
        if (Status saved = prefs().save(); !saved) {
            if (!prefsSaveFailing_) log().write(LogType::Error, "Could not save preferences: " + saved.error());
            prefsSaveFailing_ = true;
        } else {
            prefsSaveFailing_ = false;
        }
    }
    runHooks(log(), onDraw, "draw");
    stepping_ = false;
}

}  // namespace engine
