// Time: the device's clocks (frame time, scaled and unscaled), frame count and fixed step.
#pragma once

#include <chrono>

namespace engine {

// Device::step advances the clocks once at the start of each frame, so every callback of frame N
// reads frameCount() == N and the same deltaTime(). Before the first frame everything reads 0.
// The clocks are kept in double precision internally so that long sessions do not drift; the float
// accessors are what game code reads.
class Time {
public:
    // Frames may run fixed steps at most this often; time beyond that is dropped, so a long stall
    // slows the game down instead of making it spiral into ever longer frames.
    static constexpr int kMaxFixedStepsPerFrame = 5;

    Time();

    // This frame's duration scaled by timeScale(), and unscaled.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    // Seconds of scaled and unscaled frame time since the device started.
    float time() const { return static_cast<float>(time_); }
    float unscaledTime() const { return static_cast<float>(unscaledTime_); }
    double timeAsDouble() const { return time_; }
    double unscaledTimeAsDouble() const { return unscaledTime_; }
    int frameCount() const { return frameCount_; }

    // The physics step, 0.02 s unless changed; must be positive.
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    bool setFixedDeltaTime(float seconds);
    // 1 runs the game in real time, 0 pauses scaled time; negative values are refused.
    float timeScale() const { return timeScale_; }
    bool setTimeScale(float scale);

    // Wall-clock seconds since the device was made, independent of frames (for measuring only:
    // nothing in the frame depends on it, so tests stay deterministic).
    float realtimeSinceStartup() const;

    // Starts a frame of `realDt` seconds (negative or non-finite durations count as 0).
    void advance(float realDt);
    // The number of fixed steps this frame's scaled time allows, consuming that much of the
    // accumulated time. Called once per frame, after advance.
    int takeFixedSteps();

private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    double time_ = 0.0;
    double unscaledTime_ = 0.0;
    int frameCount_ = 0;
    float fixedDeltaTime_ = 0.02f;
    float timeScale_ = 1.0f;
    double fixedAccumulator_ = 0.0;
    std::chrono::steady_clock::time_point startedAt_;
};

// The current device's clocks, as game code reads them: engine::deltaTime() and so on.
Time& currentTime();
float deltaTime();
float unscaledDeltaTime();
float time();
float unscaledTime();
int frameCount();
float fixedDeltaTime();
float timeScale();
float realtimeSinceStartup();

}  // namespace engine
