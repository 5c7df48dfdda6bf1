// World: object ownership, the lifecycle passes, deferred destruction and lookups. See world.h.
#include "engine/world.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/device.h"
#include "engine/log.h"
#include "engine/routine.h"

namespace engine {

namespace {

using Callback = void (Component::*)();

// Owns a world's objects and drives their components from awake through onEnable, start and
// updates to onDisable and onDestroy. Callbacks are game code that can create or destroy objects
// at any point, so flags are set before a callback runs and Refs are checked after it. Creation
// and activation lead to awaken, or to a queue while a batch is open; destruction goes through
// teardown, at once or from destroyQueue_. Removed objects leave null holes in objects_, which
// stay until compactLists runs with no pass in progress.
void reportException(Device& device, const char* what) {
    device.log().write(LogType::Exception, std::string("Exception in a component callback: ") + what);
}

// Removes the null holes of a list, keeping order, and tells each element its new place.
template <typename T, typename SetIndex>
void compact(std::vector<T>& list, std::size_t& holes, SetIndex setIndex) {
    // The hole count lets a list without gaps skip the scan. Otherwise [a, null, b] becomes [a,
    // b], and b is told that its place is now 1.
    if (holes == 0) return;
    std::size_t out = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (!list[i]) continue;
        if (out != i) list[out] = std::move(list[i]);
        setIndex(list[out], out);
        ++out;
    }
    list.resize(out);
    holes = 0;
}

// A snapshot for loops that run callbacks: a callback may add or remove components, which would
// upset iteration over the object's own vector. A component freed meanwhile reads as null through
// its Ref.
std::vector<Ref<Component>> componentsOf(const GameObject& object) {
    std::vector<Ref<Component>> out;
    out.reserve(object.components().size());
    for (const auto& c : object.components()) out.emplace_back(c.get());
    return out;
}

// Runs game code so that an exception in one callback is logged and the frame goes on.
template <typename F>
inline void guarded(Device& device, F&& call) {
    try {
        call();
    } catch (const std::exception& e) {
        reportException(device, e.what());
    } catch (...) {
        reportException(device, "not a std::exception");
    }
}

// One lifecycle callback, with the object's device current (outside a frame there may be none).
void invoke(Device& device, Component& component, Callback callback) {
    // The scope encloses the guarded call, so the device is still current while an exception is
    // being logged.
    Device::Scope in(device);
    guarded(device, [&] { (component.*callback)(); });
}

}  // namespace

World::World(Device& device, bool templates) : device_(device), templates_(templates) {}

// destroyAll runs callbacks that use the lists and queues, so it has to finish here, before the
// members are destroyed.
World::~World() { destroyAll(); }

// The result is cached per type and per includeInactive, and rebuilt only when makeUp_ has moved
// on. Every change to the set of objects or components, or to activeInHierarchy_, must therefore
// call makeUpChanged, or lookups return stale pointers. The reference points into the cache, so a
// later call for the same type can rewrite its contents.
const std::vector<void*>& World::typeList(std::type_index type, bool includeInactive, void* (*cast)(Component*)) const {
    TypeList& list = typeLists_[includeInactive ? 1 : 0][type];
    if (list.makeUp == makeUp_) return list.found;
    list.found.clear();
    for (const auto& o : objects_)
        if (o && (includeInactive || o->activeInHierarchy_))
            for (const auto& c : o->components_)
                if (void* found = cast(c.get())) list.found.push_back(found);
    list.makeUp = makeUp_;
    return list.found;
}

void World::logError(std::string_view message) const { device_.log().write(LogType::Error, message); }

