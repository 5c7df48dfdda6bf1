// GameObject: a named node of the world with its transform and components, and the lookups on it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

namespace engine {

class World;

// A GameObject belongs to one World, which owns it (World::createObject makes it). Its transform is
// always its first component; the others follow in the order they were added.
//
// Lookups return components whatever their enabled flag. "Active" means active in the hierarchy:
// the object's own flag and those of all its parents are set. Walks over a hierarchy go depth
// first, parents before children, children in sibling order.
class GameObject final : public Object {
public:
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject() override;

    World& world() const { return *world_; }
    Transform& transform() const { return *transform_; }

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // Free text; "Untagged" unless set.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // 0..31. An out-of-range layer is refused with a logged error and the object keeps its layer.
    int layer() const { return layer_; }
    bool setLayer(int layer);
    bool isStatic() const { return static_; }
    void setStatic(bool isStatic) { static_ = isStatic; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    // Activating runs awake (first time) and onEnable on the components that become active,
    // deactivating runs onDisable on them, in hierarchy order.
    void setActive(bool active);

    // Adds a component made from `args`; runs its awake and onEnable now when the object is active
    // (except while a prefab copy or a scene is being built, when they run once it exists).
    template <typename T, typename... Args>
    T& addComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "components derive from engine::Component");
        static_assert(!std::is_same_v<T, Transform>, "every object has exactly one Transform");
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& result = *made;
        if constexpr (std::is_copy_constructible_v<T>) static_cast<Component&>(result).cloner_ = &cloneAs<T>;
        attach(std::move(made));
        return result;
    }

    // The first component of type T (or derived from it) on this object, or null.
    template <typename T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (T* found = dynamic_cast<T*>(c.get())) return found;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (T* found = dynamic_cast<T*>(c.get())) out.push_back(found);
        return out;
    }
    // This object, then its descendants in hierarchy order. Inactive objects are skipped unless
    // asked for.
    template <typename T>
    T* getComponentInChildren(bool includeInactive = false) const {
        for (const GameObject* o : hierarchy(includeInactive))
            if (T* found = o->getComponent<T>()) return found;
        return nullptr;
    }
    template <typename T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* o : hierarchy(includeInactive))
            for (const auto& c : o->components_)
                if (T* found = dynamic_cast<T*>(c.get())) out.push_back(found);
        return out;
    }
    // This object, then its parent, up to the root. Inactive objects are skipped unless asked for.
    template <typename T>
    T* getComponentInParent(bool includeInactive = false) const {
        for (const GameObject* o = this; o; o = o->parentObject())
            if (includeInactive || o->activeInHierarchy_)
                if (T* found = o->getComponent<T>()) return found;
        return nullptr;
    }

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // This object and all its descendants in hierarchy order; inactive ones only when asked for
    // (an inactive object's descendants are inactive too).
    std::vector<GameObject*> hierarchy(bool includeInactive = true) const;
    // The descendants alone, in hierarchy order, active or not.
    std::vector<GameObject*> descendants() const;
    GameObject* parentObject() const;

private:
    friend class World;
    friend class Transform;

    GameObject(World& world, std::string name);
    void attach(std::unique_ptr<Component> component);
    template <typename T>
    static std::unique_ptr<Component> cloneAs(const Component& original) {
        return std::make_unique<T>(static_cast<const T&>(original));
    }

    World* world_;
    Transform* transform_;
    std::vector<std::unique_ptr<Component>> components_;  // [0] is the transform
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    std::size_t index_ = 0;  // place in the World's object list
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool static_ = false;
    bool keepOnLoad_ = false;
    bool destroying_ = false;           // destroy requested; freed at the end of the frame
    bool tearingDown_ = false;          // being destroyed now
    bool awaitingActivation_ = false;   // queued for awake once the batch being built exists
};

}  // namespace engine
