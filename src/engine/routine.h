// Routines: C++20 coroutines owned by a component, and the device's Scheduler that resumes them.
//
//     engine::Routine Door::openSlowly() {
//         open = true;
//         co_await engine::seconds(2);      // scaled time
//         co_await engine::nextFrame();
//         close();
//     }
//     ...  startRoutine(openSlowly());      // the first step runs now, inside startRoutine
//
// Write routines as member functions of the owning component (or as functions that take their
// arguments by value): a routine's frame outlives the call that made it.
#pragma once

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class Component;
class Scheduler;
class Time;
class Log;

enum class WaitKind : std::uint8_t { NextFrame, Seconds, RealtimeSeconds, EndOfFrame };

// The coroutine type. A Routine owns its frame until it is handed to Component::startRoutine; one
// that is never started is destroyed unrun.
class Routine {
public:
    struct promise_type {
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        // Finished frames stay suspended until the Scheduler destroys them.
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        // An exception ends the routine; it is written to the device's log.
        void unhandled_exception() noexcept;

        // Scheduling state, written only by the Scheduler.
        Scheduler* scheduler = nullptr;
        Component* owner = nullptr;  // null once the routine has been stopped
        WaitKind wait = WaitKind::NextFrame;
        double until = 0.0;  // the clock reading that ends a timed wait
        int frame = 0;       // the frame in which the wait began; no wait ends in that frame
        bool running = false;
        bool stopped = false;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

private:
    friend class Scheduler;
    explicit Routine(Handle handle) : handle_(handle) {}
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

    Handle handle_;
};

// What a routine awaits. Build one with seconds(), realtimeSeconds(), nextFrame() or endOfFrame().
struct Wait {
    WaitKind kind;
    float amount;

    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle handle) const noexcept;
    void await_resume() const noexcept {}
};

// Waits `s` seconds of scaled time (Time::time); s <= 0 resumes on the next frame.
constexpr Wait seconds(float s) { return Wait{WaitKind::Seconds, s}; }
// Waits `s` seconds of unscaled frame time (Time::unscaledTime), so it runs on while the game is
// paused by timeScale 0; s <= 0 resumes on the next frame.
constexpr Wait realtimeSeconds(float s) { return Wait{WaitKind::RealtimeSeconds, s}; }
// Resumes in the routine phase of the next frame.
constexpr Wait nextFrame() { return Wait{WaitKind::NextFrame, 0.0f}; }
// Resumes after the late updates of the current frame (of the next frame when awaited during the
// end-of-frame phase itself or between frames).
constexpr Wait endOfFrame() { return Wait{WaitKind::EndOfFrame, 0.0f}; }

// Resumes the device's waiting routines at their two places in the frame (see Device::step).
//
// Timing rule: a wait never ends in the frame it began in. A wait of s seconds that began when the
// clock read t ends in the first later frame whose clock reads at least t + s - kWaitTolerance, so
// frame times that add up to s in float arithmetic (ten frames of 0.1 for a 1 s wait) end it on the
// frame where the sum reaches s, not one frame later.
//
// A routine ends when it returns, when its owner calls stopAllRoutines, or when its owner is
// destroyed. A frame is never destroyed while it runs: a routine stopped from inside its own step
// finishes that step, then never resumes.
class Scheduler {
public:
    static constexpr double kWaitTolerance = 1e-4;

    Scheduler(Time& time, Log& log);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Takes the routine over and runs its first step now. Used by Component::startRoutine.
    void start(Component& owner, Routine routine);
    // Ends every routine of `owner`; one that is running finishes its current step first.
    void stopAll(Component& owner);

    // Routines started and not yet ended (waiting or running).
    std::size_t activeCount() const;

    // The frame's two routine phases.
    void resumeWaiting();
    void resumeEndOfFrame();

private:
    friend struct Wait;
    friend struct Routine::promise_type;

    void suspend(Routine::promise_type& promise, WaitKind kind, float amount);
    void resume(Routine::Handle handle);
    void finish(Routine::Handle handle);
    bool due(const Routine::promise_type& promise) const;

    Time& time_;
    Log& log_;
    std::vector<Routine::Handle> waiting_;     // next frame and timed waits, in the order they began
    std::vector<Routine::Handle> endOfFrame_;  // end-of-frame waits, in the order they began
    std::vector<Routine::Handle> running_;     // routines in a step now, innermost last
};

}  // namespace engine