GameObject& World::createObject(std::string name, GameObject* parent) {
    auto made = std::unique_ptr<GameObject>(new GameObject(*this, std::move(name)));
    GameObject& object = *made;
    // Must equal the slot the object is about to take, because teardown finds the owning pointer
    // through index_.
    object.index_ = objects_.size();
    objects_.push_back(std::move(made));
    makeUpChanged();
    // A refused parent does not fail the call: the object already exists in objects_ and simply
    // stays a root.
    if (parent) {
        if (&parent->world() != this) {
            logError("\"" + object.name() + "\" made a root: its parent \"" + parent->name() +
                     "\" belongs to another world");
        } else if (parent->tearingDown_) {
            logError("\"" + object.name() + "\" made a root: its parent \"" + parent->name() +
                     "\" is being destroyed");
        } else {
            linkChild(*parent, object);
            object.activeInHierarchy_ = parent->activeInHierarchy_;
            // A parent waiting in destroyQueue_ takes late children with it, since teardown
            // gathers the tree when it runs. Marking the child keeps its components from updating
            // until then.
            if (parent->destroying_) markDestroying(object);
        }
    }
    return object;
}

// Joins the two transforms only. Activity and destroying flags are left to the caller.
void World::linkChild(GameObject& parent, GameObject& child) {
    child.transform_->parent_ = parent.transform_;
    child.transform_->touch();
    parent.transform_->children_.push_back(child.transform_);
}

// The component is owned, linked and listed before awaken, which comes last because awake may
// destroy the component. In a template world it stops after linking, so no callback runs and no
// update list holds it.
void World::attach(GameObject& object, std::unique_ptr<Component> component) {
    Component& c = *component;
    c.gameObject_ = &object;
    c.transform_ = object.transform_;
    object.components_.push_back(std::move(component));
    makeUpChanged();
    if (templates_) return;
    updateList_.add(c);
    lateUpdateList_.add(c);
    startList_.add(c);
    if (object.destroying_) c.destroying_ = true;
    // On an inactive object awake is put off until refreshActivation finds the object active. On
    // one being torn down it does not run at all.
    if (!object.activeInHierarchy_ || object.tearingDown_) return;
    if (batchDepth_ > 0) return queueActivation(object);
    awaken(c);
}

void World::queueActivation(GameObject& object) {
    // The flag keeps an object in the queue once, however many components are attached during the
    // batch.
    if (object.awaitingActivation_) return;
    object.awaitingActivation_ = true;
    awaitingActivation_.emplace_back(&object);
}

void World::awaken(Component& component) {
    // Set before the callback: if awake changes the object's activity, refreshActivation then sees
    // an awoken component and syncs it instead of awaking it a second time.
    component.awoken_ = true;
    Ref<Component> alive(component);
    invoke(device_, component, &Component::awake);
    if (alive) sync(component);
}

// Brings on_ in line with the state it derives from, and calls onEnable or onDisable only when
// that differs. A second call with nothing changed runs no callback. Setting gone_ forces the
// result to false, which is how teardown obtains the final onDisable.
void World::sync(Component& component) {
    if (templates_) return;
    const bool on = component.awoken_ && !component.gone_ && component.enabled_ &&
                    component.gameObject_->activeInHierarchy_;
    if (on != component.on_) {
        // Stored before the callback, so a nested sync compares against the new state and does not
        // repeat the same callback.
        component.on_ = on;
        Ref<Component> alive(component);
        invoke(device_, component, on ? &Component::onEnable : &Component::onDisable);
        if (!alive) return;
    }
    updateRunnable(component);
}

// Folds three conditions into the one flag the update loops test. It must be recomputed when any
// of them changes; the destroy paths simply clear it.
void World::updateRunnable(Component& component) {
    component.runnable_ = component.on_ && component.started_ && !component.destroying_;
}

