// World: the device's objects, their lifecycle, deferred destruction and the scene-wide lookups.
#pragma once

#include <cstddef>
#include <cstdint>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {

class Device;

// The World owns every GameObject of its device (and through them every component).
//
// Update order: each frame, components are started, updated and late-updated in the order they
// were created (added to their object), across all objects. Prefab copies and scene builds create
// their objects parents first, so their components run in hierarchy order.
//
// Start: every component that is awake, enabled and active gets start at the beginning of the
// update phase, before any update of that frame. A component made during the frame's starts or
// updates (or later in the frame) starts on the next frame; one that is disabled or inactive then
// starts on the first frame it is enabled and active; one destroyed before that never starts.
//
// Destruction: destroy() only marks the object (with its children) or the component. Marked ones
// get no further start, update or lateUpdate, but lookups still find them and handles still read
// them until the end of the frame. Then, in request order, each gets onDisable (where it was
// enabled and active) and then onDestroy (where it had its awake) — across a destroyed hierarchy,
// every onDisable in hierarchy order before every onDestroy — and is freed: handles read empty,
// owned event subscriptions drop and its routines end. destroyImmediate does all of this at once;
// it is meant for tools and teardown, and must not be called from a component of the object it
// frees.
//
// Scene-wide lookups go through objects in creation order and skip inactive objects unless asked.
//
// A World made with `templates = true` holds prefab templates: its objects are never awake, never
// updated and never found by the device's lookups, and destroying one frees it at once.
class World {
public:
    explicit World(Device& device, bool templates = false);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Device& device() const { return device_; }
    bool holdsTemplates() const { return templates_; }

    // A new active object at the origin: a root, or the last child of `parent`. A parent from
    // another world or one being destroyed is refused with a logged error, and the object is made
    // a root instead.
    GameObject& createObject(std::string name = "GameObject", GameObject* parent = nullptr);

    void destroy(GameObject& object);
    // A component alone; the transform cannot be destroyed without its object (logged error).
    void destroy(Component& component);
    void destroyImmediate(GameObject& object);
    void destroyImmediate(Component& component);

    // Keeps the hierarchy the object belongs to (its root and everything under it) when a scene is
    // loaded.
    void dontDestroyOnLoad(GameObject& object);
    bool keptOnLoad(const GameObject& object) const;

    template <typename T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_)
            if (o && (includeInactive || o->activeInHierarchy()))
                if (T* found = o->getComponent<T>()) return found;
        return nullptr;
    }
    // Objects in creation order, each object's components in their order. Asked every frame by
    // the renderer, the sound and the UI, so each type's answer is kept until the world's make-up
    // changes: an object made or destroyed, a component added or removed, an object switched on
    // or off.
    template <typename T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        const std::vector<void*>& found = typeList(std::type_index(typeid(T)), includeInactive, [](Component* c) -> void* {
            return static_cast<void*>(dynamic_cast<T*>(c));
        });
        std::vector<T*> out;
        out.reserve(found.size());
        for (void* p : found) out.push_back(static_cast<T*>(p));
        return out;
    }
    // Active objects only.
    GameObject* findWithTag(std::string_view tag) const;
    std::vector<GameObject*> findGameObjectsWithTag(std::string_view tag) const;
    GameObject* find(std::string_view name) const;

    // Every object, and the roots, in creation order.
    std::vector<GameObject*> objects() const;
    std::vector<GameObject*> rootObjects() const;
    std::size_t objectCount() const { return objects_.size() - objectHoles_; }

    // Defers awake and onEnable of what is made inside the batch until the outermost batch ends,
    // so that a prefab copy or a scene's components all exist before any of them wakes. Used by
    // Prefabs and Scenes.
    void beginBatch() { ++batchDepth_; }
    void endBatch();

    // A deep copy of `original` (from any world) as the last child of `parent` (null: a root),
    // made inside the current batch. Null, with a logged error, when a component of the original
    // cannot be copied.
    GameObject* copyHierarchy(const GameObject& original, GameObject* parent);

    // Destroys every root that is not kept on load, now: onDisable and onDestroy run at once and
    // handles read empty at once. The memory is released in the frame's destroy phase, so code that
    // loads a scene from inside a component of the old scene may finish its step.
    void unloadScene();

    // The frame's phases, run by Device::step in this order.
    void runStarts();
    void runUpdates();
    void runLateUpdates();
    void processDestroyQueue();

    // Destroys every object immediately (device teardown).
    void destroyAll();

private:
    friend class GameObject;
    friend class Component;
    friend class Transform;

    struct DestroyRequest {
        Ref<GameObject> object;
        Ref<Component> component;
    };

    void attach(GameObject& object, std::unique_ptr<Component> component);
    void linkChild(GameObject& parent, GameObject& child);
    // Re-reads activeInHierarchy below `object` after its own flag or its parent changed, and runs
    // onEnable / onDisable (and first awakes) where it changed.
    void refreshActivation(GameObject& object);
    void awaken(Component& component);
    // Inside a batch: remembers the object for awake once the outermost batch ends.
    void queueActivation(GameObject& object);
    void flushActivation();
    // Matches on_ (and so onEnable / onDisable) to the component's current state.
    void sync(Component& component);
    void updateRunnable(Component& component);
    void markDestroying(GameObject& object);
    void teardown(GameObject& object, bool freeNow);
    void teardownComponent(Component& component);
    void release(Component& component);
    // Called by Component's base update and lateUpdate.
    void leaveUpdates(Component& component);
    void leaveLateUpdates(Component& component);
    void compactLists();
    void logError(std::string_view message) const;
    // The make-up changed: every kept answer of findObjectsOfType is stale.
    void makeUpChanged() { ++makeUp_; }
    // The components (each as `cast` gives it, null for none) of the world's objects, kept per type
    // until the make-up changes.
    const std::vector<void*>& typeList(std::type_index type, bool includeInactive, void* (*cast)(Component*)) const;

    Device& device_;
    bool templates_;
    std::vector<std::unique_ptr<GameObject>> objects_;  // creation order; freed ones leave null holes
    std::size_t objectHoles_ = 0;
    // Components in creation order, each knowing its place (`index`); one that leaves leaves a
    // null hole, and the holes are closed between frames.
    struct ComponentList {
        explicit ComponentList(std::size_t Component::*place) : index(place) {}

        std::size_t Component::*index;
        std::vector<Component*> items;
        std::size_t holes = 0;

        void add(Component& c) {
            c.*index = items.size();
            items.push_back(&c);
        }
        void remove(Component& c) {
            if (c.*index == Component::kNoIndex) return;
            items[c.*index] = nullptr;
            c.*index = Component::kNoIndex;
            ++holes;
        }
    };
    // Every component but transforms, until its type turns out to have nothing to do in the phase.
    ComponentList updateList_{&Component::updateIndex_};
    ComponentList lateUpdateList_{&Component::lateUpdateIndex_};
    ComponentList startList_{&Component::startIndex_};  // components that have not started yet
    std::vector<DestroyRequest> destroyQueue_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;  // unloaded, awaiting the destroy phase
    std::vector<Ref<GameObject>> awaitingActivation_;
    int batchDepth_ = 0;
    int iterating_ = 0;    // inside a pass over the lists: no compaction
    struct TypeList {
        std::uint64_t makeUp = 0;
        std::vector<void*> found;
    };
    std::uint64_t makeUp_ = 1;  // counts changes of the world's make-up
    mutable std::unordered_map<std::type_index, TypeList> typeLists_[2];  // active objects only, and all
    bool silent_ = false;  // shutting down: objects are freed without callbacks
};

}  // namespace engine
