// Prefabs: the device's named object templates and their instantiation as deep copies.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/world.h"

namespace engine {

class Device;

// A prefab is a template hierarchy built once, when it is registered, by a function that fills in
// the template's root (named after the prefab): components with their settings, and children made
// with `root.world().createObject(name, &parent)`. Templates live in a world of their own: they are
// never awake, updated or found by lookups.
//
// instantiate copies the whole template into the device's world (each component by its copy
// constructor, see Component), places the copy's root, and only then runs awake and onEnable on the
// copy, parents first. The network instantiates by name, so every device must register the same
// prefabs under the same names.
class Prefabs {
public:
    using Builder = std::function<void(GameObject& root)>;

    explicit Prefabs(Device& device);
    Prefabs(const Prefabs&) = delete;
    Prefabs& operator=(const Prefabs&) = delete;

    // Builds and keeps the template. Refused (false, logged) for an empty or taken name and for a
    // builder that throws.
    bool add(const std::string& name, const Builder& build);
    bool has(const std::string& name) const { return templates_.contains(name); }

    // A copy of the prefab with its root at world `position` and `rotation`, under `parent` when one
    // is given. Null, with a logged error, for an unknown name.
    GameObject* instantiate(const std::string& name, glm::vec3 position, glm::quat rotation,
                            GameObject* parent = nullptr);

    // Frees every template (device teardown).
    void clear();

private:
    Device& device_;
    World store_;
    std::map<std::string, GameObject*> templates_;
};

}  // namespace engine