void World::refreshActivation(GameObject& object) {
    // An object is active when its own flag is set and its parent is active; a root depends on its
    // own flag alone.
    const GameObject* parent = object.parentObject();
    const bool active = object.activeSelf_ && (!parent || parent->activeInHierarchy_);
    if (active == object.activeInHierarchy_) return;

    // Settle every flag first, so callbacks see the final state of the whole hierarchy.
    std::vector<Ref<GameObject>> changed;
    std::vector<std::pair<GameObject*, bool>> stack{{&object, active}};
    while (!stack.empty()) {
        auto [o, now] = stack.back();
        stack.pop_back();
        if (o->activeInHierarchy_ == now) continue;  // and so is everything below it
        o->activeInHierarchy_ = now;
        makeUpChanged();
        changed.emplace_back(o);
        const auto& children = o->transform_->children_;
        // Pushed in reverse, so the first child is popped first and callbacks follow hierarchy
        // order. If a parent is activated while a child has activeSelf_ false, the child's state
        // is unchanged and its whole branch is skipped.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            GameObject& child = (*it)->gameObject();
            stack.emplace_back(&child, now && child.activeSelf_);
        }
    }
    if (templates_) return;

    for (const Ref<GameObject>& ref : changed) {
        GameObject* o = ref.get();
        if (!o) continue;
        for (const Ref<Component>& cref : componentsOf(*o)) {
            Component* c = cref.get();
            if (!c) continue;
            if (c->awoken_) {
                sync(*c);
            } else if (o->activeInHierarchy_ && !o->tearingDown_) {
                if (batchDepth_ > 0) queueActivation(*o);
                else awaken(*c);
            }
        }
    }
}

void World::endBatch() {
    // Batches nest: going from 2 to 1 does nothing, and only the step from 1 to 0 runs the waiting
    // awakes. A call with no batch open is ignored.
    if (batchDepth_ > 0 && --batchDepth_ == 0) flushActivation();
}

void World::flushActivation() {
    while (!awaitingActivation_.empty()) {
        // The queue is taken out whole, because an awake may open a batch of its own and queue
        // more objects. The outer loop repeats until nothing is waiting.
        std::vector<Ref<GameObject>> batch = std::move(awaitingActivation_);
        awaitingActivation_.clear();
        for (const Ref<GameObject>& ref : batch) {
            GameObject* o = ref.get();
            if (!o) continue;
            // Cleared before the awakes, so that a callback can queue this object again for
            // components it adds in a new batch.
            o->awaitingActivation_ = false;
            for (const Ref<Component>& cref : componentsOf(*o)) {
                Component* c = cref.get();
                // Tested afresh for each component, since the awake of one may deactivate or tear
                // down the object before the next.
                if (c && !c->awoken_ && o->activeInHierarchy_ && !o->tearingDown_) awaken(*c);
            }
        }
    }
}

GameObject* World::copyHierarchy(const GameObject& original, GameObject* parent) {
    // Checks the whole tree before creating anything, so a component without a cloner refuses the
    // copy and leaves no half-made objects.
    for (const GameObject* o : original.hierarchy(true))
        for (const auto& c : o->components_)
            if (c.get() != o->transform_ && !c->cloner_) {
                logError("Cannot copy \"" + original.name() + "\": a component of \"" + o->name() +
                         "\" cannot be copied");
                return nullptr;
            }

    // Holds back every awake until the full copy exists and its Refs point to the right objects.
    beginBatch();
    GameObject* root = nullptr;
    // Originals to copies, for pointing the copies' Refs into the copy.
    std::unordered_map<const Object*, Object*> copies;
    detail::RefRemap remap;
    // Makes this remap the active one while cloners run and puts the outer one back on exit, also
    // when a cloner throws. Nested copies thus keep separate records.
    struct RemapScope {
        detail::RefRemap* outer;
        explicit RemapScope(detail::RefRemap& r) : outer(std::exchange(detail::RefRemap::active, &r)) {}
        ~RemapScope() { detail::RefRemap::active = outer; }
    };
    try {
        RemapScope noting(remap);
        // Parents before children, so creation order is hierarchy order.
        std::vector<std::pair<const GameObject*, GameObject*>> stack{{&original, parent}};
        while (!stack.empty()) {
            auto [source, under] = stack.back();
            stack.pop_back();
            GameObject& copy = createObject(source->name_, under);
            if (!root) root = &copy;
            copy.tag_ = source->tag_;
            copy.layer_ = source->layer_;
            copy.static_ = source->static_;
            copy.activeSelf_ = source->activeSelf_;
            const GameObject* copyParent = copy.parentObject();
            // createObject gave the copy its parent's state, so it is worked out again with the
            // copied activeSelf_. It must be right before attach, which decides by it whether to
            // queue an activation.
            copy.activeInHierarchy_ = copy.activeSelf_ && (!copyParent || copyParent->activeInHierarchy_);
            makeUpChanged();
            copy.transform_->localPosition_ = source->transform_->localPosition_;
            copy.transform_->localRotation_ = source->transform_->localRotation_;
            copy.transform_->localScale_ = source->transform_->localScale_;
            copy.transform_->touch();
            copies[source] = &copy;
            copies[source->transform_] = copy.transform_;
            for (const auto& c : source->components_) {
                // createObject has already supplied a Transform, whose local values were copied
                // above.
                if (c.get() == source->transform_) continue;
                std::unique_ptr<Component> clone = c->cloner_(*c);
                // Recorded before the move, which leaves clone empty.
                copies[c.get()] = clone.get();
                attach(copy, std::move(clone));
            }
            const auto& children = source->transform_->children_;
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                stack.emplace_back(&(*it)->gameObject(), &copy);
        }
    } catch (const std::exception& e) {
        logError("Cannot copy \"" + original.name() + "\": " + e.what());
        // The batch is still open, so the copied components have not been awoken and disappear
        // without an onDestroy.
        if (root) destroyImmediate(*root);
        root = nullptr;
    }
    if (root) {
        for (std::shared_ptr<Object*>* cell : remap.copied) {
            // Skips Refs that are empty or whose target is gone. A Ref to something inside the
            // original is pointed to its counterpart in the copy; a Ref to anything outside, such
            // as a shared target elsewhere in the world, keeps that target.
            if (!*cell || !**cell) continue;
            if (auto it = copies.find(**cell); it != copies.end()) *cell = it->second->cell();
        }
    }
    endBatch();
    return root;
}

