// Component: the base of every behaviour attached to a GameObject, and its lifecycle callbacks.
#pragma once

#include <cstddef>
#include <memory>

#include "engine/object.h"
#include "engine/routine.h"

namespace engine {

class GameObject;
class Transform;
class World;

// A component lives on one GameObject, which owns it; GameObject::addComponent makes it. The
// constructor runs before the component is attached, so gameObject() is usable from awake on.
//
// The World calls, in this order over a component's life:
//   awake      once, when its object is first active in the hierarchy: as it is added, after the
//              whole prefab copy or scene exists, or at the object's first activation
//   onEnable   right after awake, and each time it becomes enabled and active again
//   start      once, before its first update; never for a component destroyed before it
//   update, lateUpdate   every frame while it is enabled and its object is active
//   onDisable  each time it stops being enabled and active, including just before onDestroy
//   onDestroy  once, when it is destroyed after having had its awake
// An exception thrown by a callback is written to the device's log and the frame goes on.
//
// Copying a component (prefab instances are copies) copies its fields and its enabled flag and
// nothing of its life: the copy starts unattached, not awake, without routines. When World copies a
// whole hierarchy, a Ref member (or a Ref in a container member) that pointed into the original
// hierarchy points at the matching object or component of the copy; Refs to anything outside stay.
// Raw pointers are copied as they are.
class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    Component& operator=(const Component&) = delete;
    ~Component() override = default;

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const { return *transform_; }

    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    // Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    // Runs the routine's first step now, then resumes it from the device's Scheduler. Refused (with
    // a logged error) for a component that is being destroyed or sits in a prefab template.
    void startRoutine(Routine routine);
    // Ends every routine of this component. Called from inside one of them, that routine finishes
    // its current step and is never resumed.
    void stopAllRoutines();

protected:
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    // The base update and lateUpdate take the component out of that phase's list: a type that does
    // not override one costs that phase nothing after its first frame.
    virtual void update();
    virtual void lateUpdate();
    virtual void onDisable() {}
    virtual void onDestroy() {}

private:
    friend class World;
    friend class GameObject;
    friend class Scheduler;

    static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
    using Cloner = std::unique_ptr<Component> (*)(const Component&);

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;  // its object's, kept here as nearly every component asks for it
    Cloner cloner_ = nullptr;           // null for a type that cannot be copied
    std::size_t updateIndex_ = kNoIndex;      // place in the World's update list
    std::size_t lateUpdateIndex_ = kNoIndex;  // place in the World's late-update list
    std::size_t startIndex_ = kNoIndex;   // place in the World's list of components awaiting start
    int routineCount_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool on_ = false;          // had onEnable and no onDisable since
    bool started_ = false;
    bool destroying_ = false;  // destroy requested; freed at the end of the frame
    bool gone_ = false;        // being destroyed now: no more callbacks but onDisable and onDestroy
    bool runnable_ = false;    // on_, started_ and not destroying_: what the update loop tests
};

}  // namespace engine
