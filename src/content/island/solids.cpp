// Scene objects from solids: see solids.h.
#include "content/island/solids.h"

#include <glm/trigonometric.hpp>

#include "content/layers.h"
#include "engine/game_object.h"
#include "engine/physics/colliders.h"
#include "engine/render/material.h"
#include "engine/render/renderers.h"
#include "engine/transform.h"
#include "engine/world.h"

namespace content {

glm::quat yawRotation(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0.0f, 1.0f, 0.0f)); }

namespace {

void makeStatic(engine::GameObject& object) {
    object.setLayer(kLayerStatic);
    object.setStatic(true);
}

}  // namespace

std::shared_ptr<engine::Material> SolidMaker::material(const std::string& surface) {
    auto found = materials_.find(surface);
    if (found != materials_.end()) return found->second;
    auto made = std::make_shared<engine::Material>(surface);
    if (auto s = layout_.surfaces.find(surface); s != layout_.surfaces.end()) made->setColor(s->second.colour);
    materials_.emplace(surface, made);
    return made;
}

engine::GameObject& SolidMaker::group(const std::string& name, engine::GameObject* parent, glm::vec3 position, float yaw) {
    engine::GameObject& object = world_.createObject(name, parent);
    makeStatic(object);
    object.transform().setLocalPosition(position);
    object.transform().setLocalRotation(yawRotation(yaw));
    return object;
}

void SolidMaker::dress(engine::GameObject& object, const Solid& solid) {
    if (auto s = layout_.surfaces.find(solid.surface); s != layout_.surfaces.end()) object.setTag(s->second.tag);
    if (solid.solid) {
        if (solid.shape == PartShape::Sphere)
            object.addComponent<engine::SphereCollider>(glm::vec3(0.0f), solid.size.x * 0.5f);
        else
            object.addComponent<engine::BoxCollider>(glm::vec3(0.0f), solid.size);
    }
    object.addComponent<engine::Renderer>().setSharedMaterial(material(solid.surface));
}

engine::GameObject& SolidMaker::solid(const std::string& name, engine::GameObject& parent, const Solid& solid) {
    engine::GameObject& object = world_.createObject(name, &parent);
    makeStatic(object);
    object.transform().setLocalPosition(solid.center);
    object.transform().setLocalRotation(solid.rotation);
    dress(object, solid);
    return object;
}

engine::GameObject& SolidMaker::prop(const std::string& kind, engine::GameObject* parent, glm::vec3 position, float yaw,
                                     float scale) {
    engine::GameObject& root = group(kind, parent, position, yaw);
    root.transform().setLocalScale(glm::vec3(scale));
    const auto found = layout_.props.find(kind);
    if (found == layout_.props.end()) return root;
    const std::vector<PropPart>& parts = found->second.parts;
    const auto solidOf = [](const PropPart& part) {
        return Solid{part.shape, part.center, part.size, glm::quat(1.0f, 0.0f, 0.0f, 0.0f), part.surface, part.solid};
    };
    if (parts.size() == 1 && parts.front().center == glm::vec3(0.0f, parts.front().size.y * 0.5f, 0.0f)) {
        // One part standing on the ground: the prop object is the part, its pivot at the centre.
        root.transform().setLocalPosition(position + glm::vec3(0.0f, parts.front().size.y * 0.5f * scale, 0.0f));
        Solid s = solidOf(parts.front());
        dress(root, s);
        return root;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) solid(kind + "Part" + std::to_string(i), root, solidOf(parts[i]));
    // The group answers hits with the tag of its first part.
    if (auto s = layout_.surfaces.find(parts.front().surface); s != layout_.surfaces.end()) root.setTag(s->second.tag);
    return root;
}

}  // namespace content
