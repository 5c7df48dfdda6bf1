// UiEvent<Args...>: a control's event, with scene-bound handlers kept apart from run-time listeners.
#pragma once

#include <utility>

#include "engine/event.h"

namespace engine {

// A control raises its UiEvent when the player (or code) changes it. Two kinds of handler hang on it:
//   bound     handlers wired up by the scene builder, part of the scene like the control itself;
//   listeners handlers code attaches while the game runs.
// removeAllListeners drops the listeners only, so code that re-binds a control (a settings screen
// binding its slider again) cannot remove what the scene wired. Bound handlers run first, then the
// listeners, each in the order added.
//
// A copy (prefab instances are copies) keeps the bound handlers and starts without listeners:
// listeners belong to the running code that added them, not to the control's description.
template <typename... Args>
class UiEvent {
public:
    using Handler = typename Event<Args...>::Handler;
    using Subscription = typename Event<Args...>::Subscription;

    UiEvent() = default;
    UiEvent(const UiEvent& other) : bound_(other.bound_) {}
    UiEvent& operator=(const UiEvent& other) {
        bound_ = other.bound_;
        listeners_.clear();
        return *this;
    }

    // Scene wiring.
    Subscription addBound(Handler handler) { return bound_.add(std::move(handler)); }
    Subscription addBound(const Object& owner, Handler handler) { return bound_.add(owner, std::move(handler)); }

    // Run-time listeners. With an owner, the listener goes when the owner is destroyed.
    Subscription addListener(Handler handler) { return listeners_.add(std::move(handler)); }
    Subscription addListener(const Object& owner, Handler handler) {
        return listeners_.add(owner, std::move(handler));
    }
    void removeListener(Subscription id) { listeners_.remove(id); }
    void removeAllListeners() { listeners_.clear(); }

    bool hasBound() const { return bound_.hasSubscribers(); }
    bool hasListeners() const { return listeners_.hasSubscribers(); }

    void invoke(Args... args) {
        bound_.raise(args...);
        listeners_.raise(args...);
    }

private:
    Event<Args...> bound_;
    Event<Args...> listeners_;
};

}  // namespace engine
