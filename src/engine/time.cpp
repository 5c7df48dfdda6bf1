// Time: see time.h.
#include "engine/time.h"

#include <cmath>

#include "engine/device.h"

namespace engine {

namespace {
// Accumulated time within this much of a whole step counts as a whole step, so a frame time equal
// to the fixed step runs exactly one step every frame despite rounding.
constexpr double kFixedStepSlack = 1e-6;
}  // namespace

// The start point comes from the steady clock, so changes to the system's date or time do not
// disturb realtimeSinceStartup().
Time::Time() : startedAt_(std::chrono::steady_clock::now()) {}

bool Time::setFixedDeltaTime(float seconds) {
    // The comparison is negated so that NaN, which fails every comparison, is refused along with
    // zero and negative values. A refusal leaves the old step in place.
    if (!(seconds > 0.0f) || !std::isfinite(seconds)) return false;
    fixedDeltaTime_ = seconds;
    return true;
}

bool Time::setTimeScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale)) return false;
    timeScale_ = scale;
    return true;
}

float Time::realtimeSinceStartup() const {
    return std::chrono::duration<float>(std::chrono::steady_clock::now() - startedAt_).count();
}

void Time::advance(float realDt) {
    if (!(realDt > 0.0f) || !std::isfinite(realDt)) realDt = 0.0f;
    ++frameCount_;
    unscaledDeltaTime_ = realDt;
    deltaTime_ = realDt * timeScale_;
    unscaledTime_ += realDt;
    time_ += deltaTime_;
    // The accumulator takes scaled time, so a time scale of 0 adds nothing to it.
    fixedAccumulator_ += deltaTime_;
}

int Time::takeFixedSteps() {
    const double step = fixedDeltaTime_;
    int steps = 0;
    // With a step of 0.02, a frame of 0.05 s runs two steps and leaves 0.01; another such frame
    // makes 0.06 and runs three.
    while (steps < kMaxFixedStepsPerFrame && fixedAccumulator_ + kFixedStepSlack >= step) {
        fixedAccumulator_ -= step;
        ++steps;
    }
    // The slack can let the last step take slightly more than was stored.
    if (fixedAccumulator_ < 0.0) fixedAccumulator_ = 0.0;
    // A 0.5 s frame at 0.02 runs five steps and drops the remaining 0.4 s; a remainder shorter
    // than one step is kept.
    if (steps == kMaxFixedStepsPerFrame && fixedAccumulator_ >= step) fixedAccumulator_ = 0.0;
    return steps;
}

Time& currentTime() { return Device::current().time(); }
float deltaTime() { return currentTime().deltaTime(); }
float unscaledDeltaTime() { return currentTime().unscaledDeltaTime(); }
float time() { return currentTime().time(); }
float unscaledTime() { return currentTime().unscaledTime(); }
int frameCount() { return currentTime().frameCount(); }
float fixedDeltaTime() { return currentTime().fixedDeltaTime(); }
float timeScale() { return currentTime().timeScale(); }
float realtimeSinceStartup() { return currentTime().realtimeSinceStartup(); }

}  // namespace engine