// The flag goes on the root because unloadScene decides by whole trees: calling this for a child
// keeps its siblings and ancestors too.
void World::dontDestroyOnLoad(GameObject& object) { object.transform_->root().gameObject().keepOnLoad_ = true; }

bool World::keptOnLoad(const GameObject& object) const {
    return object.transform_->root().gameObject().keepOnLoad_;
}

// Stops updates for the whole tree at once, inactive branches included, though the objects live on
// until the queue is processed.
void World::markDestroying(GameObject& object) {
    for (GameObject* o : object.hierarchy(true)) {
        o->destroying_ = true;
        for (const auto& c : o->components_) {
            c->destroying_ = true;
            c->runnable_ = false;
        }
    }
}

void World::destroy(GameObject& object) {
    if (templates_) return teardown(object, true);  // templates have no frames to wait for
    // Repeated requests are dropped, and so is one for a child of a marked parent, which the
    // parent's teardown will free.
    if (object.destroying_ || object.tearingDown_) return;
    markDestroying(object);
    destroyQueue_.push_back({Ref<GameObject>(object), {}});
}

void World::destroy(Component& component) {
    if (&component == component.gameObject_->transform_) {
        logError("Cannot destroy the Transform of \"" + component.gameObject_->name() +
                 "\"; destroy the object instead");
        return;
    }
    if (templates_) return teardownComponent(component);
    if (component.destroying_ || component.gone_) return;
    component.destroying_ = true;
    component.runnable_ = false;
    destroyQueue_.push_back({{}, Ref<Component>(component)});
}

void World::destroyImmediate(GameObject& object) { teardown(object, true); }

void World::destroyImmediate(Component& component) {
    if (&component == component.gameObject_->transform_) {
        logError("Cannot destroy the Transform of \"" + component.gameObject_->name() +
                 "\"; destroy the object instead");
        return;
    }
    teardownComponent(component);
}

