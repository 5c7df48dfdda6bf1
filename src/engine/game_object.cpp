// GameObject: see game_object.h. Lifecycle work is the World's; the object forwards to it.
#include "engine/game_object.h"

#include <string>

#include "engine/world.h"

namespace engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {
    auto transform = std::make_unique<Transform>();
    transform->gameObject_ = this;
    transform->transform_ = transform.get();
    transform_ = transform.get();
    components_.push_back(std::move(transform));
}

// Only the World frees objects, after it has unlinked them from every list and hierarchy.
GameObject::~GameObject() = default;

bool GameObject::setLayer(int layer) {
    if (layer < 0 || layer > 31) {
        world_->logError("Cannot put \"" + name_ + "\" on layer " + std::to_string(layer) +
                         ": layers are 0..31");
        return false;
    }
    layer_ = layer;
    return true;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->refreshActivation(*this);
}

void GameObject::attach(std::unique_ptr<Component> component) { world_->attach(*this, std::move(component)); }

GameObject* GameObject::parentObject() const {
    Transform* parent = transform_->parent();
    return parent ? &parent->gameObject() : nullptr;
}

std::vector<GameObject*> GameObject::hierarchy(bool includeInactive) const {
    std::vector<GameObject*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    // Explicit stack instead of recursion: deep hierarchies must not exhaust the call stack.
    std::vector<const GameObject*> stack{this};
    while (!stack.empty()) {
        const GameObject* o = stack.back();
        stack.pop_back();
        out.push_back(const_cast<GameObject*>(o));
        const auto& children = o->transform_->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            const GameObject& child = (*it)->gameObject();
            if (includeInactive || child.activeInHierarchy_) stack.push_back(&child);
        }
    }
    return out;
}

std::vector<GameObject*> GameObject::descendants() const {
    std::vector<GameObject*> all = hierarchy(true);
    all.erase(all.begin());
    return all;
}

}  // namespace engine
