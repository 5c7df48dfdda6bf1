// Routines and the Scheduler: see routine.h.
#include "engine/routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/component.h"
#include "engine/log.h"
#include "engine/time.h"

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (handle_) handle_.destroy();
        handle_ = other.handle_;
        other.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept {
    std::string what = "not a std::exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    if (scheduler) scheduler->log_.write(LogType::Exception, "Exception in a routine: " + what);
}

void Wait::await_suspend(Routine::Handle handle) const noexcept {
    Routine::promise_type& promise = handle.promise();
    promise.scheduler->suspend(promise, kind, amount);
}

Scheduler::Scheduler(Time& time, Log& log) : time_(time), log_(log) {}

Scheduler::~Scheduler() {
    // Owners are gone by now (the world is torn down first); free whatever is left.
    for (auto* list : {&waiting_, &endOfFrame_})
        for (Routine::Handle& h : *list)
            if (h) std::exchange(h, {}).destroy();
}

std::size_t Scheduler::activeCount() const {
    auto live = [](const std::vector<Routine::Handle>& list) {
        return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](Routine::Handle h) {
            return h && !h.promise().stopped;
        }));
    };
    return live(waiting_) + live(endOfFrame_) + live(running_);
}

void Scheduler::start(Component& owner, Routine routine) {
    Routine::Handle handle = routine.release();
    if (!handle) return;
    Routine::promise_type& promise = handle.promise();
    promise.scheduler = this;
    promise.owner = &owner;
    ++owner.routineCount_;
    resume(handle);
}

void Scheduler::suspend(Routine::promise_type& promise, WaitKind kind, float amount) {
    Routine::Handle handle = Routine::Handle::from_promise(promise);
    if (promise.stopped) return;  // whoever resumed it destroys it once this step returns
    promise.frame = time_.frameCount();
    promise.wait = kind;
    if ((kind == WaitKind::Seconds || kind == WaitKind::RealtimeSeconds) && !(amount > 0.0f))
        promise.wait = WaitKind::NextFrame;
    if (promise.wait == WaitKind::Seconds) promise.until = time_.timeAsDouble() + amount;
    if (promise.wait == WaitKind::RealtimeSeconds) promise.until = time_.unscaledTimeAsDouble() + amount;
    (promise.wait == WaitKind::EndOfFrame ? endOfFrame_ : waiting_).push_back(handle);
}

void Scheduler::resume(Routine::Handle handle) {
    Routine::promise_type& promise = handle.promise();
    running_.push_back(handle);
    promise.running = true;
    handle.resume();
    promise.running = false;
    std::erase(running_, handle);
    if (handle.done() || promise.stopped) finish(handle);
}

void Scheduler::finish(Routine::Handle handle) {
    Routine::promise_type& promise = handle.promise();
    if (promise.owner) {
        --promise.owner->routineCount_;
        promise.owner = nullptr;
    }
    handle.destroy();
}

void Scheduler::stopAll(Component& owner) {
    for (Routine::Handle h : running_) {
        Routine::promise_type& p = h.promise();
        if (p.owner != &owner) continue;
        p.stopped = true;
        p.owner = nullptr;
        --owner.routineCount_;
    }
    // Destroying a frame runs its locals' destructors, which may start or stop routines: walk by
    // index and clear each slot before destroying what it held.
    for (auto* list : {&waiting_, &endOfFrame_}) {
        for (std::size_t i = 0; i < list->size(); ++i) {
            Routine::Handle h = (*list)[i];
            if (!h || h.promise().owner != &owner) continue;
            (*list)[i] = {};
            finish(h);
        }
    }
}

bool Scheduler::due(const Routine::promise_type& promise) const {
    if (time_.frameCount() <= promise.frame) return false;
    switch (promise.wait) {
        case WaitKind::Seconds: return time_.timeAsDouble() + kWaitTolerance >= promise.until;
        case WaitKind::RealtimeSeconds: return time_.unscaledTimeAsDouble() + kWaitTolerance >= promise.until;
        case WaitKind::NextFrame:
        case WaitKind::EndOfFrame: break;
    }
    return true;
}

void Scheduler::resumeWaiting() {
    // Routines that wait again during this pass are appended beyond `count` and began their wait
    // in this frame, so none is resumed twice.
    const std::size_t count = waiting_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Routine::Handle h = waiting_[i];
        if (!h || !due(h.promise())) continue;
        waiting_[i] = {};
        resume(h);
    }
    std::erase(waiting_, Routine::Handle{});
}

void Scheduler::resumeEndOfFrame() {
    // Every end-of-frame wait that began before this pass ends in it, whatever frame it began in.
    const std::size_t count = endOfFrame_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Routine::Handle h = endOfFrame_[i];
        if (!h) continue;
        endOfFrame_[i] = {};
        resume(h);
    }
    std::erase(endOfFrame_, Routine::Handle{});
}

}  // namespace engine
