// Prefabs: see prefabs.h.
#include "engine/prefabs.h"

#include <exception>

#include "engine/device.h"
#include "engine/log.h"

namespace engine {

// Builds each named template once inside store_, a World apart from the device's, and copies it
// into the device's world on request. add records the root in templates_ only after its builder
// returns, and instantiate looks that root up by name. templates_ holds plain pointers into
// store_, so clear empties both together.
Prefabs::Prefabs(Device& device) : device_(device), store_(device, true) {}

bool Prefabs::add(const std::string& name, const Builder& build) {
    if (name.empty() || templates_.contains(name)) {
        device_.log().write(LogType::Error, "Prefab \"" + name + "\" not added: " +
                                                (name.empty() ? "it has no name" : "the name is taken"));
        return false;
    }
    GameObject& root = store_.createObject(name);
    try {
        Device::Scope in(device_);
        build(root);
    } catch (const std::exception& e) {
        device_.log().write(LogType::Error, "Prefab \"" + name + "\" not added: " + e.what());
        // The half-built hierarchy goes at once; the name was never recorded, so a later add can
        // use it.
        store_.destroyImmediate(root);
        return false;
    }
    templates_.emplace(name, &root);
    return true;
}

GameObject* Prefabs::instantiate(const std::string& name, glm::vec3 position, glm::quat rotation,
                                 GameObject* parent) {
    const auto it = templates_.find(name);
    if (it == templates_.end()) {
        device_.log().write(LogType::Error, "Cannot instantiate unknown prefab \"" + name + "\"");
        return nullptr;
    }
    World& world = device_.world();
    // Awake waits for endBatch, so it sees the position and rotation set below, not those copied
    // from the template.
    world.beginBatch();
    GameObject* copy = world.copyHierarchy(*it->second, parent);
    if (copy) {
        copy->transform().setPosition(position);
        copy->transform().setRotation(rotation);
    }
    // Awake may destroy what it wakes; hand back only what still exists.
    const Ref<GameObject> result(copy);
    world.endBatch();
    return result.get();
}

void Prefabs::clear() {
    templates_.clear();
    store_.destroyAll();
}

}  // namespace engine