void World::teardown(GameObject& object, bool freeNow) {
    if (object.tearingDown_) return;
    // While the callbacks below run, the hierarchy cannot change shape: reparenting a dying object
    // and adding children to one are refused, so `tree` stays exactly what will be freed.
    const std::vector<GameObject*> tree = object.hierarchy(true);
    // Set on the whole tree before any callback, so a nested destroy of any object in it returns
    // at once and attach no longer awakens components there.
    for (GameObject* o : tree) o->tearingDown_ = true;

    if (!templates_ && !silent_) {
        std::vector<Ref<Component>> all;
        for (GameObject* o : tree)
            for (const auto& c : o->components_) {
                // Every component is marked before the first callback. All onDisable calls then
                // come before any onDestroy, so an onDestroy finds the whole tree already switched
                // off.
                c->gone_ = true;
                c->runnable_ = false;
                all.emplace_back(c.get());
            }
        for (const Ref<Component>& ref : all)
            if (Component* c = ref.get()) sync(*c);
        // A component that never awoke, for example on an object that was never active, gets no
        // onDestroy.
        for (const Ref<Component>& ref : all)
            if (Component* c = ref.get(); c && c->awoken_) invoke(device_, *c, &Component::onDestroy);
    }

    if (Transform* parent = object.transform_->parent_) {
        object.transform_->touch();  // the hierarchy it leaves changes too
        std::erase(parent->children_, object.transform_);
        object.transform_->parent_ = nullptr;
        object.transform_->touch();
    }
    std::vector<std::unique_ptr<GameObject>> freed;
    freed.reserve(tree.size());
    for (GameObject* o : tree) {
        for (const auto& c : o->components_) release(*c);
        // Leaves a null slot instead of erasing, so the indexes of other objects stay right and a
        // running loop over objects_ is not shifted.
        freed.push_back(std::move(objects_[o->index_]));
        ++objectHoles_;
        makeUpChanged();
    }
    if (freeNow) return;  // `freed` goes out of scope: handles read empty from here on
    // Kept in memory until the destroy phase, but dead to every handle and owned subscription now.
    for (auto& o : freed) {
        for (const auto& c : o->components_) *c->cell() = nullptr;
        *o->cell() = nullptr;
        graveyard_.push_back(std::move(o));
    }
}

void World::teardownComponent(Component& component) {
    if (component.gone_) return;
    component.gone_ = true;
    component.runnable_ = false;
    // Either callback may destroy the owning object and this component with it. The Ref then reads
    // empty and the rest is skipped, as that teardown has done it.
    Ref<Component> alive(component);
    sync(component);
    if (!alive) return;
    if (component.awoken_) invoke(device_, component, &Component::onDestroy);
    if (!alive) return;
    release(component);
    auto& list = component.gameObject_->components_;
    // This frees the component, so it must come after release has taken it off the lists, and the
    // reference must not be used afterwards.
    std::erase_if(list, [&](const std::unique_ptr<Component>& c) { return c.get() == &component; });
    makeUpChanged();
}

void World::release(Component& component) {
    // Routines stop while the component still exists, before its owner frees it.
    if (component.routineCount_ > 0) device_.scheduler().stopAll(component);
    updateList_.remove(component);
    lateUpdateList_.remove(component);
    startList_.remove(component);
}

void World::unloadScene() {
    // Roots are gathered first because teardown callbacks may free others on the list. New roots
    // made by those callbacks are not in it and survive the unload.
    std::vector<Ref<GameObject>> doomed;
    for (GameObject* root : rootObjects())
        if (!root->keepOnLoad_ && !root->tearingDown_) doomed.emplace_back(root);
    for (const Ref<GameObject>& ref : doomed)
        if (GameObject* o = ref.get()) teardown(*o, false);
}

void World::runStarts() {
    // While iterating_ is above zero compactLists does nothing, so positions below count stay put
    // even if a callback leads to a destroy pass.
    ++iterating_;
    const std::size_t count = startList_.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = startList_.items[i];
        // A component that is off stays in the list and is looked at again in the next pass, so
        // its start waits until it is enabled.
        if (!c || !c->on_ || c->destroying_) continue;
        // Taken off the list and marked started before the callback, so start runs once even if it
        // throws; the exception is logged and updates still follow.
        startList_.remove(*c);
        c->started_ = true;
        Ref<Component> alive(c);
        invoke(device_, *c, &Component::start);
        if (alive) updateRunnable(*c);
    }
    --iterating_;
}

