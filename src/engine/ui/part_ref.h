// PartRef<T>: a control's handle to one of its own parts (a label, a check mark), which follows the
// control into copies of it.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "engine/game_object.h"
#include "engine/object.h"

namespace engine {

// Copying an object (prefab instances and copies of scene templates) copies each component's fields
// as they are, so a plain Ref in the copy would still point at the original's label. A PartRef
// remembers where its target sits below the owning component's object (the object itself or a
// descendant, by child positions, which a copy keeps) and finds the same place in the copy when the
// copy wakes. Targets outside the owner's own hierarchy are not parts: they are kept as they are.
//
// The owning component calls rememberFrom in its copy constructor and resolveFrom in awake.
template <typename T>
class PartRef {
public:
    PartRef() = default;
    PartRef(T* target) : ref_(target) {}  // NOLINT: reads like a pointer
    PartRef& operator=(T* target) {
        ref_ = target;
        path_.reset();
        return *this;
    }

    T* get() const { return ref_.get(); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }

    void rememberFrom(const GameObject& originalOwner) {
        path_.reset();
        T* target = ref_.get();
        if (!target) return;
        const GameObject& object = static_cast<const Component*>(target)->gameObject();
        Path path;
        for (const GameObject* o = &object; o != &originalOwner; o = o->parentObject()) {
            if (!o) return;  // not below the owner: not a part
            path.down.insert(path.down.begin(), static_cast<std::size_t>(o->transform().siblingIndex()));
        }
        const auto same = object.getComponents<T>();
        for (std::size_t i = 0; i < same.size(); ++i)
            if (same[i] == target) path.component = i;
        path_ = std::move(path);
    }

    void resolveFrom(const GameObject& owner) {
        if (!path_) return;
        const Path path = *path_;
        path_.reset();
        ref_ = nullptr;
        const Transform* at = &owner.transform();
        for (std::size_t index : path.down) {
            if (index >= at->childCount()) return;
            at = &at->child(index);
        }
        const auto same = at->gameObject().template getComponents<T>();
        if (path.component < same.size()) ref_ = same[path.component];
    }

private:
    struct Path {
        std::vector<std::size_t> down;  // child positions from the owner's object to the target's
        std::size_t component = 0;      // among the target object's components of type T
    };
    Ref<T> ref_;
    std::optional<Path> path_;
};

}  // namespace engine
