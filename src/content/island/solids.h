// Solids: the boxes, cylinders and spheres the island's places are made of, and the one way they
// become scene objects, so that what collides and what is drawn are the same shape.
#pragma once

#include <map>
#include <memory>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "content/island/layout.h"

namespace engine {
class GameObject;
class Material;
class World;
}  // namespace engine

namespace content {

// A solid in its parent's frame: centred at `center`, turned by `rotation`, `size` across.
struct Solid {
    PartShape shape = PartShape::Box;
    glm::vec3 center{0.0f};
    glm::vec3 size{1.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    std::string surface;
    bool solid = true;
};

// Makes the scene objects of one build: each surface's shared material (one per surface, so static
// objects of a surface draw together), and objects that are static, on the static layer and tagged
// by their surface.
class SolidMaker {
public:
    SolidMaker(engine::World& world, const IslandLayout& layout) : world_(world), layout_(layout) {}

    // An empty static object (a building, a prop of many parts), at `position` turned by `yaw`.
    engine::GameObject& group(const std::string& name, engine::GameObject* parent, glm::vec3 position, float yaw);
    // One solid as an object of its own under `parent`: its collider (a sphere for spheres, else
    // a box around it) when it is solid, its renderer, its surface's tag.
    engine::GameObject& solid(const std::string& name, engine::GameObject& parent, const Solid& solid);
    // A prop of the layout at `position` (its ground point, in the parent's frame) turned by `yaw`
    // and scaled by `scale`: one object for a prop of one part, a group of parts otherwise.
    engine::GameObject& prop(const std::string& kind, engine::GameObject* parent, glm::vec3 position, float yaw,
                             float scale = 1.0f);

    std::shared_ptr<engine::Material> material(const std::string& surface);
    const IslandLayout& layout() const { return layout_; }
    engine::World& world() const { return world_; }

private:
    void dress(engine::GameObject& object, const Solid& solid);

    engine::World& world_;
    const IslandLayout& layout_;
    std::map<std::string, std::shared_ptr<engine::Material>> materials_;
};

// The rotation of `degrees` about up.
glm::quat yawRotation(float degrees);

}  // namespace content