// The two hot loops: a flat pass over the phase's list, one flag test and one virtual call per
// component, nothing allocated. Components added during the pass sit beyond `count` and have not
// started, so they wait for the next frame. A component whose type has nothing to do in the phase
// leaves the list from its base callback.
void World::runUpdates() {
    ++iterating_;
    const std::size_t count = updateList_.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = updateList_.items[i];
        // Unlike invoke, this opens no Device::Scope, so update runs with whatever device the
        // caller has made current. The null test covers components removed earlier in the pass.
        if (c && c->runnable_) guarded(device_, [c] { c->update(); });
    }
    --iterating_;
}

void World::runLateUpdates() {
    ++iterating_;
    const std::size_t count = lateUpdateList_.items.size();
    for (std::size_t i = 0; i < count; ++i) {
        Component* c = lateUpdateList_.items[i];
        if (c && c->runnable_) guarded(device_, [c] { c->lateUpdate(); });
    }
    --iterating_;
}

void World::leaveUpdates(Component& component) { updateList_.remove(component); }

void World::leaveLateUpdates(Component& component) { lateUpdateList_.remove(component); }

void World::processDestroyQueue() {
    while (!destroyQueue_.empty()) {
        // Requests made by the callbacks land in the emptied queue and are handled in this same
        // call. A request whose target has died meanwhile has two empty Refs and does nothing.
        std::vector<DestroyRequest> batch = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (const DestroyRequest& request : batch) {
            if (GameObject* o = request.object.get()) teardown(*o, true);
            else if (Component* c = request.component.get()) teardownComponent(*c);
        }
    }
    // Frees what unloadScene set aside, after the callbacks of the queue have finished.
    graveyard_.clear();
    compactLists();
}

void World::compactLists() {
    // Moving entries during a pass would make it skip or repeat components, so the holes wait for
    // a later call.
    if (iterating_ > 0) return;
    compact(objects_, objectHoles_, [](std::unique_ptr<GameObject>& o, std::size_t i) { o->index_ = i; });
    for (ComponentList* list : {&updateList_, &lateUpdateList_, &startList_}) {
        // A pointer to member: a component stores a separate position for each list, and
        // compacting one list must update only that list's.
        const auto index = list->index;
        compact(list->items, list->holes, [index](Component* c, std::size_t i) { c->*index = i; });
    }
}

void World::destroyAll() {
    // onDestroy may make new objects; give it a few rounds, then free what is left silently.
    for (int round = 0; round < 8 && objectCount() > 0; ++round) {
        std::vector<Ref<GameObject>> roots;
        for (GameObject* root : rootObjects()) roots.emplace_back(root);
        for (const Ref<GameObject>& ref : roots)
            if (GameObject* o = ref.get()) teardown(*o, true);
    }
    if (objectCount() > 0) {
        logError("Objects were still being made while the world shut down; freed without callbacks");
        silent_ = true;
        // With silent_ set teardown runs no callbacks, so plain pointers are enough here and one
        // pass over the roots suffices.
        for (GameObject* root : rootObjects()) teardown(*root, true);
    }
    destroyQueue_.clear();
    awaitingActivation_.clear();
    graveyard_.clear();
    compactLists();
}

// Inactive objects are passed over. With several matches the earliest created wins, since
// compaction keeps creation order.
GameObject* World::findWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag_ == tag) return o.get();
    return nullptr;
}

std::vector<GameObject*> World::findGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->tag_ == tag) out.push_back(o.get());
    return out;
}

GameObject* World::find(std::string_view name) const {
    for (const auto& o : objects_)
        if (o && o->activeInHierarchy_ && o->name_ == name) return o.get();
    return nullptr;
}

// Inactive objects are included, unlike in the lookups by name and tag.
std::vector<GameObject*> World::objects() const {
    std::vector<GameObject*> out;
    out.reserve(objectCount());
    for (const auto& o : objects_)
        if (o) out.push_back(o.get());
    return out;
}

// Also lists roots whose teardown is under way, because they stay in objects_ until their
// callbacks are done; unloadScene filters these out itself.
std::vector<GameObject*> World::rootObjects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (o && !o->transform_->parent_) out.push_back(o.get());
    return out;
}

}  // namespace engine
